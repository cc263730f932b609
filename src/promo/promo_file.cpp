/*
 * Hands the promotion list to the shared record codecs, which turn it into file bytes, an object
 * graph or JSON and read the bytes back.
 */
#include "promo/promo_file.h"

#include "platform/nrbf/nrbf.h"
#include "state/record_codec.h"
#include "state/record_json.h"

// The promotion list's classes, letter for letter; the members come from each record's table.
template <>
inline constexpr std::string_view record_codec::kClassName<PromoDataSrialized> =
    "PromoDataSrialized";
// C++ wants an explicit specialisation declared before the first use that would instantiate the
// general template, so both names stand ahead of the functions.
template <>
inline constexpr std::string_view record_codec::kClassName<PromoDataSerializeableScript> =
    "PromoDataSerializeableScript";

engine::nrbf::Value promoGraph(const PromoDataSrialized& list, std::string_view library) {
    return record_codec::Encoder(library).value(list);
}

std::vector<uint8_t> encodePromo(const PromoDataSrialized& list) {
    return record_codec::encode(list, kSaveLibrary);
}

engine::Result<PromoDataSrialized> decodePromo(std::span<const uint8_t> bytes) {
    return record_codec::decode<PromoDataSrialized>(bytes);
}

std::string toJson(const PromoDataSrialized& list) {
    return record_json::jsonOf(list).dump();
}
