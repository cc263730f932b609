// The save file: the member tables that every encoding walks, round trips, the bytes .NET's
// formatter writes for the same records (fixtures in tests/platform/nrbf/fixtures), damaged input.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#include "platform/nrbf/nrbf.h"
#include "state/PlayerData.h"
#include "state/save_file.h"
#include "state/tool/save_samples.h"

namespace {

using memberwise::fieldCount;
using memberwise::tableSize;

// Reads a whole fixture as raw bytes. A file that cannot be opened records a failure without
// stopping the test, and the empty vector returned then fails the caller's decode or comparison as
// well.
std::vector<uint8_t> fixture(const std::string& name) {
    std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/platform/nrbf/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// Picks out the vectors whose elements have a member table of their own, so that `unset` goes down
// into CarsList but treats StarsList as one plain value.
template <class T>
struct IsRecordList : std::false_type {};
template <memberwise::Record T>
struct IsRecordList<std::vector<T>> : std::true_type {
    using Element = T;
};

/// The members that every one of `records` leaves at its initial value, as "Name", and
/// "List.Name" for members of the records in lists (set when any entry sets them).
template <memberwise::Record T>
std::vector<std::string> unset(const std::vector<T>& records, const std::string& prefix = "") {
    std::vector<std::string> names;
    const T initial{};
    for (size_t i = 0; i < tableSize<T>(); ++i) {
        // Takes member `i` of an initial record for its name, type and starting value, then visits
        // the same index in each of `records` to compare.
        memberwise::visitAt(initial, i, [&](std::string_view name, const auto& start) {
            using Member = std::remove_cvref_t<decltype(start)>;
            bool moved = false;
            std::vector<Member> values;
            for (const T& r : records)
                memberwise::visitAt(r, i, [&](std::string_view, const auto& value) {
                    // The index is a run-time value, so this lambda is compiled for every member
                    // type of T. Without the type test, the comparison and the push_back would
                    // have to compile for unrelated types too.
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, Member>) {
                        moved = moved || !(value == start);
                        values.push_back(value);
                    }
                });
            std::string path = prefix + std::string(name);
            // With no records at all nothing can move, so every member is reported. A list left
            // empty therefore also yields names such as "CarsList.ID" from the recursive call
            // below.
            if (!moved) names.push_back(path);
            if constexpr (IsRecordList<Member>::value) {
                // The entries of this list from all the records are pooled, so a member counts as
                // set if any entry moves it. In `sample()` the first car has isLocked true and the
                // second false: whatever the initial value, one of them differs from it.
                std::vector<typename IsRecordList<Member>::Element> items;
                for (const Member& list : values)
                    items.insert(items.end(), list.begin(), list.end());
                for (std::string& n : unset(items, path + ".")) names.push_back(std::move(n));
            }
        });
    }
    return names;
}

// Every member off its initial value, the numbers all different: a member that an encoding
// drops, or writes under another member's name, shows.
PlayerDataSerializeable sample() {
    PlayerDataSerializeable r;
    r.PlayerGold = 1234;
    r.PlayerCash = -5;
    r.Rank = 6;
    r.xpoints = 250;
    r.CarsList = {{1, 0, 300, 1, 88.5f, 15.4f, 39.6f, 22.0f, true, false},
                  {2, 500, 450, 5, 153.0f, 29.0f, 67.6f, 45.1f, false, true}};
    r.StarsList = {3, 2, 0, 1, 0};
    r.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
    r.CurrentSelectedVehicle = 2;
    r.CurrentMode = 4;
    r.CurrentEnvironment = 3;
    r.SelectedControl = 8;
    // False is the moved value here: RoundTripsEveryMember requires that the sample changes each
    // member, so this one has to start as true.
    r.isSoundOn = false;
    r.isPromoClicked = true;
    r.currentSelectLevel = 5;
    r.isRateUSDone = true;
    r.isNotFirstTime = true;
    r.LastUnlockedLevel = 11;
    r.BestTime = 61.25f;
    return r;
}

// A table that forgot a member, and the same table over another type: what the checks under
// the game's records must catch.
struct Forgetful {
    int32_t kept = 1;
    std::vector<PlayerCar> alsoKept;
    float forgotten = 2;
    // Neither the comparison nor the method below is a data member, so `fieldCount` must still
    // give 3.
    bool operator==(const Forgetful&) const = default;
    int32_t method() const { return kept; }

