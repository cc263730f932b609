// The sample records that tools/dotnet-check/Check.cs writes too, value for value, built in our
// object model. Used by nrbf_tool and the tests; not part of the game. The progress-record
// samples belong to the game and live with it (src/state/tool); the promotion list's stays here
// until that record joins the game.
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

/// A PromoDataSrialized with five entries: one link repeated, one null, one non-ASCII.
Value promo(std::string_view library);

/// One of the above by name ("promo"); null for other names.
Value byName(std::string_view kind, std::string_view library);

}  // namespace engine::nrbf::samples
