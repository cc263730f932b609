// The stream reader. Every count is checked against the bytes left and the limits before
// anything is allocated for it; every failure names the byte where the offending record or
// field starts.
//
// Reading runs in two passes. The first walks the records once, builds each object with its
// inline values and notes every MemberReference as a fixup. The second checks the references
// (each target exists and fits its slot's declared type), walks the graph from the root without
// recursion to refuse cycles and over-deep chains, and only then links the references in, so a
// graph handed out is acyclic and frees itself.
#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "platform/nrbf/dump.h"
#include "platform/nrbf/format_internal.h"
#include "platform/nrbf/nrbf.h"

namespace engine::nrbf {

namespace {

using detail::RecordType;
using detail::Shape;

// Class layout read from a full class record: its name, assembly and members. Later ClassWithId
// records with that record's id reuse it, so many instances share one layout. memberNames and
// memberTypes run in parallel, and memberTypes[i] must stay in place while parsing, because fixups
// keep pointers to it.
struct ClassMeta {
    std::string name;
    std::string library;
    std::vector<std::string> memberNames;
    std::vector<TypeInfo> memberTypes;
};

// One object, array or string that has an id in the stream. The shape says which of object, array
// and text is in use. The node shares ownership of what it built, so items not yet linked to an
// owner stay alive until the parser goes away.
struct Node {
    Shape shape;
    size_t offset;  // where the node's record starts
    int32_t id;
    ClassRef object;
    ArrayRef array;
    std::string text;
    std::vector<uint32_t> edges;  // nested children, then reference targets
};

// A MemberReference waiting for its target. The target may be defined later in the stream, so the
// slot holds null until resolve() fills it. The declared pointer leads either into metaStore_ or
// to the elementType of an array that its node keeps alive.
struct Fixup {
    uint32_t owner;  // node holding the slot
    uint32_t slot;   // member or item index
    int32_t target;
    const TypeInfo* declared;
    size_t offset;  // where the MemberReference starts
};

// Strict check over exactly n bytes: decodes each code point and rejects stray continuation bytes,
// cut sequences, overlong forms, surrogates and values above 0x10FFFF. Empty input passes.
bool validUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80,
        // which is overlong. That is why the range check after the loop has no case for two-byte
        // sequences.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i is below n here, so the subtraction cannot wrap, and the test comes before the loop
        // reads p[i + k].
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Catches what the lead byte alone cannot show. For example E0 80 80 has a valid lead and
        // valid continuations but decodes to 0, below the 0x800 that needs three bytes, so it is
        // refused as overlong.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Tests which characters occur and refuses an empty string. No number is parsed: the text is
// stored in the Decimal as it was read.
bool validDecimal(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e'))
            return false;
    return true;
}

// Parsing recurses once per nesting level; this keeps the stack small whatever the limits say.
constexpr size_t kDepthCap = 1000;

// Holds the state of one parse: a cursor over the input, the running totals charged against the
// limits, and tables of libraries, class layouts and nodes. Reading methods return false after
// recording an error, and callers must pass that false straight up, since the cursor is then at no
// useful place. An instance serves one run().
class Parser {
  public:
    Parser(std::span<const uint8_t> bytes, const ReadLimits& limits, std::string* trace)
        : data_(bytes), limits_(limits), trace_(trace) {
        // Clamps the parser's own copy, so a caller asking for a depth of 5000 gets 1000. The same
        // value bounds the recursion in objectRecord() and the chain height in walk().
        limits_.maxDepth = std::min(limits_.maxDepth, kDepthCap);
    }

    // The order matters: records() must reach the end record before resolve() runs, because a
    // reference may name an object defined after it, and so may the root id in the header.
    Result<Value> run() {
        int32_t rootId = 0;
        if (!header(rootId) || !records()) return Error{error_};
        Value root;
        if (!resolve(rootId, root)) return Error{error_};
        return root;
    }

  private:
    // --- errors and raw fields ---------------------------------------------------------------

    bool fail(size_t offset, std::string message) {
        // The first message wins, so a later failure cannot hide the cause. Since " at byte N" is
        // appended here, messages that end in a clause close with a comma, as in "3 left, at byte
        // 20".
        if (error_.empty()) error_ = message + " at byte " + std::to_string(offset);
        if (trace_) *trace_ += "error: " + error_ + "\n";
        return false;
    }

    // Cannot wrap, because pos_ never passes the end: each advance follows a check that the bytes
    // are there. New reading code must keep to that.
    size_t left() const { return data_.size() - pos_; }

    bool need(size_t n, std::string_view what) {
        if (left() >= n) return true;
        return fail(pos_, "truncated: " + std::string(what) + " needs " + std::to_string(n) +
                              " bytes, " + std::to_string(left()) + " left,");
    }

    // Reads n bytes, low byte first, and moves past them. The caller must have checked them with
    // need(), and n may be at most 8. The bytes 2A 01 00 00 give 0x2A + 0x100 = 298.
    uint64_t little(size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{data_[pos_ + i]} << (8 * i);
        pos_ += n;
        return v;
    }

