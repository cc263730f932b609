// The object model, the writer's interop with .NET (through fixtures .NET wrote), round trips,
// type-checked member reading and the List<T> helpers. Hostile input: nrbf_hostile_test.cpp.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "platform/nrbf/dump.h"
#include "platform/nrbf/member_reader.h"
#include "platform/nrbf/nrbf.h"

using namespace engine;
using namespace engine::nrbf;
using testing::HasSubstr;

namespace {

// The assemblies the fixtures name: the game's, and another one that reading must not mind.
constexpr std::string_view kVarnokLibrary =
    "Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kOtherLibrary =
    "StuntSaves, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> fixture(const std::string& name) {
    std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/platform/nrbf/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// When writing fails, the reason is recorded as a test failure and an empty vector comes back, so
// the failed result is not dereferenced.
std::vector<uint8_t> written(const Value& root) {
    Result<std::vector<uint8_t>> bytes = write(root);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes ? *bytes : std::vector<uint8_t>{};
}

// A failed read is recorded with its error and gives a null Value instead, which holds no object.
Value readOk(std::span<const uint8_t> bytes) {
    Result<Value> v = read(bytes);
    EXPECT_TRUE(v.ok()) << v.error();
    return v ? *v : Value{};
}

// The defaulted comparison lets whole lists of entries be compared at once. A null link cannot be
// told from an empty one here, since both are "", so the test keeps that apart in its own list.
struct Promo {
    int32_t Id;
    std::string gameLink;
    bool isPromoClicked;
    bool operator==(const Promo&) const = default;
};

// Decoding the progress-record files field for field is the game's own test
// (tests/state/save_file_test.cpp); here, the assembly names the reader keeps.
TEST(NrbfDotNet, ReaderKeepsTheAssemblyNamesOfEachFile) {
    struct Row {
        const char* fixture;
        std::string_view library;
        const char* listElement;
    };
    for (const Row& row :
         {Row{"player.bin", kVarnokLibrary, "[[PlayerCar, Varnok, Version=1.0.0.0"},
          Row{"player_stuntsaves.bin", kOtherLibrary,
              "[[PlayerCar, StuntSaves, Version=2.3.0.0"}}) {
        SCOPED_TRACE(row.fixture);
        Value root = readOk(fixture(row.fixture));
        ASSERT_NE(root.object(), nullptr);
        EXPECT_EQ(root.object()->library, row.library);
        // The assembly is named on the root object and again inside the generic argument of the
        // list's class name, so both are checked. The expected text stops at the version.
        EXPECT_THAT(root.object()->find("CarsList")->value.object()->className,
                    HasSubstr(row.listElement));
    }
}

TEST(NrbfDotNet, ReaderDecodesPromoFilesWithSharedNullAndUnicodeLinks) {
    const std::vector<Promo> expected = {
        {1, "https://example.com/games/sky-rally", false},
        {2, "https://example.com/games/cliff-bikes", true},
        {3, "https://example.com/games/sky-rally", false},  // a reference back to entry 1's
        {4, "", true},                                      // null
        {5, "https://example.com/games/\u00fcber-\u00dftunt-\u8dd1", false},
    };
    for (const char* name : {"promo.bin", "promo_stuntsaves.bin"}) {
        SCOPED_TRACE(name);
        Value root = readOk(fixture(name));
        MemberReader r(root, "PromoDataSrialized");
        std::vector<Promo> got;
        std::vector<bool> nullLinks;
        // The entry readers pass their failures up to `r`, so the one check after the loop covers
        // all the entries. It comes before the comparisons so that a failed read shows its path,
        // not just a list of zero values.
        for (MemberReader e : r.objectList("PromoListList", "PromoDataSerializeableScript")) {
            got.push_back({e.int32("Id"), e.string("gameLink"), e.boolean("isPromoClicked")});
            // The string read gives "" for a null link without failing, so isNull is the way to
            // tell entry 4 from a link that is really empty.
            nullLinks.push_back(e.isNull("gameLink"));
        }
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(got, expected);
        EXPECT_EQ(nullLinks, (std::vector<bool>{false, false, false, true, false}));
    }
}

// A null list and an empty list differ in the file but read alike: StarsList holds no list object,
// CarsList holds one with no items. The last check shows that reading the null list is no failure.
TEST(NrbfDotNet, FreshRecordsNullStarListReadsAsEmpty) {
    Value root = readOk(fixture("fresh.bin"));
    MemberReader r(root, "PlayerDataSerializeable");
    EXPECT_TRUE(r.isNull("StarsList"));
    EXPECT_TRUE(r.int32List("StarsList").empty());
    EXPECT_FALSE(r.isNull("CarsList"));
    EXPECT_TRUE(r.objectList("CarsList", "PlayerCar").empty());
    EXPECT_TRUE(r.ok()) << r.error();
}

TEST(NrbfRoundTrip, ReadThenWriteGivesTheSameBytesAndGraph) {
    for (const char* name : {"player.bin", "promo.bin", "fresh.bin", "player_stuntsaves.bin",
                             "promo_stuntsaves.bin"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = fixture(name);
        Value root = readOk(bytes);
        // Equal bytes mean that object ids, record order and library names came out as they went
        // in, so a change to the writer's numbering fails here even when the graph is right.
        EXPECT_EQ(written(root), bytes);
        EXPECT_EQ(toJson(readOk(written(root))), toJson(root));
    }
}

TEST(NrbfRoundTrip, EveryKindOfValueSurvives) {
    ClassRef shared = makeObject("Part", "Kit, Version=1.0.0.0");
    shared->add("n", int32_t{7});
    // A run of 299 does not fit the one-byte count of ObjectNullMultiple256, so the longer record
    // is needed.
    std::vector<Value> sparse(300);  // 299 nulls after the first item: ObjectNullMultiple
    sparse[0] = "first";
    ClassRef root = makeObject("Everything", "Kit, Version=1.0.0.0");
    // Without a TypeInfo, add takes the declared type from the value, so the exact C++ types
    // matter: uint8_t{200} declares a Byte where a plain 200 would declare an Int32. The
    // three-argument form is needed where the value cannot tell: a null, or a value boxed in an
    // object slot.
    root->add("b", true)
        .add("u8", uint8_t{200})
        .add("i8", int8_t{-100})
        .add("ch", u'\u00e9')
        .add("i16", int16_t{-30000})
        .add("u16", uint16_t{60000})
        .add("i32", int32_t{-2147483647 - 1})
        .add("u32", uint32_t{4000000000u})
        .add("i64", int64_t{-9000000000000000000})
        .add("u64", uint64_t{18000000000000000000u})
        .add("f", -0.0f)
        .add("d", 2.5e-300)
        .add("dec", Decimal{"-12.50"})
        .add("span", TimeSpan{-36000000000})
        .add("date", DateTime{0x48D4B7C3A2A3F000})
        .add("text", "h\u00e9llo \"q\"\n")
        .add("nullText", TypeInfo::string(), Value())
        .add("boxed", TypeInfo::object(), 2.5f)
        .add("boxedText", TypeInfo::object(), "x")
        .add("first", shared)
        .add("again", shared)
        .add("words", makeArray(TypeInfo::string(), {"a", Value(), "first", Value(), Value()}))
        .add("things", makeArray(TypeInfo::object(), {int64_t{5}, "s", shared, Value()}))
        .add("sparse", makeArray(TypeInfo::object(), sparse))
        .add("ints", makeArray(TypeInfo::of(PrimitiveType::Int32), {int32_t{1}, int32_t{-1}}))
        .add("parts", makeArray(TypeInfo::ofClass("Part", "Kit, Version=1.0.0.0"), {shared}))
        .add("jagged", makeArray(TypeInfo::arrayOf(PrimitiveType::Byte),
                                 {makeArray(TypeInfo::of(PrimitiveType::Byte), {uint8_t{9}})}));
    std::vector<uint8_t> bytes = written(root);
    Value back = readOk(bytes);
    ASSERT_NE(back.object(), nullptr);
    // The JSON shows values without their declared types, so an Int16 read back as an Int32 could
    // pass here; the loop below compares the types.
    EXPECT_EQ(toJson(back), toJson(root));
    // Declared types come back as they were written.
    for (size_t i = 0; i < root->members.size(); ++i)
        EXPECT_EQ(back.object()->members[i].type, root->members[i].type) << root->members[i].name;
    EXPECT_EQ(*back.object()->find("dec")->value.get<Decimal>(), Decimal{"-12.50"});
    EXPECT_EQ(*back.object()->find("date")->value.get<DateTime>(), DateTime{0x48D4B7C3A2A3F000});
    EXPECT_EQ(*back.object()->find("ch")->value.get<char16_t>(), u'\u00e9');
    // -0.0f equals 0.0f, so a comparison would miss a lost sign.
    EXPECT_TRUE(std::signbit(*back.object()->find("f")->value.get<float>()));
    // One object referenced three times stays one object.
    const ClassObject* first = back.object()->find("first")->value.object();
    // Addresses are compared: an equal copy of the object could print the same JSON but would fail
    // here.
    EXPECT_EQ(back.object()->find("again")->value.object(), first);
    EXPECT_EQ(back.object()->find("parts")->value.array()->items[0].object(), first);
    EXPECT_EQ(written(back), bytes);
}

TEST(NrbfWriter, RefusesValuesThatDoNotFitTheirDeclaredType) {
    struct Row {
        const char* name;
        Value root;
        const char* error;
    };
    // Wraps the value in a one-member object, so that the errors can name the slot as Rec.m. add
    // accepts a value that does not fit its type; the mismatch comes out when the object is
    // written.
    auto with = [](TypeInfo type, Value v) {
        ClassRef o = makeObject("Rec", "Lib");
        o->add("m", std::move(type), std::move(v));
        return Value(o);
    };
    // The element type itself is compared, not just the items: an empty Single[] is refused in an
    // Int32[] slot. A bad item is named by its index, counted from 0.
    const Row rows[] = {
        {"float in Int32", with(TypeInfo::of(PrimitiveType::Int32), 1.0f),
         "Rec.m is declared Int32 but holds Single"},
        {"null in Int32", with(TypeInfo::of(PrimitiveType::Int32), Value()),
         "Rec.m is declared Int32 but holds null"},
        {"number in string", with(TypeInfo::string(), int32_t{1}),
         "Rec.m is declared string but holds Int32"},
        {"array in class", with(TypeInfo::ofClass("Car", "Lib"), makeArray(TypeInfo::string(), {})),
         "Rec.m is declared class Car but holds string[]"},
        {"wrong array element",
         with(TypeInfo::arrayOf(PrimitiveType::Int32),
              makeArray(TypeInfo::of(PrimitiveType::Single), {})),
         "declared Int32[] but holds Single[]"},
        {"bad item", Value(makeArray(TypeInfo::of(PrimitiveType::Int32), {int32_t{1}, "x"})),
         "an array of Int32, item 1 is declared Int32 but holds string"},
        {"no primitive type", with(TypeInfo::of(PrimitiveType::None), int32_t{1}),
         "Rec.m is declared with no primitive type"},
        {"root not an object", Value(int32_t{3}), "the root must be an object or an array"},
    };
    for (const Row& row : rows) {
        Result<std::vector<uint8_t>> r = write(row.root);
        ASSERT_FALSE(r.ok()) << row.name;
        EXPECT_THAT(r.error(), HasSubstr(row.error)) << row.name;
    }
}

TEST(NrbfTypes, TypeNamesCompareWithoutAssemblies) {
    struct Row {
        const char* name;
        const char* stripped;
    };
    // Inside the brackets of a type argument, the name is kept up to the comma that ends it and
    // the assembly after that is dropped, at any depth shown here. The comma between two arguments
    // and the one in [,] belong to the type and stay.
    const Row rows[] = {
        {"PlayerCar", "PlayerCar"},
        {"PlayerCar[]", "PlayerCar[]"},
        {"System.Collections.Generic.List`1[[PlayerCar, Assembly-X, Version=9.9.9.9, "
         "Culture=neutral, PublicKeyToken=null]]",
         "System.Collections.Generic.List`1[[PlayerCar]]"},
        {"System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0],"
         "[System.Collections.Generic.List`1[[Car[], Game, Version=1.0]], mscorlib, V=4]]",
         "System.Collections.Generic.Dictionary`2[[System.String],"
         "[System.Collections.Generic.List`1[[Car[]]]]]"},
        {"System.Int32[,][]", "System.Int32[,][]"},
    };
    for (const Row& row : rows) EXPECT_EQ(withoutAssemblies(row.name), row.stripped) << row.name;
    EXPECT_TRUE(sameTypeName(listClassName(TypeInfo::ofClass("PlayerCar", "A, Version=1")),
                             listClassName(TypeInfo::ofClass("PlayerCar", "B, Version=2"))));
    EXPECT_FALSE(sameTypeName(listClassName(TypeInfo::ofClass("PlayerCar", "A")),
                              listClassName(TypeInfo::ofClass("PlayerEnvironment", "A"))));
    EXPECT_EQ(listElementName(listClassName(TypeInfo::of(PrimitiveType::Int32))), "System.Int32");
    // A class that is no List`1 has no element name and gives the empty text, not an error.
    EXPECT_EQ(listElementName("PlayerCar"), "");
}

TEST(NrbfLists, MakeListPadsCapacityAndListItemsChecksSize) {
    // Two items in a capacity of 4, with version 9. The spare slots get the element type's empty
    // value: 0 for Int32 here, null for the class list below.
    ClassRef ints = makeList(TypeInfo::of(PrimitiveType::Int32), {int32_t{4}, int32_t{5}}, 4, 9);
    EXPECT_EQ(toJson(Value(ints->find("_items")->value)), "[4,5,0,0]");
    EXPECT_EQ(*ints->find("_version")->value.get<int32_t>(), 9);
    ClassRef cars = makeList(TypeInfo::ofClass("PlayerCar", "Varnok"), {}, 2);
    EXPECT_EQ(toJson(Value(cars->find("_items")->value)), "[null,null]");
    EXPECT_EQ(cars->find("_items")->type, TypeInfo::ofClass("PlayerCar[]", "Varnok"));

    // Only the first _size slots are items, so the two padding zeros are left out.
    Result<std::vector<Value>> items = listItems(Value(ints));
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items->size(), 2u);
    // _size may run from 0 to the length of _items, here 4, so 5 and -1 lie just outside either
    // end.
    ints->find("_size")->value = int32_t{5};
    EXPECT_THAT(listItems(*ints).error(), HasSubstr("_size 5 outside 0..4"));
    ints->find("_size")->value = int32_t{-1};
    EXPECT_FALSE(listItems(*ints).ok());
    EXPECT_THAT(listItems(Value(makeObject("PlayerCar", "V"))).error(),
                HasSubstr("expected a List`1 object"));
}

TEST(NrbfMemberReader, ReportsTheFirstFailureWithItsPath) {
    Value root = readOk(fixture("player.bin"));
    // The vector of items is a temporary, but its entries refer to the objects the root holds, so
    // the car changed below is the one inside `root`.
    ClassObject* car = listItems(root.object()->find("CarsList")->value)->at(1).object();
    car->find("Speed")->value = int32_t{3};
    MemberReader r(root, "PlayerDataSerializeable");
    EXPECT_EQ(r.int32("PlayerGold"), 1234);
    std::vector<MemberReader> cars = r.objectList("CarsList", "PlayerCar");
    ASSERT_EQ(cars.size(), 5u);
    EXPECT_EQ(cars[0].single("Speed"), 112.5f);
    // The failed read returns zero, and the error lands in the reader the list came from, with the
    // index in its path.
    EXPECT_EQ(cars[1].single("Speed"), 0.0f);
    EXPECT_EQ(r.error(), "PlayerDataSerializeable.CarsList[1].Speed: expected Single, found Int32");
    EXPECT_EQ(r.int32("Rank"), 0) << "calls after a failure return zero";
    r.string("Nothing");
    EXPECT_EQ(r.error(), "PlayerDataSerializeable.CarsList[1].Speed: expected Single, found Int32");

    struct Row {
        const char* what;
        std::function<void(MemberReader&)> read;
        const char* error;
    };
    const Row rows[] = {
        {"missing", [](MemberReader& m) { m.int32("Gold"); },
         "PlayerDataSerializeable.Gold: missing"},
        {"string for int", [](MemberReader& m) { m.string("Rank"); },
         "PlayerDataSerializeable.Rank: expected a string, found Int32"},
        {"list of another class",
         [](MemberReader& m) { m.objectList("CarsList", "PlayerEnvironment"); },
         "CarsList: expected a List`1 of PlayerEnvironment, found object "
         "System.Collections.Generic.List`1[[PlayerCar"},
        {"int list from object list", [](MemberReader& m) { m.int32List("CarsList"); },
         "expected a List`1 of System.Int32"},
        {"child of wrong class", [](MemberReader& m) { m.child("CarsList", "PlayerCar"); },
         "PlayerDataSerializeable.CarsList: expected an object of PlayerCar, found one of "
         "System.Collections.Generic.List`1"},
    };
    // Read afresh, because the car in `root` has been changed.
    Value player = readOk(fixture("player.bin"));
    for (const Row& row : rows) {
        // A reader's failure sticks, so each row needs a new one.
        MemberReader m(player, "PlayerDataSerializeable");
        row.read(m);
        EXPECT_THAT(m.error(), HasSubstr(row.error)) << row.what;
    }
    // The class is checked on construction, before any member is asked for.
    EXPECT_THAT(MemberReader(player, "PromoDataSrialized").error(),
                HasSubstr("expected an object of PromoDataSrialized, found one of "
                          "PlayerDataSerializeable"));
    EXPECT_FALSE(MemberReader(Value(int32_t{1}), "X").ok());
}

TEST(NrbfDump, JsonOfACyclicGraphStopsAtTheCycle) {
    ClassRef a = makeObject("Node", "L");
    ClassRef b = makeObject("Node", "L");
    a->add("next", b);
    b->add("next", a);
    // The walk goes from a to b and back to a, which is still open, so the marker takes its place.
    EXPECT_EQ(toJson(Value(a)), R"({"next":{"next":"<cycle>"}})");
    b->members.clear();  // break the cycle so the objects free themselves
}

TEST(NrbfDump, RecordListingNamesEveryRecordWithItsOffset) {
    std::string text = describeRecords(fixture("promo.bin"));
    // Offsets fill a column of seven characters. The header takes bytes 0 to 16, which puts the
    // library record at 17.
    EXPECT_THAT(text, HasSubstr("0      SerializedStreamHeader root=1\n"));
    EXPECT_THAT(text, HasSubstr("17     BinaryLibrary id=2 Varnok, Version=1.0.0.0"));
    EXPECT_THAT(text, HasSubstr("gameLink: MemberReference -> 10\n"));
    // Five entries are followed by three nulls in one record: the list's array has 8 slots.
    EXPECT_THAT(text, HasSubstr("[5]: ObjectNullMultiple256 x3\n"));
    EXPECT_THAT(text, testing::EndsWith("MessageEnd\n"));
}

}  // namespace
