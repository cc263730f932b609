// The promotion file's root object: the list of promoted games.
#pragma once

#include <string>
#include <vector>

#include "promo/PromoDataSerializeableScript.h"

struct PromoDataSrialized {
    std::vector<PromoDataSerializeableScript> PromoListList;
    bool operator==(const PromoDataSrialized&) const = default;

    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("PromoListList", self.PromoListList);
    }
};
static_assert(memberwise::listsEveryField<PromoDataSrialized>(),
              "a PromoDataSrialized member is not in its table");

/// The list as one line of JSON.
std::string toJson(const PromoDataSrialized& list);