    bool u8(uint8_t& v, std::string_view what) {
        if (!need(1, what)) return false;
        v = data_[pos_++];
        return true;
    }

    bool i32(int32_t& v, std::string_view what) {
        if (!need(4, what)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(little(4)));
        return true;
    }

    // A count field: non-negative and, when each counted thing takes at least `minBytes`,
    // no more than the bytes left could hold.
    bool count(int32_t& v, std::string_view what, size_t minBytes) {
        // Remembers where the field starts, since i32() moves the cursor and errors must point at
        // the count and not behind it.
        size_t at = pos_;
        if (!i32(v, what)) return false;
        if (v < 0) return fail(at, "negative " + std::string(what) + " " + std::to_string(v));
        // The product is taken in 64 bits, so a count near 2^31 cannot overflow it. With minBytes
        // 2 and 10 bytes left, a count of 5 passes and 6 fails. A minBytes of 0 leaves the
        // bounding to the caller.
        if (minBytes > 0 && static_cast<uint64_t>(v) * minBytes > left())
            return fail(at, std::string(what) + " " + std::to_string(v) + " needs at least " +
                                std::to_string(static_cast<uint64_t>(v) * minBytes) + " bytes, " +
                                std::to_string(left()) + " left,");
        return true;
    }

    // LengthPrefixedString: a 7-bit variable-length byte count, then UTF-8.
    bool lps(std::string& out, std::string_view what) {
        size_t at = pos_;
        uint32_t length = 0;
        // Each byte gives seven bits, lowest group first, and its top bit says that another
        // follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
        for (int shift = 0;; shift += 7) {
            uint8_t b;
            if (!u8(b, what)) return false;
            // The fifth byte may add just three bits, which keeps the length within 31 bits. The
            // mask 0xF8 also covers the continuation bit, so a sixth byte is never read and the
            // shift stays below 32.
            if (shift == 28 && (b & 0xF8) != 0)
                return fail(at, "bad length of " + std::string(what));
            length |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (length > left())
            return fail(at, std::string(what) + " of " + std::to_string(length) +
                                " bytes runs past the end (" + std::to_string(left()) + " left)");
        // Charged before the text is copied, so a string over the limit fails without allocating
        // its storage.
        if (!chargeText(length, at)) return false;
        const uint8_t* p = data_.data() + pos_;
        if (!validUtf8(p, length)) return fail(at, "invalid UTF-8 in " + std::string(what));
        out.assign(reinterpret_cast<const char*>(p), length);
        pos_ += length;
        return true;
    }

    // Adds to a running total that never goes down. Besides each string read, it is called for
    // each copy placed in a slot, so an inline string of 10 bytes costs 20: once for its node and
    // once for the member or item.
    bool chargeText(size_t bytes, size_t at) {
        textBytes_ += bytes;
        if (textBytes_ <= limits_.maxStringBytes) return true;
        return fail(
            at, "strings exceed the limit of " + std::to_string(limits_.maxStringBytes) + " bytes");
    }

    // Counts members and array items over the whole stream. Callers charge a full object or array
    // before reading its contents, so the storage they then reserve is already within the limit.
    bool chargeValues(uint64_t n, size_t at) {
        values_ += n;
        if (values_ <= limits_.maxValues) return true;
        return fail(at, "more than " + std::to_string(limits_.maxValues) + " values");
    }

    bool primitiveType(PrimitiveType& out, std::string_view what) {
        size_t at = pos_;
        uint8_t t;
        if (!u8(t, what)) return false;
        // Checks the raw number before the cast, so later switches on PrimitiveType see a value
        // that isPrimitive() accepted.
        if (!detail::isPrimitive(t))
            return fail(at, "bad primitive type " + std::to_string(t) + " in " + std::string(what));
        out = static_cast<PrimitiveType>(t);
        return true;
    }

    // Reads one bare primitive, with no record tag in front. The stored C++ type matters as much
    // as the number, because Value::get<T>() matches exactly: hence the explicit cast in each
    // case.
    bool primitive(PrimitiveType type, Value& out) {
        size_t at = pos_;
        std::string_view what = primitiveName(type);
        switch (type) {
            case PrimitiveType::Boolean: {
                uint8_t b;
                if (!u8(b, what)) return false;
                // Any non-zero byte reads as true.
                out = b != 0;
                return true;
            }
            case PrimitiveType::Byte:
            case PrimitiveType::SByte: {
                uint8_t b;
                if (!u8(b, what)) return false;
                // The same byte gives different variant types: 0xFF becomes 255 for Byte and -1
                // for SByte.
                out = type == PrimitiveType::Byte ? Value(b) : Value(static_cast<int8_t>(b));
                return true;
            }
            case PrimitiveType::Char:
                return readChar(out);
            case PrimitiveType::Decimal: {
                std::string text;
                if (!lps(text, what)) return false;
                if (!validDecimal(text)) return fail(at, "bad Decimal \"" + text + "\"");
                out = Decimal{std::move(text)};
                return true;
            }
            case PrimitiveType::None:
                break;
            default: {
                // For the types that reach this case the size is the number of bytes consumed, not
                // just a lower bound; Char and Decimal, whose length varies, were handled above.
                size_t n = detail::primitiveMinSize(type);
                if (!need(n, what)) return false;
                uint64_t v = little(n);
                switch (type) {
                    case PrimitiveType::Int16:
                        out = static_cast<int16_t>(v);
                        break;
                    case PrimitiveType::UInt16:
                        out = static_cast<uint16_t>(v);
                        break;
                    case PrimitiveType::Int32:
                        out = static_cast<int32_t>(v);
                        break;
                    case PrimitiveType::UInt32:
                        out = static_cast<uint32_t>(v);
                        break;
                    case PrimitiveType::Int64:
                        out = static_cast<int64_t>(v);
                        break;
                    case PrimitiveType::UInt64:
                        out = v;
                        break;
                    case PrimitiveType::Single:
                        // Reinterprets the bits and does not convert the number: 0x3F800000
                        // becomes 1.0f, not 1065353216.
                        out = std::bit_cast<float>(static_cast<uint32_t>(v));
                        break;
                    case PrimitiveType::Double:
                        out = std::bit_cast<double>(v);
                        break;
                    case PrimitiveType::TimeSpan:
                        out = TimeSpan{static_cast<int64_t>(v)};
                        break;
                    case PrimitiveType::DateTime:
                        out = DateTime{v};
                        break;
                    default:
                        break;
                }
                return true;
            }
        }
        return fail(at, "bad primitive type");
    }

    // A Char is one UTF-16 unit written as UTF-8: one to three bytes.
    bool readChar(Value& out) {
        size_t at = pos_;
        uint8_t c;
        if (!u8(c, "Char")) return false;
        // Picks the length from the lead byte. Four-byte leads get 0 and fail, because a code
        // point above 0xFFFF needs two UTF-16 units and a Char holds one.
        size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : 0;
        // The order of the tests guards the read: left() is compared first, so validUtf8() never
        // looks past the end. It also refuses surrogates, so a Char holding half of a pair is an
        // error.
        if (len == 0 || left() < len - 1 || !validUtf8(data_.data() + at, len))
            return fail(at, "bad UTF-8 in Char");
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : (c & 0x0F);
        // u8() has already moved past the lead byte, so this loop consumes just the continuations.
        // For E2 82 AC, cp goes 2, then 130, then 0x20AC.
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (data_[pos_++] & 0x3F);
        out = static_cast<char16_t>(cp);
        return true;
    }

    void traceLine(size_t at, int depth, const std::string& text) {
        if (!trace_) return;
        std::string line = std::to_string(at);
        // Pads the offset to seven columns, or by one space if it is longer, so records line up.
        // Each level below the first then indents by two spaces: depth 3 gives four.
        line.resize(std::max<size_t>(line.size() + 1, 7), ' ');
        line.append(static_cast<size_t>(depth > 0 ? depth - 1 : 0) * 2, ' ');
        *trace_ += line + label_ + text + "\n";
        label_.clear();
    }

    // Names the member or item whose value the next trace line shows.
    void traceLabel(std::string_view label) {
        if (trace_) label_ = std::string(label) + ": ";
    }

    // --- records -----------------------------------------------------------------------------

    bool header(int32_t& rootId) {
        // The header is 17 bytes: the tag and four 32-bit fields. The root id cannot be checked
        // yet, since no object has been read; resolve() looks it up. The header id is read to move
        // past it and is not checked.
        uint8_t tag;
        if (!u8(tag, "stream header")) return false;
        if (tag != 0)
            return fail(0, "not a binary-formatter stream: first record is " +
                               std::string(detail::recordName(tag)) + " (" + std::to_string(tag) +
                               "), not SerializedStreamHeader");
        int32_t headerId, major, minor;
        if (!i32(rootId, "root id") || !i32(headerId, "header id") ||
            !i32(major, "major version") || !i32(minor, "minor version"))
            return false;
        // Byte 9 is where the major version starts: one tag byte, then two four-byte ids.
        if (major != 1 || minor != 0)
            return fail(9, "unsupported format version " + std::to_string(major) + "." +
                               std::to_string(minor));
        traceLine(0, 1, "SerializedStreamHeader root=" + std::to_string(rootId));
        return true;
    }

    // Reads top-level records until MessageEnd. Nulls, references and boxed primitives are refused
    // here, because there is no slot for them to fill.
    bool records() {
        for (;;) {
            size_t at = pos_;
            uint8_t tag;
            if (!u8(tag, "record type (the stream lacks its MessageEnd)")) return false;
            switch (static_cast<RecordType>(tag)) {
                case RecordType::MessageEnd:
                    traceLine(at, 1, "MessageEnd");
                    return true;
                case RecordType::BinaryLibrary:
                    if (!library(at, 1)) return false;
                    break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                case RecordType::BinaryObjectString: {
                    // The index is not needed at this level: top-level objects are found later
                    // through ids_, by a reference or as the root.
                    uint32_t node;
                    if (!objectRecord(tag, at, 1, node)) return false;
                    break;
                }
                default:
                    return unexpected(tag, at, "at the top level");
            }
        }
    }

    // Separates a tag the format does not define from a known record in the wrong place, so the
    // message tells corruption from a misplaced record.
    bool unexpected(uint8_t tag, size_t at, std::string_view where) {
        std::string_view name = detail::recordName(tag);
        if (name == "unknown") return fail(at, "unknown record type " + std::to_string(tag));
        return fail(at, "unexpected " + std::string(name) + " record " + std::string(where));
    }

    bool library(size_t at, int depth) {
        int32_t id;
        std::string name;
        if (!i32(id, "library id") || !lps(name, "library name")) return false;
        // Libraries create no node and so do not count towards the object limit; they get a bound
        // of their own with the same number.
        if (libraries_.size() >= limits_.maxObjects)
            return fail(at, "more than " + std::to_string(limits_.maxObjects) + " libraries");
        if (!libraries_.emplace(id, std::move(name)).second)
            return fail(at, "library id " + std::to_string(id) + " defined twice");
        // The name has been moved into the map by now, so the trace must read it from there.
        traceLine(at, depth, "BinaryLibrary id=" + std::to_string(id) + " " + libraries_[id]);
        return true;
    }

    // A library must be defined before the record that names it. There is no fixup for libraries,
    // so a forward reference is an error.
    bool libraryName(int32_t id, size_t at, std::string& out) {
        auto it = libraries_.find(id);
        if (it == libraries_.end())
            return fail(at, "reference to undefined library " + std::to_string(id));
        out = it->second;
        return true;
    }

    // Hands out an index, not a reference: nodes_ may reallocate whenever a nested object is
    // added, so callers must look the node up again after reading anything nested.
    uint32_t newNode(Shape shape, size_t at, int32_t id) {
        nodes_.push_back(Node{shape, at, id, {}, {}, {}, {}});
        return static_cast<uint32_t>(nodes_.size() - 1);
    }

    bool registerId(int32_t id, size_t at, uint32_t node) {
        // The node was added just before this call, so the size includes it: with a limit of 100,
        // the 100th object passes and the 101st fails.
        if (nodes_.size() > limits_.maxObjects)
            return fail(at, "more than " + std::to_string(limits_.maxObjects) + " objects");
        auto [it, fresh] = ids_.emplace(id, node);
        if (!fresh)
            return fail(at, "object id " + std::to_string(id) +
                                " already used by the record at byte " +
                                std::to_string(nodes_[it->second].offset));
        return true;
    }

    // A record that defines an object with an id; `tag` has been read, `at` is its first byte.
    bool objectRecord(uint8_t tag, size_t at, int depth, uint32_t& node) {
        // Tested before any recursion. Top-level records have depth 1 and each nested one adds 1,
        // so with a limit of 64 the 65th level is refused.
        if (static_cast<size_t>(depth) > limits_.maxDepth)
            return fail(at, "objects nested deeper than " + std::to_string(limits_.maxDepth));
        switch (static_cast<RecordType>(tag)) {
            case RecordType::BinaryObjectString: {
                int32_t id;
                std::string text;
                if (!i32(id, "string id") || !lps(text, "string")) return false;
                node = newNode(Shape::String, at, id);
                if (!registerId(id, at, node)) return false;
                if (trace_)
                    traceLine(
                        at, depth,
                        "BinaryObjectString id=" + std::to_string(id) + " " + toJson(Value(text)));
                // Moved last, because the trace above still shows the text. The node keeps it for
                // references that arrive later.
                nodes_[node].text = std::move(text);
                return true;
            }
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return classRecord(tag, at, depth, node);
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
                return fail(at, std::string(detail::recordName(tag)) +
                                    " records (members without types) are not supported");
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return arrayRecord(tag, at, depth, node);
            default:
                return unexpected(tag, at, "where an object was expected");
        }
    }

    // The stream stores the kind bytes of all members first and their extra details afterwards,
    // hence two loops. For members declared Int32, string and Class the kinds are 0, 1, 4; then
    // come 8 for Int32, nothing for the string, and a class name with a library id.
    bool memberTypes(ClassMeta& meta, size_t count) {
        std::vector<uint8_t> kinds(count);
        for (size_t i = 0; i < count; ++i) {
            size_t at = pos_;
            if (!u8(kinds[i], "member type")) return false;
            // BinaryType ends at 7, so this check is what makes the cast in the second loop yield
            // a named value.
            if (kinds[i] > 7)
                return fail(at, "bad type " + std::to_string(kinds[i]) + " of member " +
                                    meta.memberNames[i]);
        }
        meta.memberTypes.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (!typeDetail(static_cast<BinaryType>(kinds[i]), meta.memberTypes[i])) return false;
        return true;
    }

    // The additional type information that follows a BinaryType.
    bool typeDetail(BinaryType kind, TypeInfo& out) {
        // Clears earlier contents, so fields that the kind does not use hold their defaults.
        // TypeInfo compares every field, and leftovers would make equal types differ.
        out = TypeInfo{};
        out.kind = kind;
        size_t at = pos_;
        switch (kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                return primitiveType(out.primitive, "type information");
            case BinaryType::SystemClass:
                return lps(out.className, "class name");
            case BinaryType::Class: {
                int32_t lib;
                if (!lps(out.className, "class name") || !i32(lib, "library id")) return false;
                return libraryName(lib, at, out.library);
            }
            default:
                return true;
        }
    }

    bool classRecord(uint8_t tag, size_t at, int depth, uint32_t& node) {
        auto type = static_cast<RecordType>(tag);
        int32_t id;
        if (!i32(id, "object id")) return false;
        const ClassMeta* meta = nullptr;
        // A short record: it names an earlier class record by object id and takes over its layout.
        // The id must belong to a full class record, since ClassWithId records add nothing to
        // metas_.
        if (type == RecordType::ClassWithId) {
            int32_t metaId;
            size_t metaAt = pos_;
            if (!i32(metaId, "metadata id")) return false;
            auto it = metas_.find(metaId);
            if (it == metas_.end())
                return fail(metaAt, "ClassWithId refers to object " + std::to_string(metaId) +
                                        ", which has no class record before it");
            meta = it->second;
        } else {
            ClassMeta& m = metaStore_.emplace_back();
            int32_t n;
            // Each member needs at least two bytes: one for the length of its name and one for its
            // kind. A huge count therefore fails here, before the vectors are sized.
            if (!lps(m.name, "class name") || !count(n, "member count", 2)) return false;
            std::set<std::string_view> seen;
            // Sized once, before the loop, and not resized later: the set holds views into these
            // strings, and moving them would leave the views dangling.
            m.memberNames.resize(static_cast<size_t>(n));
            for (std::string& name : m.memberNames) {
                size_t nameAt = pos_;
                if (!lps(name, "member name")) return false;
                if (!seen.insert(name).second)
                    return fail(nameAt, "member " + name + " of " + m.name + " appears twice");
            }
            if (!memberTypes(m, m.memberNames.size())) return false;
            // The other record type that gets here is for system classes and carries no library
            // id, so their library stays empty.
            if (type == RecordType::ClassWithMembersAndTypes) {
                int32_t lib;
                size_t libAt = pos_;
                if (!i32(lib, "library id") || !libraryName(lib, libAt, m.library)) return false;
            }
            meta = &m;
            // Registered before the members are read, so a nested object may use the layout of the
            // object that contains it: inside object 5, a ClassWithId record with metadata id 5 is
            // valid. If the id is already taken, emplace() changes nothing and registerId()
            // reports the duplicate.
            metas_.emplace(id, meta);
        }

        node = newNode(Shape::Object, at, id);
        if (!registerId(id, at, node)) return false;
        if (!chargeValues(meta->memberNames.size(), at)) return false;
        traceLine(at, depth,
                  std::string(detail::recordName(tag)) + " id=" + std::to_string(id) + " " +
                      meta->name + " (" + std::to_string(meta->memberNames.size()) + " members)");
        ClassRef obj = makeObject(meta->name, meta->library);
        nodes_[node].object = obj;
        obj->members.reserve(meta->memberNames.size());
        for (size_t i = 0; i < meta->memberNames.size(); ++i) {
            // Bound to the stored layout and not copied, because slot() may save its address in a
            // fixup.
            const TypeInfo& declared = meta->memberTypes[i];
            Value v;
            traceLabel(meta->memberNames[i]);
            // Members declared primitive are stored as bare bytes with no record tag, so they must
            // not go through slot().
            if (declared.kind == BinaryType::Primitive) {
                size_t valueAt = pos_;
                if (!primitive(declared.primitive, v)) return false;
                if (trace_) traceLine(valueAt, depth + 1, v.describe() + " " + toJson(v));
            } else {
                uint32_t nulls = 0;
                if (!slot(declared, node, static_cast<uint32_t>(i), v, depth, false, nulls))
                    return false;
            }
            // Added after its value is read, one per pass, so the member's position equals the
            // index i that a fixup stored as its slot.
            obj->members.push_back({meta->memberNames[i], declared, std::move(v)});
        }
        return true;
    }

    // Reads the four array records into one form. BinaryArray gives layout, rank, length and then
    // element type; the others put the length first and either a primitive type or nothing after
    // it.
    bool arrayRecord(uint8_t tag, size_t at, int depth, uint32_t& node) {
        auto type = static_cast<RecordType>(tag);
        int32_t id;
        if (!i32(id, "array id")) return false;
        TypeInfo element;
        int32_t length = 0;
        size_t lengthAt = pos_;
        if (type == RecordType::BinaryArray) {
            uint8_t layout;
            int32_t rank;
            size_t layoutAt = pos_;
            if (!u8(layout, "array layout")) return false;
            // Layouts 0 and 1 are accepted, 2 to 5 get a message saying they are not supported,
            // and higher numbers are treated as bad data.
            if (layout > 5) return fail(layoutAt, "bad array layout " + std::to_string(layout));
            if (layout > 1)
                return fail(layoutAt, "multi-dimensional or offset arrays are not supported");
            size_t rankAt = pos_;
            if (!i32(rank, "array rank")) return false;
            if (rank != 1) return fail(rankAt, "array rank " + std::to_string(rank) + ", not 1");
            lengthAt = pos_;
            // No minimum size per item can be demanded here, as one short record of nulls may fill
            // thousands of slots. The limit on values bounds the length further down.
            if (!count(length, "array length", 0)) return false;
            uint8_t kind;
            size_t kindAt = pos_;
            if (!u8(kind, "element type")) return false;
            if (kind > 7) return fail(kindAt, "bad element type " + std::to_string(kind));
            if (!typeDetail(static_cast<BinaryType>(kind), element)) return false;
        } else {
            if (!count(length, "array length", 0)) return false;
            if (type == RecordType::ArraySinglePrimitive) {
                element.kind = BinaryType::Primitive;
                if (!primitiveType(element.primitive, "array element type")) return false;
            } else {
                element.kind =
                    type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
            }
        }
        bool raw = element.kind == BinaryType::Primitive;
        // Raw primitives take bytes each; records take at least one byte except runs of nulls,
        // which only the value limit bounds.
        if (raw &&
            static_cast<uint64_t>(length) * detail::primitiveMinSize(element.primitive) > left())
            return fail(lengthAt, "array of " + std::to_string(length) + " " +
                                      std::string(primitiveName(element.primitive)) +
                                      " runs past the end (" + std::to_string(left()) +
                                      " bytes left)");
        node = newNode(Shape::Array, at, id);
        if (!registerId(id, at, node) || !chargeValues(static_cast<uint64_t>(length), lengthAt))
            return false;
        traceLine(at, depth,
                  std::string(detail::recordName(tag)) + " id=" + std::to_string(id) + " " +
                      detail::describeType(element) + " x" + std::to_string(length));
        // The element type is moved into the array, so the code below must use arr->elementType
        // and not the local variable. That address also outlives this call, as fixups need.
        ArrayRef arr = makeArray(std::move(element), {});
        nodes_[node].array = arr;
        // Reserves no more slots than the remaining bytes could fill with single records. An array
        // that claims a million items with 20 bytes left reserves 21 slots and grows only if runs
        // of nulls really fill it.
        arr->items.reserve(std::min<size_t>(static_cast<size_t>(length), left() + 1));
        const TypeInfo& declared = arr->elementType;
        // The loop header has no increment: i moves by one for a value and by the length of a run
        // for nulls. items.size() equals i at the top of each pass, so a fixup's slot index finds
        // the right item.
        for (size_t i = 0; i < static_cast<size_t>(length);) {
            if (raw) {
                Value v;
                if (!primitive(declared.primitive, v)) return false;
                arr->items.push_back(std::move(v));
                ++i;
                continue;
            }
            size_t slotAt = pos_;
            Value v;
            uint32_t nulls = 0;
            if (trace_) traceLabel("[" + std::to_string(i) + "]");
            if (!slot(declared, node, static_cast<uint32_t>(i), v, depth, true, nulls))
                return false;
            if (nulls == 0) {
                arr->items.push_back(std::move(v));
                ++i;
                continue;
            }
            // With 5 slots and 2 filled, a run of 3 fits and a run of 4 is refused. Comparing with
            // the slots left avoids a sum that could overflow.
            if (nulls > static_cast<size_t>(length) - i)
                return fail(slotAt, "run of " + std::to_string(nulls) + " nulls overflows the " +
                                        std::to_string(static_cast<size_t>(length) - i) +
                                        " slots left in the array");
            arr->items.resize(arr->items.size() + nulls);
            i += nulls;
        }
        return true;
    }

    // The record that fills one non-primitive slot. Runs of nulls (arrays only) set `nulls`.
    bool slot(const TypeInfo& declared, uint32_t owner, uint32_t index, Value& out, int depth,
              bool inArray, uint32_t& nulls) {
        // Loops because library records may stand before the value. They fill nothing, so reading
        // goes on until a record that does.
        for (;;) {
            size_t at = pos_;
            uint8_t tag;
            if (!u8(tag, "value record")) return false;
            switch (static_cast<RecordType>(tag)) {
                case RecordType::BinaryLibrary:
                    if (!library(at, depth + 1)) return false;
                    continue;
                case RecordType::ObjectNull:
                    traceLine(at, depth + 1, "ObjectNull");
                    out = Value{};
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A run could span several members, but the class reader handles one slot at a
                    // time, so a null member must be an ObjectNull record of its own.
                    if (!inArray) return unexpected(tag, at, "in a class member");
                    bool small = static_cast<RecordType>(tag) == RecordType::ObjectNullMultiple256;
                    int32_t n = 0;
                    if (small) {
                        uint8_t b;
                        if (!u8(b, "null count")) return false;
                        n = b;
                    } else if (!count(n, "null count", 0)) {
                        return false;
                    }
                    // arrayRecord() takes a null count of 0 to mean that a single value was read,
                    // so an empty run would wrongly fill one slot.
                    if (n == 0) return fail(at, "run of zero nulls");
                    traceLine(at, depth + 1,
                              std::string(detail::recordName(tag)) + " x" + std::to_string(n));
                    nulls = static_cast<uint32_t>(n);
                    return true;
                }
                case RecordType::MemberReference: {
                    int32_t target;
                    if (!i32(target, "reference id")) return false;
                    traceLine(at, depth + 1, "MemberReference -> " + std::to_string(target));
                    // The target may not exist yet, so the slot gets null for now. Type and
                    // existence checks wait for resolve().
                    fixups_.push_back({owner, index, target, &declared, at});
                    out = Value{};
                    return true;
                }
                case RecordType::MemberPrimitiveTyped: {
                    // Slots declared Object may hold a primitive, which then brings its own type
                    // byte. Any other slot here needs a string, object or array.
                    if (declared.kind != BinaryType::Object)
                        return fail(at, "boxed primitive in a slot declared " +
                                            detail::describeType(declared));
                    PrimitiveType p;
                    if (!primitiveType(p, "boxed primitive type") || !primitive(p, out))
                        return false;
                    traceLine(at, depth + 1, "MemberPrimitiveTyped " + out.describe());
                    return true;
                }
                case RecordType::BinaryObjectString:
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    uint32_t child;
                    if (!objectRecord(tag, at, depth + 1, child)) return false;
                    // Taken after objectRecord() returns, because reading the child may have grown
                    // nodes_ and moved its elements. For the same reason the owner is passed as an
                    // index.
                    const Node& n = nodes_[child];
                    // The child is built before its type is compared with the slot, since its
                    // shape and element type are known only then. A mismatch ends the parse, so
                    // the child goes no further.
                    if (!detail::accepts(declared, n.shape,
                                         n.array ? &n.array->elementType : nullptr))
                        return fail(at, describeNode(n) + " in a slot declared " +
                                            detail::describeType(declared));
                    nodes_[owner].edges.push_back(child);
                    if (n.shape == Shape::String) {
                        // The slot gets its own copy of the text while the node keeps one for
                        // references, so the copy is charged too.
                        if (!chargeText(n.text.size(), at)) return false;
                        out = n.text;
                    } else {
                        out = n.object ? Value(n.object) : Value(n.array);
                    }
                    return true;
                }
                default:
                    return unexpected(tag, at, "where a value was expected");
            }
        }
    }