    // Self is deduced, so one table serves both const and mutable records. `forgotten` is left out
    // on purpose, which gives two entries for three fields.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("kept", self.kept);
        visit("alsoKept", self.alsoKept);
    }
};
struct Retyped {
    // Same names in the same order as Forgetful's table, with only the type of `kept` changed, so
    // a comparison by names alone would not tell the two apart.
    int64_t kept = 1;
    std::vector<PlayerCar> alsoKept;

    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("kept", self.kept);
        visit("alsoKept", self.alsoKept);
    }
};

TEST(RecordTables, EveryRecordsTableListsEachOfItsFields) {
    struct Row {
        const char* record;
        // `expected` is written by hand, so a new field fails the test until its number is raised
        // here. Comparing fields with entries alone would not show a count that is wrong in both.
        size_t fields, entries, expected;
    };
    const Row rows[] = {
        {"PlayerDataSerializeable", fieldCount<PlayerDataSerializeable>(),
         tableSize<PlayerDataSerializeable>(), 18},
        {"PlayerCar", fieldCount<PlayerCar>(), tableSize<PlayerCar>(), 10},
        {"PlayerEnvironment", fieldCount<PlayerEnvironment>(), tableSize<PlayerEnvironment>(), 3},
        {"DataContainerCar", fieldCount<DataContainerCar>(), tableSize<DataContainerCar>(), 10},
        {"PlayerEnvironmentDefaultData", fieldCount<PlayerEnvironmentDefaultData>(),
         tableSize<PlayerEnvironmentDefaultData>(), 3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.fields, row.expected) << row.record;
        EXPECT_EQ(row.entries, row.fields) << row.record;
    }
}

TEST(RecordTables, ChecksCatchAForgottenMemberAndAChangedType) {
    EXPECT_EQ(fieldCount<Forgetful>(), 3u);
    EXPECT_EQ(tableSize<Forgetful>(), 2u);
    EXPECT_FALSE(memberwise::listsEveryField<Forgetful>());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_FALSE((memberwise::sameTable<Retyped, Forgetful>()));
    EXPECT_TRUE((memberwise::sameTable<DataContainerCar, PlayerCar>()));
}

TEST(RecordTables, DefaultDataCopiesIntoTheRecordMemberForMember) {
    // The numbers all differ, so a copy that swaps two numeric members, say Speed and
    // Acceleration, gives an unequal record.
    EXPECT_EQ(memberwise::copy<PlayerCar>(
                  DataContainerCar{7, 800, 90, 3, 1.5f, 2.5f, 3.5f, 4.5f, true, true}),
              (PlayerCar{7, 800, 90, 3, 1.5f, 2.5f, 3.5f, 4.5f, true, true}));
    EXPECT_EQ(memberwise::copy<PlayerEnvironment>(PlayerEnvironmentDefaultData{4, 650, true}),
              (PlayerEnvironment{4, 650, true}));
}

TEST(SaveFile, RoundTripsEveryMember) {
    PlayerDataSerializeable r = sample();
    // Checked before the round trip, because a member left at its initial value would compare
    // equal afterwards even if the encoding had dropped it.
    ASSERT_THAT(unset(std::vector{r}), testing::IsEmpty()) << "the sample must set every member";
    auto back = decodeSave(encodeSave(r));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, r);
    // The opposite case: a record with nothing set must come back equal too.
    PlayerDataSerializeable empty;
    auto none = decodeSave(encodeSave(empty));
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, empty);
}

TEST(SaveFile, ListsAreLaidOutAsDotNetLists) {
    // Reads the object graph directly, since `decodeSave` returns a finished record and would not
    // show how the lists are stored.
    auto root = engine::nrbf::read(encodeSave(sample()));
    ASSERT_TRUE(root);
    const auto* stars = root->object()->find("StarsList");
    ASSERT_NE(stars, nullptr);
    const auto* list = stars->value.object();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(engine::nrbf::listElementName(list->className), "System.Int32");
    // `_size` counts the entries in use and `_items` is the backing array. A .NET list grows from
    // 0 to 4 and then doubles to 8 at the fifth Add, so three slots stay spare.
    EXPECT_EQ(*list->find("_size")->value.get<int32_t>(), 5);
    EXPECT_EQ(list->find("_items")->value.array()->items.size(), 8u);  // capacity after 5 Adds
}

