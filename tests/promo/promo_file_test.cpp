// The promotion file in the format .NET's binary formatter writes: the fixtures were written by
// mono from tools/dotnet-check/Check.cs, whose sample promo_samples builds value for value.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nrbf/nrbf.h"
#include "promo/promo_file.h"
#include "promo/tool/promo_samples.h"

using testing::HasSubstr;

namespace {

// A library name that differs from kSaveLibrary. The writer must put it into the file unchanged,
// and decodePromo must read a file that carries it just as well.
constexpr std::string_view kOtherLibrary =
    "StuntSaves, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";

// Reads the file byte for byte, without skipping white space. If the file is missing, the test is
// marked failed but goes on with an empty vector, so a decode failure right after it is only a
// consequence.
std::vector<uint8_t> fixture(const std::string& name) {
    std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/platform/nrbf/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PromoFile, ReadsWhatDotNetWroteWithANullLinkAsEmpty) {
    for (const char* name : {"promo.bin", "promo_stuntsaves.bin"}) {
        auto list = decodePromo(fixture(name));
        ASSERT_TRUE(list) << name << ": " << list.error();
        EXPECT_EQ(*list, promo_samples::promo()) << name;
        EXPECT_EQ(list->PromoListList[3].gameLink, "") << "the null link";
    }
}

TEST(PromoFile, WritesTheBytesDotNetWritesForTheSameList) {
    struct Row {
        std::string_view library;
        const char* fixture;
    };
    for (const Row& row :
         {Row{kSaveLibrary, "promo.bin"}, Row{kOtherLibrary, "promo_stuntsaves.bin"}}) {
        // The graph goes straight to the binary writer, past encodePromo, because a graph can
        // still hold the null link that a PromoDataSrialized keeps as a plain string.
        auto bytes = engine::nrbf::write(promo_samples::graph("promo", row.library));
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(*bytes, fixture(row.fixture)) << row.fixture;
    }
    // The game's own encoder gives the same bytes, but for the one link it holds as "".
    PromoDataSrialized list = promo_samples::promo();
    // Index 3 is the entry with the null link, so the round trip runs on the other entries.
    list.PromoListList.erase(list.PromoListList.begin() + 3);
    auto back = decodePromo(encodePromo(list));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, list);
    // Comparing just the head of the text is enough to fix the key names, their order and the
    // unescaped slashes.
    EXPECT_TRUE(toJson(*back).starts_with(
        R"({"PromoListList":[{"Id":1,"gameLink":"https://example.com/games/sky-rally",)"))
        << toJson(*back);
}

TEST(PromoFile, AnythingElseIsRefusedWithTheReason) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    std::vector<uint8_t> good = fixture("promo.bin");
    // The first row is a well-formed file of another class, so its error must name the class that
    // was expected. The half file begins correctly and then runs out of data, which takes the
    // reader past its header checks, unlike the repeated byte.
    const Row rows[] = {
        {"a progress record", fixture("player.bin"), "PromoDataSrialized"},
        {"nothing", {}, ""},
        {"half a file", {good.begin(), good.begin() + long(good.size() / 2)}, ""},
        {"garbage", std::vector<uint8_t>(200, 0x5A), ""},
    };
    for (const Row& r : rows) {
        auto list = decodePromo(r.bytes);
        ASSERT_FALSE(list) << r.what;
        EXPECT_THAT(list.error(), HasSubstr(r.why)) << r.what;
    }
}

}  // namespace
