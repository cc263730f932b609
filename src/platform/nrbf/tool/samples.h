// The sample records that tools/dotnet-check/Check.cs writes too, value for value, built in our
// object model. Used by nrbf_tool and the tests; not part of the game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/nrbf/nrbf.h"

namespace engine::nrbf::samples {

inline constexpr std::string_view kVarnokLibrary =
    "Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kOtherLibrary =
    "StuntSaves, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";

/// Capacity of a .NET List<T> after `count` single additions to an empty list: 0, then 4,
/// doubling as it fills.
size_t grownCapacity(size_t count);

/// A PlayerDataSerializeable with five cars, twelve stars and three environments.
Value player(std::string_view library);
/// A PromoDataSrialized with five entries: one link repeated, one null, one non-ASCII.
Value promo(std::string_view library);
/// A PlayerDataSerializeable with its own initial values, empty car and environment lists and
/// no star list.
Value fresh(std::string_view library);

/// One of the above by name ("player", "promo", "fresh"); null for other names.
Value byName(std::string_view kind, std::string_view library);

}  // namespace engine::nrbf::samples
