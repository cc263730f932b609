/*
 * Builds the promotion-list sample as an object graph. byName maps a kind to its builder, promo
 * makes the entries, and grownList wraps them in a list with the spare slots and version that one
 * addition per item would leave.
 */
#include "platform/nrbf/tool/samples.h"

namespace engine::nrbf::samples {

namespace {

// A list filled by one addition per item, as the C# samples build theirs.
Value grownList(const TypeInfo& element, std::vector<Value> items) {
    size_t n = items.size();
    return makeList(element, std::move(items), grownCapacity(n), static_cast<int32_t>(n));
}

}  // namespace

size_t grownCapacity(size_t count) {
    if (count == 0) return 0;
    // Five items step this from 4 to 8, so promo's list carries three unused slots.
    size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return capacity;
}

Value promo(std::string_view library) {
    std::string lib(library);
    const char* links[] = {"https://example.com/games/sky-rally",
                           "https://example.com/games/cliff-bikes",
                           "https://example.com/games/sky-rally", nullptr,
                           "https://example.com/games/\u00fcber-\u00dftunt-\u8dd1"};
    TypeInfo element = TypeInfo::ofClass("PromoDataSerializeableScript", lib);
    std::vector<Value> items;
    for (int i = 0; i < 5; ++i) {
        ClassRef s = makeObject("PromoDataSerializeableScript", lib);
        // gameLink's type is spelled out because the entry at i = 3 has a null link, which typeOf
        // would report as object instead of string.
        s->add("Id", i + 1)
            .add("gameLink", TypeInfo::string(), links[i] ? Value(links[i]) : Value())
            .add("isPromoClicked", i % 2 == 1);
        items.push_back(s);
    }
    Value list = grownList(element, std::move(items));
    ClassRef root = makeObject("PromoDataSrialized", lib);
    root->add("PromoListList", typeOf(list), list);
    return root;
}

Value byName(std::string_view kind, std::string_view library) {
    if (kind == "promo") return promo(library);
    return {};
}

}  // namespace engine::nrbf::samples
