// The save file's bytes: the progress record as a .NET binary-formatter stream.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "state/PlayerDataSerializeable.h"

namespace engine::nrbf {
class Value;
}

/// The game's code module, which the save file names as the library of its classes.
inline constexpr std::string_view kSaveLibrary =
    "Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> encodeSave(const PlayerDataSerializeable& record);
/// Fails cleanly on anything that is not a readable PlayerDataSerializeable stream.
engine::Result<PlayerDataSerializeable> decodeSave(std::span<const uint8_t> bytes);

/// The object graph that encodeSave writes, its classes named in `library`. Another library
/// name is for checking the format against other readers; the game writes only its own.
engine::nrbf::Value saveGraph(const PlayerDataSerializeable& record,
                              std::string_view library = kSaveLibrary);
