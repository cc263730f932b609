// The stream writer. It follows .NET's formatter closely enough that the same record gives the
// same bytes: object ids come from one counter that also numbers libraries and that every
// lookup of a string, object or array advances (a repeated string uses up a number too), the
// root is written first and every referenced object after it in first-seen order, and the
// second object of a class reuses the first one's member list through ClassWithId.
#include <bit>
#include <deque>
#include <unordered_map>

#include "platform/nrbf/format_internal.h"
#include "platform/nrbf/nrbf.h"

namespace engine::nrbf {

namespace {

using detail::RecordType;
using detail::Shape;

// Turns a graph of objects and arrays into one binary stream by working through a queue instead of
// recursing. The public entry point numbers the root, writes the header, then takes queued objects
// and arrays one at a time; writing a record's slots may append newly met objects to that queue,
// so cycles and deep nesting cost no stack. The output buffer, the id counter and the lookup
// tables are shared by the methods, which makes the order of calls part of the format. The first
// failure is kept, ends the loop and discards the bytes. An instance serves a single run, because
// its buffer is moved out and its counter is not reset.
class Writer {
  public:
    Result<std::vector<uint8_t>> run(const Value& root) {
        if (!root.object() && !root.array())
            return Error{"the root must be an object or an array, not " + root.describe()};
        // Taking the root's id also queues it, which is what gives the loop below its first entry.
        int32_t rootId = objectId(root);
        put(RecordType::SerializedStreamHeader);
        put32(rootId);
        put32(-1);  // header id
        put32(1);   // major version
        put32(0);   // minor version
        while (!error_ && !queue_.empty()) {
            // Copied, not referenced: pop_front destroys the front element, and the record written
            // next may append to the queue.
            Pending p = queue_.front();
            queue_.pop_front();
            if (p.object)
                classRecord(*p.object, p.id);
            else
                arrayRecord(*p.array, p.id);
        }
        // A failed run hands back only the message, so a half-written stream does not reach the
        // caller.
        if (error_) return Error{*error_};
        out_.push_back(static_cast<uint8_t>(RecordType::MessageEnd));
        return std::move(out_);
    }

  private:
    // Exactly one of the two pointers is set, because both are filled from a value already known
    // to be an object or an array. The pointers do not own anything; the graph under the root must
    // outlive the run.
    struct Pending {
        const ClassObject* object;
        const ArrayObject* array;
        int32_t id;
    };

