// One promoted game of the promotion list.
#pragma once

#include <cstdint>
#include <string>

struct PromoDataSerializeableScript {
    int32_t Id = 0;  ///< counted from 1; picture Id - 1 of a promotion button belongs to it
    std::string gameLink;
    bool isPromoClicked = false;
    bool operator==(const PromoDataSerializeableScript&) const = default;
};
