// The stand-alone promotion button: each time it is shown it offers one of the maker's games the
// player has not opened yet; pressing it opens that game's page and offers the next.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"
#include "promo/PromoDataSerializeableScript.h"

class PromoClickController : public engine::Component {
  public:
    /// One picture per promoted game, at index Id - 1.
    std::vector<engine::ui::Picture> promoSpriteList;
    /// The promotion button, which shows the offered game's picture; hidden when none is left.
    engine::ui::Button* promoImage = nullptr;

    /// Opens the offered game's page, marks it opened, saves the list and draws the next one.
    void PromoteGame();
    /// The game offered now, if any.
    const std::optional<PromoDataSerializeableScript>& offered() const { return promo; }

  protected:
    void onShow() override;

  private:
    void refreshPromoData();
    std::optional<PromoDataSerializeableScript> promo;
};