    // Little-endian, lowest byte first: 300 becomes 2C 01 00 00, and -1 passed through the signed
    // overload becomes FF FF FF FF.
    static void put32(std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void put(RecordType t) { out_.push_back(static_cast<uint8_t>(t)); }
    void put8(uint8_t v) { out_.push_back(v); }
    void put32(int32_t v) { put32(out_, static_cast<uint32_t>(v)); }
    void put64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The byte length goes first, seven bits per byte, low bits first, with the high bit meaning
    // that more follows. A length of 300 is written as AC 02: 300 & 0x7F is 0x2C, plus the flag,
    // then 300 >> 7 is 2. An empty string is the single byte 0.
    void putString(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            out_.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Keeps the first message only, so a later failure cannot hide the cause.
    bool fail(std::string message) {
        if (!error_) error_ = std::move(message);
        return false;
    }

    int32_t nextId() { return next_++; }

    // The id of an object or array, queueing it for writing when it is new.
    int32_t objectId(const Value& v) {
        const void* key = v.object() ? static_cast<const void*>(v.object()) : v.array();
        // The id is drawn before the lookup, so a repeated object also uses one up. If the root
        // took 1, its library 2 and a new string 3, then meeting that string again draws 4 but
        // refers to 3, and the next new object gets 5. Drawing only for new entries would change
        // the later ids.
        int32_t candidate = nextId();
        auto [it, fresh] = objectIds_.emplace(key, candidate);
        if (fresh) queue_.push_back({v.object(), v.array(), candidate});
        return it->second;
    }

    // Unlike the other lookups, a known library draws no id. A new one is written to the output on
    // the spot, so this must not be called in the middle of another record.
    int32_t libraryId(const std::string& library) {
        auto it = libraryIds_.find(library);
        if (it != libraryIds_.end()) return it->second;
        int32_t id = nextId();
        libraryIds_.emplace(library, id);
        put(RecordType::BinaryLibrary);
        put32(id);
        putString(library);
        return id;
    }

    // Libraries a record needs are written before it.
    void librariesOf(const TypeInfo& t) {
        if (t.kind == BinaryType::Class) libraryId(t.library);
    }

    // All kind bytes come first and then all the details, so the two loops cannot be merged. Kinds
    // without a detail add nothing in the second pass.
    void typeKinds(const std::vector<const TypeInfo*>& types) {
        for (const TypeInfo* t : types) put8(static_cast<uint8_t>(t->kind));
        for (const TypeInfo* t : types) typeDetail(*t);
    }

    void typeDetail(const TypeInfo& t) {
        switch (t.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                put8(static_cast<uint8_t>(t.primitive));
                break;
            case BinaryType::SystemClass:
                putString(t.className);
                break;
            case BinaryType::Class:
                putString(t.className);
                // at() throws for an unknown library, so librariesOf must have seen this type
                // before the record was begun.
                put32(libraryIds_.at(t.library));
                break;
            default:
                break;
        }
    }

    // What is wrong with a declared type itself, as the end of a sentence; empty when nothing.
    static std::string_view typeProblem(const TypeInfo& t) {
        bool primitiveKind =
            t.kind == BinaryType::Primitive || t.kind == BinaryType::PrimitiveArray;
        if (primitiveKind && !detail::isPrimitive(static_cast<uint8_t>(t.primitive)))
            return " is declared with no primitive type";
        if (t.kind == BinaryType::Class && t.library.empty())
            return " is declared a class of no library (use SystemClass)";
        if ((t.kind == BinaryType::Class || t.kind == BinaryType::SystemClass) &&
            t.className.empty())
            return " is declared a class with no name";
        return {};
    }

    // Whether `v` may stand in a slot declared `t`.
    static bool fits(const TypeInfo& t, const Value& v) {
        // A primitive slot needs the exact type; no widening takes place, so a 32-bit integer does
        // not fit a 64-bit slot.
        if (t.kind == BinaryType::Primitive) return v.primitiveType() == t.primitive;
        if (v.isNull() || t.kind == BinaryType::Object) return true;
        // Object slots have already been accepted, and they are the only non-primitive ones that
        // may hold a bare primitive.
        if (v.primitiveType() != PrimitiveType::None) return false;
        Shape shape = v.string() ? Shape::String : v.object() ? Shape::Object : Shape::Array;
        return detail::accepts(t, shape, v.array() ? &v.array()->elementType : nullptr);
    }

    static std::string misfit(const TypeInfo& t, const Value& v) {
        return " is declared " + detail::describeType(t) + " but holds " + v.describe();
    }

    // The first object written with a given member list, and the id later objects name to reuse
    // it. The pointer is borrowed from the caller's graph.
    struct Layout {
        const ClassObject* first;
        int32_t id;
    };

    // Order counts as well as names and types, because the values that follow carry no names and
    // are matched to members by position.
    static bool sameLayout(const ClassObject& a, const ClassObject& b) {
        if (a.members.size() != b.members.size()) return false;
        for (size_t i = 0; i < a.members.size(); ++i)
            if (a.members[i].name != b.members[i].name || !(a.members[i].type == b.members[i].type))
                return false;
        return true;
    }

    void classRecord(const ClassObject& obj, int32_t id) {
        if (obj.className.empty()) {
            fail("an object has no class name");
            return;
        }
        // Every member is checked before the record starts, since slot and primitive write what
        // they are given without testing it against the declared type.
        for (const Member& m : obj.members) {
            std::string_view problem = typeProblem(m.type);
            if (!problem.empty() || !fits(m.type, m.value)) {
                fail(obj.className + "." + m.name +
                     (problem.empty() ? misfit(m.type, m.value) : std::string(problem)));
                return;
            }
        }

        // The line break keeps the two names apart, so that class "ab" in library "c" and class
        // "a" in library "bc" get different keys. A class may have several layouts, as two objects
        // of it can differ in their members.
        std::vector<Layout>& layouts = layouts_[obj.className + '\n' + obj.library];
        const Layout* reuse = nullptr;
        for (const Layout& l : layouts)
            if (sameLayout(*l.first, obj)) reuse = &l;
        if (reuse) {
            // Only the two ids precede the values here. The libraries of the member types need no
            // check, because the record being reused already caused them to be written.
            put(RecordType::ClassWithId);
            put32(id);
            put32(reuse->id);
        } else {
            // Libraries come before the record's first byte because a new one writes a whole
            // record of its own. The object's own library takes its id ahead of those its members
            // need.
            int32_t lib = obj.library.empty() ? 0 : libraryId(obj.library);
            for (const Member& m : obj.members) librariesOf(m.type);
            put(obj.library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                    : RecordType::ClassWithMembersAndTypes);
            put32(id);
            putString(obj.className);
            put32(static_cast<int32_t>(obj.members.size()));
            for (const Member& m : obj.members) putString(m.name);
            std::vector<const TypeInfo*> types;
            for (const Member& m : obj.members) types.push_back(&m.type);
            typeKinds(types);
            if (!obj.library.empty()) put32(lib);
            // Stored only when no earlier layout matched, so at most one entry can match a later
            // object.
            layouts.push_back({&obj, id});
        }
        for (const Member& m : obj.members) slot(m.type, m.value);
    }

    void arrayRecord(const ArrayObject& arr, int32_t id) {
        const TypeInfo& e = arr.elementType;
        std::string_view problem = typeProblem(e);
        if (!problem.empty()) {
            fail("an array's element type" + std::string(problem));
            return;
        }
        for (size_t i = 0; i < arr.items.size(); ++i) {
            if (!fits(e, arr.items[i])) {
                fail("an array of " + detail::describeType(e) + ", item " + std::to_string(i) +
                     misfit(e, arr.items[i]));
                return;
            }
        }
        auto length = static_cast<int32_t>(arr.items.size());
        switch (e.kind) {
            case BinaryType::Primitive:
                put(RecordType::ArraySinglePrimitive);
                put32(id);
                put32(length);
                put8(static_cast<uint8_t>(e.primitive));
                // Primitive items are packed back to back with no record byte in front of each,
                // which is why this case returns before the null-run loop.
                for (const Value& v : arr.items) primitive(v);
                return;
            case BinaryType::String:
            case BinaryType::Object:
                put(e.kind == BinaryType::String ? RecordType::ArraySingleString
                                                 : RecordType::ArraySingleObject);
                put32(id);
                put32(length);
                break;
            default: {
                // Must precede the BinaryArray byte, as it may write a library record.
                librariesOf(e);
                // An array whose elements are themselves arrays is marked jagged; an array of a
                // class is single.
                bool jagged = e.kind == BinaryType::ObjectArray ||
                              e.kind == BinaryType::StringArray ||
                              e.kind == BinaryType::PrimitiveArray;
                put(RecordType::BinaryArray);
                put32(id);
                put8(static_cast<uint8_t>(jagged ? detail::ArrayLayout::Jagged
                                                 : detail::ArrayLayout::Single));
                // The rank: one dimension, so a single length follows.
                put32(1);
                put32(length);
                typeKinds({&e});
                break;
            }
        }
        // Consecutive nulls are folded into one record. One null takes the plain record, 2 to 255
        // fit the one-byte count, and from 256 on a four-byte count is used. The items null, null,
        // "a" thus become a run of 2 followed by a string.
        for (size_t i = 0; i < arr.items.size();) {
            size_t run = 0;
            while (i + run < arr.items.size() && arr.items[i + run].isNull()) ++run;
            if (run == 0) {
                slot(e, arr.items[i++]);
                continue;
            }
            if (run == 1) {
                put(RecordType::ObjectNull);
            } else if (run < 256) {
                put(RecordType::ObjectNullMultiple256);
                put8(static_cast<uint8_t>(run));
            } else {
                put(RecordType::ObjectNullMultiple);
                put32(static_cast<int32_t>(run));
            }
            i += run;
        }
    }

    void slot(const TypeInfo& declared, const Value& v) {
        // The type was already given with the class, so the value goes out bare, without a record
        // byte.
        if (declared.kind == BinaryType::Primitive) {
            primitive(v);
        } else if (v.isNull()) {
            put(RecordType::ObjectNull);
        } else if (const std::string* s = v.string()) {
            // The first use carries the text and later uses only refer to its id. Equality is by
            // content, so two separate strings with the same text share one record.
            int32_t candidate = nextId();
            auto [it, fresh] = stringIds_.emplace(*s, candidate);
            if (fresh) {
                put(RecordType::BinaryObjectString);
                put32(candidate);
                putString(*s);
            } else {
                put(RecordType::MemberReference);
                put32(it->second);
            }
        } else if (v.primitiveType() != PrimitiveType::None) {
            // The slot's declared type does not tell which primitive this is, so the type byte
            // travels with the value.
            put(RecordType::MemberPrimitiveTyped);
            put8(static_cast<uint8_t>(v.primitiveType()));
            primitive(v);
        } else {
            // Only the reference is written here, even the first time; objectId queues a new
            // target and its record follows later.
            put(RecordType::MemberReference);
            put32(objectId(v));
        }
    }

    void primitive(const Value& v) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // bool and char16_t are tested ahead of the integral branch because both count as
                // integral types: make_unsigned does not accept bool, and a character would go out
                // as two raw bytes instead of UTF-8.
                if constexpr (std::is_same_v<T, bool>) {
                    put8(x ? 1 : 0);
                } else if constexpr (std::is_same_v<T, char16_t>) {
                    putChar(x);
                } else if constexpr (std::is_integral_v<T>) {
                    using U = std::make_unsigned_t<T>;
                    // Shifting the unsigned form gives the two's complement bytes: a 16-bit -2 is
                    // written as FE FF.
                    auto u = static_cast<U>(x);
                    for (size_t i = 0; i < sizeof(T); ++i)
                        out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
                } else if constexpr (std::is_same_v<T, float>) {
                    put32(std::bit_cast<int32_t>(x));
                } else if constexpr (std::is_same_v<T, double>) {
                    put64(std::bit_cast<uint64_t>(x));
                } else if constexpr (std::is_same_v<T, Decimal>) {
                    // Written as length-prefixed text, not as a binary number.
                    putString(x.text);
                } else if constexpr (std::is_same_v<T, TimeSpan>) {
                    put64(static_cast<uint64_t>(x.ticks));
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    put64(x.raw);
                }
            },
            v.storage());
    }

