// Default data for a new promotion list, supplied by the menu scene as a component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "promo/PromoDataSerializeableScript.h"

/// One default promoted game; memberwise::copy<PromoDataSerializeableScript> makes the list's
/// entry from it.
struct PromoDataScript {
    int32_t Id = 0;
    std::string gameLink;
    bool isPromoClicked = false;

    /// PromoDataSerializeableScript's member table, which names these fields too.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        PromoDataSerializeableScript::members(self, visit);
    }
};
static_assert(memberwise::listsEveryField<PromoDataScript>(),
              "a PromoDataScript member is not in PromoDataSerializeableScript's table");
static_assert(memberwise::sameTable<PromoDataScript, PromoDataSerializeableScript>(),
              "PromoDataScript and PromoDataSerializeableScript must carry the same members");

class PromoData : public engine::Component {
  public:
    std::vector<PromoDataScript> PromoListList;
};