    // Needs a finished node: one that is neither a string nor an object is taken to hold an array,
    // and its pointer is followed without a test.
    static std::string describeNode(const Node& n) {
        std::string id = " (object " + std::to_string(n.id) + ")";
        if (n.shape == Shape::String) return "a string" + id;
        if (n.object) return "an object of " + n.object->className + id;
        return "an array of " + detail::describeType(n.array->elementType) + id;
    }

    // --- references --------------------------------------------------------------------------

    bool resolve(int32_t rootId, Value& root) {
        // The root id sits right after the tag byte, so its errors point at byte 1.
        auto rootIt = ids_.find(rootId);
        if (rootIt == ids_.end())
            return fail(1, "the header names root object " + std::to_string(rootId) +
                               ", which the stream never defines");
        std::vector<uint32_t> targets(fixups_.size());
        for (size_t i = 0; i < fixups_.size(); ++i) {
            const Fixup& f = fixups_[i];
            auto it = ids_.find(f.target);
            if (it == ids_.end())
                return fail(f.offset, "reference to object " + std::to_string(f.target) +
                                          ", which the stream never defines");
            const Node& t = nodes_[it->second];
            // Applies the same rule as slot() does to inline objects. References in objects that
            // the root does not reach are checked as well, so a bad one still fails the read.
            if (!detail::accepts(*f.declared, t.shape, t.array ? &t.array->elementType : nullptr))
                return fail(f.offset, "reference to " + describeNode(t) + " in a slot declared " +
                                          detail::describeType(*f.declared));
            // Keeps the node index so that the linking loop need not search ids_ again.
            targets[i] = it->second;
            nodes_[f.owner].edges.push_back(it->second);
        }
        if (!walk(rootIt->second)) return false;
        for (size_t i = 0; i < fixups_.size(); ++i) {
            const Fixup& f = fixups_[i];
            if (state_[f.owner] != kDone) continue;  // unreachable from the root: dropped
            const Node& t = nodes_[targets[i]];
            Value v;
            if (t.shape == Shape::String) {
                // Each reference to a string makes a copy, so sharing is charged in full. With the
                // default limit of 16 MiB, a 1 MiB string defined at the top level costs 1, and
                // the 16th reference to it brings the total to 17 and fails.
                if (!chargeText(t.text.size(), f.offset)) return false;
                v = t.text;
            } else {
                v = t.object ? Value(t.object) : Value(t.array);
            }
            const Node& owner = nodes_[f.owner];
            // Exactly the slot that was left null during parsing is filled. Objects and arrays are
            // shared by pointer, so two references to one id give the same instance.
            if (owner.object)
                owner.object->members[f.slot].value = std::move(v);
            else
                owner.array->items[f.slot] = std::move(v);
        }
        const Node& r = nodes_[rootIt->second];
        // The root may also be a string; in that case its text is copied out of the node.
        root = r.shape == Shape::String ? Value(r.text)
               : r.object               ? Value(r.object)
                                        : Value(r.array);
        return true;
    }

