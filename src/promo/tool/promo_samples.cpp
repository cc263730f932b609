/*
 * Makes a fixed sample list and, from it, an object graph that differs in one link.
 */
#include "promo/tool/promo_samples.h"

#include "promo/promo_file.h"

namespace promo_samples {

PromoDataSrialized promo() {
    const char* links[] = {"https://example.com/games/sky-rally",
                           "https://example.com/games/cliff-bikes",
                           "https://example.com/games/sky-rally", "",
                           "https://example.com/games/\u00fcber-\u00dftunt-\u8dd1"};
    PromoDataSrialized list;
    // The odd indices 1 and 3 are the opened ones, which gives Ids 2 and 4.
    for (int i = 0; i < 5; ++i) list.PromoListList.push_back({i + 1, links[i], i % 2 == 1});
    return list;
}

engine::nrbf::Value graph(std::string_view kind, std::string_view library) {
    if (kind != "promo") return {};
    engine::nrbf::Value root = promoGraph(promo(), library);
    // Our records hold texts, never nulls; the .NET sample leaves one link unset.
    engine::nrbf::ClassObject* list = root.object()->find("PromoListList")->value.object();
    // A .NET List keeps its elements in a private array called _items, so the entries are reached
    // through it.
    engine::nrbf::ArrayObject* items = list->find("_items")->value.array();
    // Index 3 is the entry with Id 4.
    items->items[3].object()->find("gameLink")->value = nullptr;
    return root;
}

}  // namespace promo_samples
