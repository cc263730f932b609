// The engine's JSON: the checked reader names the failing field and keeps the first failure; the
// writer keeps member order and writes floats in their shortest form.
#include <gtest/gtest.h>

#include "platform/core/json.h"

namespace {

using engine::json::Reader;
using engine::json::Writer;

// Nested readers report into the reader they came from, so a failure deep in the document can be
// read from the root, with its path built from the name given to parse, the keys and the array
// index.
TEST(Json, TheReaderKeepsTheFirstFailureWithItsPath) {
    auto r = Reader::parse(R"({"a": {"b": [{"c": "x"}, {"c": 7}]}, "n": 5, "flag": 1})", "doc");
    ASSERT_TRUE(r);
    std::optional<Reader> a = r->object("a");
    ASSERT_TRUE(a);
    std::vector<Reader> items = a->array("b");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text("c"), "x");
    EXPECT_EQ(items[1].text("c", "fallback"), "fallback");
    EXPECT_EQ(r->error(), "doc.a.b[1].c: expected text");
    // Here 5 lies outside 0 to 3, so the fallback 0 comes back, but the error recorded earlier
    // isn't overwritten.
    EXPECT_EQ(r->number("n", 0, 0, 3), 0) << "out of range: the fallback";
    EXPECT_EQ(r->error(), "doc.a.b[1].c: expected text") << "the first failure stays";
    // Valid JSON isn't enough: the top level has to be an object, so a bare array is refused like
    // broken text.
    EXPECT_FALSE(Reader::parse("[1, 2]", "list"));
    EXPECT_FALSE(Reader::parse("{ broken", "broken"));
}

TEST(Json, LenientReadsTreatAnotherTypeAsAbsent) {
    auto r = Reader::parse(R"({"name": "ann", "points": 12.5, "ok": true, "odd": [1]})", "answer");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->optionalText("name"), "ann");
    EXPECT_EQ(r->optionalNumber("points"), 12.5);
    EXPECT_EQ(r->optionalBoolean("ok"), true);
    EXPECT_FALSE(r->optionalText("points"));
    EXPECT_FALSE(r->optionalNumber("odd"));
    EXPECT_FALSE(r->optionalText("missing"));
    EXPECT_TRUE(r->ok()) << "lenient reads fail nothing";
}

TEST(Json, TheWriterKeepsOrderAndShortestFloats) {
    Writer inner = Writer::array();
    inner.push(int32_t{1}).push(0.1f).push(true).push("t\"x");
    Writer w = Writer::object();
    // The lone byte 0xff isn't valid UTF-8 and is written as U+FFFD, the bytes ef bf bd. The
    // floats must not be widened to double first, or 0.1f would come out as 0.10000000149011612.
    w.add("zeta", int32_t{-3}).add("alpha", 0.3f).add("list", std::move(inner)).add("s", "\xff");
    EXPECT_EQ(
        w.dump(),
        "{\"zeta\":-3,\"alpha\":0.3,\"list\":[1,0.1,true,\"t\\\"x\"],\"s\":\"\xef\xbf\xbd\"}");
}

}  // namespace