TEST(SaveFile, RefusesAnotherClassAndDamagedBytes) {
    auto other = engine::nrbf::makeObject("PromoDataSrialized", "Varnok, Version=1.0.0.0");
    other->add("PromoListList", nullptr);
    auto bytes = engine::nrbf::write(engine::nrbf::Value(other));
    // The stream itself must be well formed, so that the refusal below is down to the class and
    // not to a failed write.
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(decodeSave(*bytes));

    std::vector<uint8_t> good = encodeSave(sample());
    // Tries each proper prefix, from no bytes up to one byte short of the whole. The full length
    // is left out because it decodes.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(decodeSave(std::span(good).first(cut))) << "cut at " << cut;
    // Any single flipped byte either still decodes to some record or fails cleanly.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // XOR with a nonzero value always changes the byte. The result is ignored as either
        // outcome is allowed; only a crash or an escaping exception fails this loop.
        bad[i] ^= 0x5a;
        (void)decodeSave(bad);
    }
}

TEST(SaveFile, JsonNamesEveryMemberInFileOrder) {
    // Floats print in their short decimal form, 15.4 and not the longer expansion of the nearest
    // float, and whole ones keep a fraction, as in 22.0 and 153.0.
    EXPECT_EQ(toJson(sample()),
              R"({"PlayerGold":1234,"PlayerCash":-5,"Rank":6,"xpoints":250,"CarsList":[)"
              R"({"ID":1,"UnlockPrice":0,"UpgradePrice":300,"UpgradeLevel":1,"Speed":88.5,)"
              R"("Acceleration":15.4,"Control":39.6,"N2O":22.0,"isLocked":true,)"
              R"("isFullyUpgraded":false},)"
              R"({"ID":2,"UnlockPrice":500,"UpgradePrice":450,"UpgradeLevel":5,"Speed":153.0,)"
              R"("Acceleration":29.0,"Control":67.6,"N2O":45.1,"isLocked":false,)"
              R"("isFullyUpgraded":true}],)"
              R"("StarsList":[3,2,0,1,0],"envioronmentList":[{"ID":1,"UnlockPrice":0,)"
              R"("isLocked":false},{"ID":2,"UnlockPrice":800,"isLocked":true},{"ID":3,)"
              R"("UnlockPrice":2000,"isLocked":true}],"CurrentSelectedVehicle":2,"CurrentMode":4,)"
              R"("CurrentEnvironment":3,"SelectedControl":8,"isSoundOn":false,)"
              R"("isPromoClicked":true,"currentSelectLevel":5,"isRateUSDone":true,)"
              R"("isNotFirstTime":true,"LastUnlockedLevel":11,"BestTime":61.25})");
}

// .NET's formatter wrote the fixtures from the samples of tools/dotnet-check/Check.cs, which
// save_samples builds value for value; "fresh" is a new .NET record, so its members hold the
// .NET class's initial values, which must be our record's too.
TEST(SaveFileDotNet, DecodesWhatDotNetWroteFieldForFieldWhateverTheAssembly) {
    struct Row {
        const char* fixture;
        PlayerDataSerializeable expected;
    };
    for (const Row& row : {Row{"player.bin", save_samples::player()},
                           Row{"player_stuntsaves.bin", save_samples::player()},
                           Row{"fresh.bin", PlayerDataSerializeable{}}}) {
        SCOPED_TRACE(row.fixture);
        auto record = decodeSave(fixture(row.fixture));
        // A failed ASSERT leaves the whole test, so later rows do not run; the trace above names
        // the fixture at fault.
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(*record, row.expected);
    }
}

// Equal bytes mean .NET reads our save files exactly as its own.
TEST(SaveFileDotNet, WritesTheBytesDotNetWritesForTheSameRecord) {
    // Covers the path the game's records take, through `encodeSave`. The rows below write graphs
    // built by hand, which lets them name another library, something `encodeSave` takes no
    // argument for.
    EXPECT_EQ(encodeSave(save_samples::player()), fixture("player.bin"));
    struct Row {
        const char* kind;
        std::string_view library;
        const char* fixture;
    };
    for (const Row& row :
         {Row{"player", kSaveLibrary, "player.bin"}, Row{"fresh", kSaveLibrary, "fresh.bin"},
          Row{"player", save_samples::kOtherLibrary, "player_stuntsaves.bin"}}) {
        SCOPED_TRACE(row.fixture);
        auto bytes = engine::nrbf::write(save_samples::graph(row.kind, row.library));
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(*bytes, fixture(row.fixture));
    }
}

}  // namespace
