// A record's save-file form, derived from its member table: the encoder that builds the
// binary-formatter object graph of a record and the decoder that reads one back. Shared by the
// game's two save files (the progress record, the promotion list).
//
// Each record class that appears in a file names its class once, beside its codec:
//
//     template <>
//     inline constexpr std::string_view record_codec::kClassName<PlayerCar> = "PlayerCar";
//
// Members may be 32-bit integers, floats, booleans, strings, records, and lists of these
// (written as .NET List<T> objects).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/result.h"
#include "platform/nrbf/member_reader.h"
#include "platform/nrbf/nrbf.h"
#include "state/PlayerDataSerializeable.h"

namespace record_codec {

/// The class name a record is written under; every record in a file needs one.
template <class T>
inline constexpr std::string_view kClassName = {};

/// The wire type of each plain member type; None for the others.
template <class T>
inline constexpr engine::nrbf::PrimitiveType kPrimitive = engine::nrbf::PrimitiveType::None;
template <>
inline constexpr engine::nrbf::PrimitiveType kPrimitive<int32_t> =
    engine::nrbf::PrimitiveType::Int32;
template <>
inline constexpr engine::nrbf::PrimitiveType kPrimitive<float> =
    engine::nrbf::PrimitiveType::Single;
template <>
inline constexpr engine::nrbf::PrimitiveType kPrimitive<bool> =
    engine::nrbf::PrimitiveType::Boolean;

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
constexpr void checkRecord() {
    static_assert(!kClassName<T>.empty(), "a record in a save file needs its class name");
}

/// What a .NET List<T> filled by n Add calls holds: capacity 4, then doubling; one change each.
inline engine::nrbf::ClassRef grownList(const engine::nrbf::TypeInfo& element,
                                        std::vector<engine::nrbf::Value> items) {
    size_t n = items.size();
    size_t capacity = n == 0 ? 0 : 4;
    while (capacity < n) capacity *= 2;
    return engine::nrbf::makeList(element, std::move(items), capacity, static_cast<int32_t>(n));
}

/// Builds the object graph of records, their classes named in one library.
class Encoder {
  public:
    explicit Encoder(std::string_view library) : library_(library) {}

    template <class T>
    engine::nrbf::Value value(const T& v) const {
        namespace nrbf = engine::nrbf;
        if constexpr (memberwise::Record<T>) {
            checkRecord<T>();
            nrbf::ClassRef object = nrbf::makeObject(std::string(kClassName<T>), library_);
            T::members(v, [&](std::string_view name, const auto& member) {
                object->add(std::string(name), value(member));
            });
            return object;
        } else if constexpr (IsList<T>::value) {
            std::vector<nrbf::Value> items;
            items.reserve(v.size());
            for (const auto& item : v) items.push_back(value(item));
            return grownList(elementType<typename IsList<T>::Element>(), std::move(items));
        } else if constexpr (std::is_same_v<T, std::string>) {
            return nrbf::Value(v);
        } else {
            static_assert(kPrimitive<T> != nrbf::PrimitiveType::None,
                          "a member type the save files have no encoding for");
            return nrbf::Value(v);
        }
    }

  private:
    template <class T>
    engine::nrbf::TypeInfo elementType() const {
        if constexpr (memberwise::Record<T>)
            return engine::nrbf::TypeInfo::ofClass(std::string(kClassName<T>), library_);
        else
            return engine::nrbf::TypeInfo::of(kPrimitive<T>);
    }

    std::string library_;
};

template <memberwise::Record T>
T readRecord(engine::nrbf::MemberReader& reader);

template <class T>
void readMember(engine::nrbf::MemberReader& reader, std::string_view name, T& member) {
    if constexpr (std::is_same_v<T, int32_t>) {
        member = reader.int32(name);
    } else if constexpr (std::is_same_v<T, float>) {
        member = reader.single(name);
    } else if constexpr (std::is_same_v<T, bool>) {
        member = reader.boolean(name);
    } else if constexpr (std::is_same_v<T, std::string>) {
        member = reader.string(name);  // a null string reads as empty
    } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
        member = reader.int32List(name);
    } else if constexpr (IsList<T>::value && memberwise::Record<typename IsList<T>::Element>) {
        using Element = typename IsList<T>::Element;
        member.clear();
        for (engine::nrbf::MemberReader item : reader.objectList(name, kClassName<Element>))
            member.push_back(readRecord<Element>(item));
    } else {
        static_assert(sizeof(T) == 0, "a member type the save files have no decoding for");
    }
}

/// Reads every member of the table from `reader`; the reader keeps the first error.
template <memberwise::Record T>
T readRecord(engine::nrbf::MemberReader& reader) {
    checkRecord<T>();
    T record{};
    T::members(record, [&reader](std::string_view name, auto& member) {
        readMember(reader, name, member);
    });
    return record;
}

/// A whole stream's root record, or the reason it is not one.
template <memberwise::Record T>
engine::Result<T> decode(std::span<const uint8_t> bytes) {
    auto root = engine::nrbf::read(bytes);
    if (!root) return engine::Error{root.error()};
    engine::nrbf::MemberReader reader(*root, kClassName<T>);
    T record = readRecord<T>(reader);
    if (!reader.ok()) return engine::Error{reader.error()};
    return record;
}

/// The stream of `record` as the root object, its classes named in `library`.
template <memberwise::Record T>
std::vector<uint8_t> encode(const T& record, std::string_view library) {
    auto bytes = engine::nrbf::write(Encoder(library).value(record));
    // Every member is built from its own C++ type above, so the writer cannot refuse it.
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

}  // namespace record_codec
