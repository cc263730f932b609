/*
 * Draws an offer, puts it on a button and records its opening. The offer travels as a copy, so
 * opening it finds the list's entry again by Id.
 */
#include "promo/PromoOffer.h"

#include "platform/core/app.h"
#include "platform/core/random.h"
#include "promo/PromoDataController.h"

namespace promo {

std::optional<PromoDataSerializeableScript> draw(const PromoDataSrialized& list) {
    const int n = static_cast<int>(list.PromoListList.size());
    // The limit ends the search when everything is opened: 5 entries give at most 20 draws. An
    // empty list gives none, so range is not asked for an empty interval.
    for (int draws = 0; draws < 4 * n; ++draws) {
        const PromoDataSerializeableScript& p =
            list.PromoListList[static_cast<size_t>(engine::Random::range(0, n))];
        if (!p.isPromoClicked) return p;
    }
    return std::nullopt;
}

void show(engine::ui::Button* button, const std::vector<engine::ui::Picture>& pictures,
          const std::optional<PromoDataSerializeableScript>& offered) {
    if (!button) return;
    // With 3 pictures, Ids 1 to 3 use indices 0 to 2, while Id 0 or 4 hides the button.
    const bool hasPicture =
        offered && offered->Id >= 1 && offered->Id <= static_cast<int>(pictures.size());
    if (hasPicture) button->picture = pictures[static_cast<size_t>(offered->Id - 1)];
    button->gameObject().setActive(hasPicture);
}

void open(const PromoDataSerializeableScript& offered) {
    PromoDataController* owner = PromoDataController::Instance;
    if (!owner) return;
    for (PromoDataSerializeableScript& p : owner->playerData.PromoListList)
        if (p.Id == offered.Id) p.isPromoClicked = true;
    owner->Save();
    engine::Application::openURL(offered.gameLink);
}

}  // namespace promo
