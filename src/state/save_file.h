// The save file's bytes: the progress record as a .NET binary-formatter stream.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/result.h"
#include "state/PlayerDataSerializeable.h"

std::vector<uint8_t> encodeSave(const PlayerDataSerializeable& record);
/// Fails cleanly on anything that is not a readable PlayerDataSerializeable stream.
engine::Result<PlayerDataSerializeable> decodeSave(std::span<const uint8_t> bytes);
