#include "state/save_file.h"

#include <string>
#include <type_traits>

#include "platform/nrbf/member_reader.h"
#include "platform/nrbf/nrbf.h"

namespace nrbf = engine::nrbf;

namespace {

// Everything here that is not per member: what each record's class is called in the file, how
// each member type is encoded, and how a list is laid out. The members themselves come from
// each record's table.

/// Class names in the file: the records' own names, letter for letter.
template <class T>
constexpr std::string_view kClassName = {};
template <>
constexpr std::string_view kClassName<PlayerDataSerializeable> = "PlayerDataSerializeable";
template <>
constexpr std::string_view kClassName<PlayerCar> = "PlayerCar";
template <>
constexpr std::string_view kClassName<PlayerEnvironment> = "PlayerEnvironment";

/// The wire type of each plain member type; None for the others.
template <class T>
constexpr nrbf::PrimitiveType kPrimitive = nrbf::PrimitiveType::None;
template <>
constexpr nrbf::PrimitiveType kPrimitive<int32_t> = nrbf::PrimitiveType::Int32;
template <>
constexpr nrbf::PrimitiveType kPrimitive<float> = nrbf::PrimitiveType::Single;
template <>
constexpr nrbf::PrimitiveType kPrimitive<bool> = nrbf::PrimitiveType::Boolean;

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
constexpr void checkRecord() {
    static_assert(!kClassName<T>.empty(), "a record in the save file needs its class name above");
}

/// What a .NET List<T> filled by n Add calls holds: capacity 4, then doubling; one change each.
nrbf::ClassRef grownList(const nrbf::TypeInfo& element, std::vector<nrbf::Value> items) {
    size_t n = items.size();
    size_t capacity = n == 0 ? 0 : 4;
    while (capacity < n) capacity *= 2;
    return nrbf::makeList(element, std::move(items), capacity, static_cast<int32_t>(n));
}

class Encoder {
  public:
    explicit Encoder(std::string_view library) : library_(library) {}

    template <class T>
    nrbf::Value value(const T& v) const {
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
        } else {
            static_assert(kPrimitive<T> != nrbf::PrimitiveType::None,
                          "a member type the save file has no encoding for");
            return nrbf::Value(v);
        }
    }

  private:
    template <class T>
    nrbf::TypeInfo elementType() const {
        if constexpr (memberwise::Record<T>)
            return nrbf::TypeInfo::ofClass(std::string(kClassName<T>), library_);
        else
            return nrbf::TypeInfo::of(kPrimitive<T>);
    }

    std::string library_;
};

template <memberwise::Record T>
T readRecord(nrbf::MemberReader& reader);

template <class T>
void readMember(nrbf::MemberReader& reader, std::string_view name, T& member) {
    if constexpr (std::is_same_v<T, int32_t>) {
        member = reader.int32(name);
    } else if constexpr (std::is_same_v<T, float>) {
        member = reader.single(name);
    } else if constexpr (std::is_same_v<T, bool>) {
        member = reader.boolean(name);
    } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
        member = reader.int32List(name);
    } else if constexpr (IsList<T>::value && memberwise::Record<typename IsList<T>::Element>) {
        using Element = typename IsList<T>::Element;
        member.clear();
        for (nrbf::MemberReader item : reader.objectList(name, kClassName<Element>))
            member.push_back(readRecord<Element>(item));
    } else {
        static_assert(sizeof(T) == 0, "a member type the save file has no decoding for");
    }
}

template <memberwise::Record T>
T readRecord(nrbf::MemberReader& reader) {
    checkRecord<T>();
    T record{};
    T::members(record, [&reader](std::string_view name, auto& member) {
        readMember(reader, name, member);
    });
    return record;
}

}  // namespace

nrbf::Value saveGraph(const PlayerDataSerializeable& record, std::string_view library) {
    return Encoder(library).value(record);
}

std::vector<uint8_t> encodeSave(const PlayerDataSerializeable& record) {
    auto bytes = nrbf::write(saveGraph(record));
    // Every member is built from its own C++ type above, so the writer cannot refuse it.
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

engine::Result<PlayerDataSerializeable> decodeSave(std::span<const uint8_t> bytes) {
    auto root = nrbf::read(bytes);
    if (!root) return engine::Error{root.error()};
    nrbf::MemberReader reader(*root, kClassName<PlayerDataSerializeable>);
    PlayerDataSerializeable record = readRecord<PlayerDataSerializeable>(reader);
    if (!reader.ok()) return engine::Error{reader.error()};
    return record;
}
