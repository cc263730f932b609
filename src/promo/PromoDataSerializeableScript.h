// One promoted game of the promotion list, as the promotion file holds it.
#pragma once

#include <cstdint>
#include <string>

#include "state/PlayerDataSerializeable.h"

struct PromoDataSerializeableScript {
    int32_t Id = 0;        ///< counted from 1; picture Id - 1 of a promotion button belongs to it
    std::string gameLink;  ///< the game's store page
    bool isPromoClicked = false;  ///< the player has opened the page from a promotion
    bool operator==(const PromoDataSerializeableScript&) const = default;

    /// The member table, in file order. Also serves PromoDataScript, the default data.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("Id", self.Id);
        visit("gameLink", self.gameLink);
        visit("isPromoClicked", self.isPromoClicked);
    }
};
static_assert(memberwise::listsEveryField<PromoDataSerializeableScript>(),
              "a PromoDataSerializeableScript member is not in its table");