    // New nodes have not been met, open ones lie on the current path, and done ones have a final
    // height and lead to no cycle.
    static constexpr uint8_t kNew = 0, kOpen = 1, kDone = 2;

    // Depth-first from the root on an explicit stack: a node met again while still open is a
    // cycle; a node's height (longest chain below it) must stay within the depth limit.
    bool walk(uint32_t root) {
        state_.assign(nodes_.size(), kNew);
        // A node with nothing below it has height 1, so a root holding an object that holds a
        // string has height 3. Strings count as links of the chain.
        std::vector<uint32_t> height(nodes_.size(), 1);
        // next is the edge to follow when the walk comes back to this node, which takes the place
        // of a recursive call's loop variable.
        struct Frame {
            uint32_t node;
            uint32_t next;
        };
        std::vector<Frame> stack{{root, 0}};
        state_[root] = kOpen;
        while (!stack.empty()) {
            Frame& top = stack.back();
            const Node& n = nodes_[top.node];
            if (top.next < n.edges.size()) {
                uint32_t child = n.edges[top.next++];
                if (state_[child] == kOpen)
                    return fail(nodes_[top.node].offset,
                                "cycle: object " + std::to_string(nodes_[top.node].id) +
                                    " leads back to object " + std::to_string(nodes_[child].id));
                if (state_[child] == kNew) {
                    // Opening the child pushes a frame, which may move the stack and invalidate
                    // top. Nothing may use top after this until the next pass fetches it again.
                    state_[child] = kOpen;
                    stack.push_back({child, 0});
                } else {
                    // The child was finished on another path, so its height is reused. This keeps
                    // the walk linear in nodes and edges even when many objects share the same
                    // targets.
                    height[top.node] = std::max(height[top.node], height[child] + 1);
                }
                continue;
            }
            // Checked once the edges are used up, when the height is final. Nodes finish children
            // first, so the error names the lowest node whose chain is too long.
            if (height[top.node] > limits_.maxDepth)
                return fail(n.offset,
                            "objects chained deeper than " + std::to_string(limits_.maxDepth));
            state_[top.node] = kDone;
            // Saved because pop_back() destroys the frame that top refers to, and the parent below
            // still needs this node's height.
            uint32_t done = top.node;
            stack.pop_back();
            if (!stack.empty())
                height[stack.back().node] = std::max(height[stack.back().node], height[done] + 1);
        }
        return true;
    }

