// The promotion file's bytes: the promotion list as a .NET binary-formatter stream, its classes
// in the game's code module, as the progress record's are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "promo/PromoDataSrialized.h"
#include "state/save_file.h"

namespace engine::nrbf {
class Value;
}

std::vector<uint8_t> encodePromo(const PromoDataSrialized& list);
/// Fails cleanly on anything that is not a readable PromoDataSrialized stream.
engine::Result<PromoDataSrialized> decodePromo(std::span<const uint8_t> bytes);

/// The object graph that encodePromo writes, its classes named in `library`. Another library
/// name is for checking the format against other readers; the game writes only its own.
engine::nrbf::Value promoGraph(const PromoDataSrialized& list,
                               std::string_view library = kSaveLibrary);
