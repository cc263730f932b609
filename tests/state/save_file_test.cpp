#include <gmock/gmock.h>

#include "platform/nrbf/nrbf.h"
#include "state/save_file.h"

namespace {

PlayerDataSerializeable sample() {
    PlayerDataSerializeable r;
    r.PlayerGold = 1234;
    r.PlayerCash = -5;
    r.xpoints = 250;
    r.CarsList = {{1, 0, 300, 1, 88.0f, 15.4f, 39.6f, 22.0f, false, false},
                  {2, 500, 450, 5, 153.0f, 29.0f, 67.6f, 45.1f, true, true}};
    r.StarsList = {3, 2, 0, 1, 0};
    r.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
    r.CurrentSelectedVehicle = 2;
    r.isSoundOn = false;
    r.isNotFirstTime = true;
    r.LastUnlockedLevel = 4;
    r.BestTime = 61.25f;
    return r;
}

TEST(SaveFile, RoundTripsEveryMember) {
    PlayerDataSerializeable r = sample();
    auto back = decodeSave(encodeSave(r));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, r);
    PlayerDataSerializeable empty;
    auto none = decodeSave(encodeSave(empty));
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, empty);
}

TEST(SaveFile, ListsAreLaidOutAsDotNetLists) {
    auto root = engine::nrbf::read(encodeSave(sample()));
    ASSERT_TRUE(root);
    const auto* stars = root->object()->find("StarsList");
    ASSERT_NE(stars, nullptr);
    const auto* list = stars->value.object();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(engine::nrbf::listElementName(list->className), "System.Int32");
    EXPECT_EQ(*list->find("_size")->value.get<int32_t>(), 5);
    EXPECT_EQ(list->find("_items")->value.array()->items.size(), 8u);  // capacity after 5 Adds
}

TEST(SaveFile, RefusesAnotherClassAndDamagedBytes) {
    auto other = engine::nrbf::makeObject("PromoDataSrialized", "Varnok, Version=1.0.0.0");
    other->add("PromoListList", nullptr);
    auto bytes = engine::nrbf::write(engine::nrbf::Value(other));
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(decodeSave(*bytes));

    std::vector<uint8_t> good = encodeSave(sample());
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(decodeSave(std::span(good).first(cut))) << "cut at " << cut;
    // Any single flipped byte either still decodes to some record or fails cleanly.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x5a;
        (void)decodeSave(bad);
    }
}

TEST(SaveFile, JsonNamesEveryField) {
    std::string j = toJson(sample());
    EXPECT_THAT(j, testing::StartsWith(R"({"PlayerGold":1234,"PlayerCash":-5,"Rank":1,)"));
    EXPECT_THAT(j, testing::HasSubstr(R"("StarsList":[3,2,0,1,0])"));
    EXPECT_THAT(
        j, testing::HasSubstr(R"("envioronmentList":[{"ID":1,"UnlockPrice":0,"isLocked":false})"));
    EXPECT_THAT(j, testing::EndsWith(R"("LastUnlockedLevel":4,"BestTime":61.25})"));
}

}  // namespace