    // A view of the caller's bytes, which must stay valid during the parse. Strings and numbers
    // are copied out, so the result does not depend on them afterwards.
    std::span<const uint8_t> data_;
    ReadLimits limits_;
    std::string* trace_;
    std::string label_;
    size_t pos_ = 0;
    std::string error_;
    uint64_t values_ = 0;
    uint64_t textBytes_ = 0;
    // Ordered maps: ids are chosen by the input, and a hash table keyed by them could be made
    // to put every id in one bucket.
    std::map<int32_t, std::string> libraries_;
    std::deque<ClassMeta> metaStore_;  // stable addresses: slots point at member types
    // Maps the object id of a full class record to its layout; the pointers lead into metaStore_,
    // which only grows.
    std::map<int32_t, const ClassMeta*> metas_;
    std::vector<Node> nodes_;
    std::map<int32_t, uint32_t> ids_;
    std::vector<Fixup> fixups_;
    // Kept as a field because resolve() reads it after walk() to tell which fixup owners the root
    // reaches.
    std::vector<uint8_t> state_;
};

}  // namespace

// Each call builds a new parser, so totals and ids do not carry over from one stream to the next.
Result<Value> read(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    return Parser(bytes, limits, nullptr).run();
}

// Runs the same parse with tracing on and drops the decoded value. On failure the text keeps the
// records read so far and ends with a line starting "error: ", so the caller gets no separate
// error result.
std::string describeRecords(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    std::string out;
    Parser(bytes, limits, &out).run();
    return out;
}

}  // namespace engine::nrbf