    // One UTF-16 unit as UTF-8; a lone surrogate becomes U+FFFD, as .NET's encoder makes it.
    void putChar(char16_t c) {
        // A single unit cannot hold a surrogate pair, so any surrogate here stands alone. Worked
        // cases: U+00E9 gives C3 A9, U+20AC gives E2 82 AC, and the replacement gives EF BF BD.
        uint32_t cp = (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
        if (cp < 0x80) {
            put8(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            put8(static_cast<uint8_t>(0xC0 | (cp >> 6)));
            put8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            put8(static_cast<uint8_t>(0xE0 | (cp >> 12)));
            put8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            put8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        }
    }

    std::vector<uint8_t> out_;
    int32_t next_ = 1;
    // Keyed by address, so two equal but separate objects are written twice, while one object
    // reached by two paths is written once.
    std::unordered_map<const void*, int32_t> objectIds_;
    std::unordered_map<std::string, int32_t> stringIds_;
    std::unordered_map<std::string, int32_t> libraryIds_;
    std::unordered_map<std::string, std::vector<Layout>> layouts_;
    std::deque<Pending> queue_;
    std::optional<std::string> error_;
};

}  // namespace

// A fresh Writer per call keeps ids and seen objects from carrying over between streams.
Result<std::vector<uint8_t>> write(const Value& root) {
    return Writer().run(root);
}

}  // namespace engine::nrbf
