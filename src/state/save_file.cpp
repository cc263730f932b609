/*
 * Binds the progress record to the generic record codec: the specialisations give the class names,
 * and the functions pass the record on to build its graph, encode it or decode it.
 */
#include "state/save_file.h"

#include "platform/nrbf/nrbf.h"
#include "state/record_codec.h"

namespace nrbf = engine::nrbf;

// The progress record's classes, letter for letter; the members come from each record's table.
template <>
inline constexpr std::string_view record_codec::kClassName<PlayerDataSerializeable> =
    "PlayerDataSerializeable";
template <>
inline constexpr std::string_view record_codec::kClassName<PlayerCar> = "PlayerCar";
template <>
inline constexpr std::string_view record_codec::kClassName<PlayerEnvironment> = "PlayerEnvironment";

nrbf::Value saveGraph(const PlayerDataSerializeable& record, std::string_view library) {
    return record_codec::Encoder(library).value(record);
}

std::vector<uint8_t> encodeSave(const PlayerDataSerializeable& record) {
    return record_codec::encode(record, kSaveLibrary);
}

// Takes no library name, unlike the encoding side, so a caller has no means of demanding a
// particular one.
engine::Result<PlayerDataSerializeable> decodeSave(std::span<const uint8_t> bytes) {
    return record_codec::decode<PlayerDataSerializeable>(bytes);
}
