// The progress records that tools/dotnet-check/Check.cs writes too, value for value, for the
// tool that checks our save files against .NET and for the tests. Not part of the game.
#pragma once

#include <string_view>

#include "platform/nrbf/nrbf.h"
#include "state/PlayerDataSerializeable.h"

namespace save_samples {

/// A library name other than the game's, to show that readers match classes by name alone.
inline constexpr std::string_view kOtherLibrary =
    "StuntSaves, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";

/// Check.cs's "player": five cars, twelve stars and three environments.
PlayerDataSerializeable player();

/// A sample as the graph of its save file, its classes named in `library`: "player", or
/// "fresh", a record with its own initial values whose star list is null, as a new .NET
/// record's is. Null for other names.
engine::nrbf::Value graph(std::string_view kind, std::string_view library);

}  // namespace save_samples
