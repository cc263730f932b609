// The promotion list that tools/dotnet-check/Check.cs writes too, value for value, for the tool
// that checks our promotion files against .NET and for the tests. Not part of the game.
#pragma once

#include <string_view>

#include "platform/nrbf/nrbf.h"
#include "promo/PromoDataSrialized.h"

namespace promo_samples {

/// Check.cs's "promo": five games, one link repeated, one non-ASCII, every second one opened.
/// Entry 4's link is empty here; in .NET's file it is null (see graph).
PromoDataSrialized promo();

/// The sample "promo" as the graph of its file, its classes named in `library`, with entry 4's
/// link null as a .NET list holds it. Null for other names.
engine::nrbf::Value graph(std::string_view kind, std::string_view library);

}  // namespace promo_samples
