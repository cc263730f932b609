// The reader against bytes that are cut short, malformed, cyclic or built to exhaust memory:
// each must end in an error naming what is wrong and where, never in a crash or a hang.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "platform/nrbf/nrbf.h"

using namespace engine;
using namespace engine::nrbf;
using testing::HasSubstr;

namespace {

// A missing fixture is recorded as a test failure and then read as no bytes at all, so the caller
// goes on with an empty vector.
std::vector<uint8_t> fixture(const std::string& name) {
    std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/platform/nrbf/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds streams by hand. `at()` marks where the next record starts, for expected offsets.
struct Stream {
    std::vector<uint8_t> b;

    size_t at() const { return b.size(); }
    Stream& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& i32(int32_t v) {
        // Low byte first: 300 becomes 2C 01 00 00. The cast to unsigned comes before the shift, so
        // -1 gives four FF bytes without relying on how a negative number shifts.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& str(std::string_view s) {
        size_t n = s.size();
        // The length goes out seven bits at a time, low bits first, with the top bit set on each
        // byte but the last: 200 becomes C8 01, as 200 >> 7 leaves 1.
        for (; n >= 0x80; n >>= 7) u8(static_cast<uint8_t>(n | 0x80));
        u8(static_cast<uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // One type byte and four 32-bit fields make 17 bytes. Root defaults to 1, the id that most
    // rows give their outermost object; the major version is the third field, at byte 9.
    Stream& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // A system class "Box" whose one member "v" is declared with `type` (and its extra info).
    Stream& box(int32_t id, uint8_t type = 2, std::vector<uint8_t> info = {}) {
        // The record stops after the type information, 16 bytes when `info` is empty, and leaves
        // "v" without a value. The caller appends the value record next; another box() there nests
        // inside this one.
        u8(4).i32(id).str("Box").i32(1).str("v").u8(type);
        b.insert(b.end(), info.begin(), info.end());
        return *this;
    }
    Stream& ref(int32_t id) { return u8(9).i32(id); }
    Stream& null() { return u8(10); }
    Stream& end() { return u8(11); }
};

// A read that wrongly succeeds turns into text that matches no expected message, so the row fails
// and prints it.
std::string errorOf(std::span<const uint8_t> bytes, const ReadLimits& limits = {}) {
    Result<Value> r = read(bytes, limits);
    return r.ok() ? "<no error>" : r.error();
}

std::string at(size_t offset) {
    return " at byte " + std::to_string(offset);
}

// The files written under the other assembly name have the same records, so they add no cut
// point of their own.
TEST(NrbfHostile, EveryTruncationOfAGoodFileFailsAtOrBeforeTheCut) {
    for (const char* name : {"player.bin", "promo.bin", "fresh.bin"}) {
        std::vector<uint8_t> bytes = fixture(name);
        ASSERT_TRUE(read(bytes).ok()) << name;
        for (size_t n = 0; n < bytes.size(); ++n) {
            Result<Value> r = read(std::span(bytes).first(n));
            ASSERT_FALSE(r.ok()) << name << " cut at " << n;
            // The last match is taken because the message may quote names from the stream. With no
            // match, npos + 9 would wrap round to 8, hence the assertion before it is used.
            size_t pos = r.error().rfind(" at byte ");
            ASSERT_NE(pos, std::string::npos) << r.error();
            // The marker is 9 characters long, and stoul stops at the first character that is not
            // a digit. An offset equal to n is allowed: it is where the missing byte would have
            // been.
            EXPECT_LE(std::stoul(r.error().substr(pos + 9)), n) << r.error();
        }
    }
}

TEST(NrbfHostile, MalformedStreamsGiveAClearErrorAndOffset) {
    struct Row {
        const char* name;
        Stream s;
        std::string error;
    };
    std::vector<Row> rows;
    // The builder calls return a reference to a temporary that dies with the statement; taking the
    // stream by value gives each row its own copy.
    auto add = [&](const char* name, Stream s, std::string error) {
        rows.push_back({name, std::move(s), std::move(error)});
    };
    const size_t first = Stream().header().at();  // 17: the first record after the header

    add("empty input", Stream(), "truncated: stream header needs 1 bytes, 0 left," + at(0));
    add("not a stream", Stream().u8(5).i32(1),
        "not a binary-formatter stream: first record is ClassWithMembersAndTypes");
    add("other version", Stream().u8(0).i32(1).i32(-1).i32(2).i32(0),
        "unsupported format version 2.0" + at(9));
    add("unknown record", Stream().header().u8(99), "unknown record type 99" + at(first));
    add("remote call", Stream().header().u8(21),
        "unexpected MethodCall record at the top level" + at(first));
    add("members without types", Stream().header().u8(2).i32(1).str("Box").i32(0),
        "SystemClassWithMembers records (members without types) are not supported" + at(first));
    add("bad member type", Stream().header().box(1, 9), "bad type 9 of member v");
    add("bad primitive type", Stream().header().box(1, 0, {18}),
        "bad primitive type 18 in type information");
    add("unused primitive type", Stream().header().box(1, 7, {4}), "bad primitive type 4");
    {
        Stream s;
        s.header().box(1, 3, {5, 'I', 'n', 'n', 'e', 'r'});
        size_t value = s.at();
        s.u8(6).i32(2).str("text").end();
        add("string in a class member", s,
            "a string (object 2) in a slot declared class Inner" + at(value));
    }
    {
        Stream s;
        s.header().box(1, 1);
        size_t value = s.at();
        // The reference comes before the object it names, so its type can be checked only once
        // object 2 is known. The error must still give the place of the reference, byte 33.
        s.ref(2).box(2).null().end();
        add("reference to an object in a string member", s,
            "reference to an object of Box (object 2) in a slot declared string" + at(value));
    }
    {
        Stream s;
        s.header().box(1, 7, {8});
        size_t value = s.at();
        s.ref(2).u8(15).i32(2).i32(1).u8(11).i32(0).end();  // a Single[] where Int32[] is declared
        add("array of the wrong element type", s,
            "reference to an array of Single (object 2) in a slot declared Int32[]" + at(value));
    }
    {
        Stream s;
        s.header().box(1, 1);
        size_t value = s.at();
        s.u8(8).u8(8).i32(5).end();
        add("boxed number in a string member", s,
            "boxed primitive in a slot declared string" + at(value));
    }
    {
        Stream s;
        s.header().box(1);
        size_t value = s.at();
        s.ref(7).end();
        add("dangling reference", s,
            "reference to object 7, which the stream never defines" + at(value));
    }
    // The offset expected here is that of object 1's own record, not of the reference inside it at
    // byte 33.
    add("self reference", Stream().header().box(1).ref(1).end(),
        "cycle: object 1 leads back to object 1" + at(first));
    add("two-object cycle", Stream().header().box(1).ref(2).box(2).ref(1).end(),
        "cycle: object 2 leads back to object 1");
    add("cycle through a nested object", Stream().header().box(1).box(2).ref(1).end(),
        "cycle: object 2 leads back to object 1");
    add("duplicate id", Stream().header().box(1).null().box(1).null().end(),
        "object id 1 already used by the record at byte 17");
    add("ClassWithId without a class record", Stream().header().u8(1).i32(1).i32(5).end(),
        "ClassWithId refers to object 5, which has no class record before it");
    add("undefined library", Stream().header().u8(5).i32(1).str("X").i32(0).i32(9).end(),
        "reference to undefined library 9");
    add("library defined twice", Stream().header().u8(12).i32(2).str("A").u8(12).i32(2).str("B"),
        "library id 2 defined twice");
    add("undefined root", Stream().header(5).box(1).null().end(),
        "the header names root object 5, which the stream never defines");
    // The offset is that of the length prefix (one type byte and a four-byte id after 17), not of
    // the bad byte. C3 opens a two-byte sequence that 28 cannot continue.
    add("invalid UTF-8", Stream().header().u8(6).i32(1).u8(2).u8(0xC3).u8(0x28).end(),
        "invalid UTF-8 in string" + at(first + 5));
    // Five bytes of seven bits can spell more than a 31-bit length. A last byte of 07 gives 2^31 -
    // 1, as in the huge string below; 7F sets bits above that.
    add("overlong length prefix",
        Stream().header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F),
        "bad length of string");
    add("rectangular array", Stream().header().u8(7).i32(1).u8(2).i32(2).i32(1).i32(1).u8(0).u8(8),
        "multi-dimensional or offset arrays are not supported");
    add("array rank 3", Stream().header().u8(7).i32(1).u8(0).i32(3), "array rank 3, not 1");
    add("negative array length", Stream().header().u8(16).i32(1).i32(-1),
        "negative array length -1");
    add("runs of nulls in a class member", Stream().header().box(1).u8(13).u8(2).end(),
        "unexpected ObjectNullMultiple256 record in a class member");
    add("run of nulls past the array's end",
        Stream().header().u8(16).i32(1).i32(2).u8(13).u8(3).end(),
        "run of 3 nulls overflows the 2 slots left in the array");
    add("end record inside an object", Stream().header().box(1).end(),
        "unexpected MessageEnd record where a value was expected");

    // Counts of 2^31 - 1 are refused before anything is allocated for them.
    const int32_t huge = 0x7FFFFFFF;
    add("huge primitive array", Stream().header().u8(15).i32(1).i32(huge).u8(8),
        "array of 2147483647 Int32 runs past the end");
    // At least two bytes per member are counted: 2 x 2147483647 = 4294967294, a product that does
    // not fit in a signed 32-bit integer.
    add("huge member count", Stream().header().u8(4).i32(1).str("Box").i32(huge),
        "member count 2147483647 needs at least 4294967294 bytes");
    add("huge string", Stream().header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x07),
        "string of 2147483647 bytes runs past the end");
    // A run of nulls fills two billion slots from five bytes, so the bytes left in the stream say
    // nothing about this count; the limit on values has to stop it.
    add("huge object array of nulls",
        Stream().header().u8(16).i32(1).i32(huge).u8(14).i32(huge).end(),
        "more than 1048576 values");
    add("huge class array", Stream().header().u8(7).i32(1).u8(0).i32(1).i32(huge).u8(2).end(),
        "more than 1048576 values");

    // Depth: nested inline, and chained through references at the top level.
    {
        Stream s;
        s.header();
        // Each box is left waiting for its value, so the next box becomes that value and the loop
        // ends 100 levels deep.
        for (int i = 1; i <= 100; ++i) s.box(i);
        s.null();
        add("deep nesting", s, "objects nested deeper than 64");
    }
    {
        Stream s;
        s.header();
        // These objects sit side by side at the top level, each with its value complete. The depth
        // appears only when references are followed, so the limit must hold there as well.
        for (int i = 1; i <= 100; ++i) s.box(i).ref(i + 1);
        s.box(101).null().end();
        add("long reference chain", s, "objects chained deeper than 64");
    }

    for (const Row& row : rows) EXPECT_THAT(errorOf(row.s.b), HasSubstr(row.error)) << row.name;
}

TEST(NrbfHostile, LimitsBoundObjectsTextAndDepth) {
    // One 200-byte string referenced from 100 members: copies count against the text limit.
    Stream s;
    s.header().u8(16).i32(1).i32(101).u8(6).i32(2).str(std::string(200, 'x'));
    for (int i = 0; i < 100; ++i) s.ref(2);
    s.end();
    ASSERT_TRUE(read(s.b).ok());
    // The string fills 101 slots: 101 x 200 = 20,200 bytes against 10,000.
    EXPECT_THAT(errorOf(s.b, {.maxStringBytes = 10'000}),
                HasSubstr("strings exceed the limit of 10000 bytes"));
    EXPECT_THAT(errorOf(s.b, {.maxValues = 50}), HasSubstr("more than 50 values"));

    Stream many;
    many.header().u8(16).i32(1).i32(10);
    for (int i = 0; i < 10; ++i) many.box(i + 2).null();
    many.end();
    ASSERT_TRUE(read(many.b).ok());
    EXPECT_THAT(errorOf(many.b, {.maxObjects = 5}), HasSubstr("more than 5 objects"));
    EXPECT_THAT(errorOf(many.b, {.maxDepth = 1}), HasSubstr("nested deeper than 1"));
}

TEST(NrbfHostile, SharedObjectsAreNotCycles) {
    // A diamond: the root's two members refer to one object, which is read once and shared.
    Stream s;
    s.header().u8(4).i32(1).str("Pair").i32(2).str("a").str("b").u8(2).u8(2);
    s.ref(2).ref(2).box(2).null().end();
    Result<Value> r = read(s.b);
    ASSERT_TRUE(r.ok()) << r.error();
    // The addresses are compared, so two equal copies of object 2 would fail.
    EXPECT_EQ(r->object()->find("a")->value.object(), r->object()->find("b")->value.object());
}

}  // namespace
