#include "state/PlayerDataSerializeable.h"

#include <type_traits>

#include "platform/core/json.h"

namespace {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

/// A record as an object of its members in table order.
template <class T>
engine::json::Writer jsonOf(const T& record);

/// Adds one member (a record, a list of numbers or records, a number or a flag).
template <class Json, class Key, class M>
void put(Json& out, Key key, const M& value) {
    if constexpr (memberwise::Record<M>) {
        out.add(key, jsonOf(value));
    } else if constexpr (IsList<M>::value) {
        engine::json::Writer list = engine::json::Writer::array();
        for (const auto& item : value) {
            if constexpr (memberwise::Record<std::remove_cvref_t<decltype(item)>>)
                list.push(jsonOf(item));
            else
                list.push(item);
        }
        out.add(key, std::move(list));
    } else {
        out.add(key, value);
    }
}

template <class T>
engine::json::Writer jsonOf(const T& record) {
    engine::json::Writer object = engine::json::Writer::object();
    T::members(record,
               [&object](std::string_view name, const auto& member) { put(object, name, member); });
    return object;
}

template <class T>
T* entry(std::vector<T>& list, int id) {
    if (id < 1 || id > static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(id - 1)];
}
}  // namespace

PlayerCar* PlayerDataSerializeable::car(int id) {
    return entry(CarsList, id);
}
const PlayerCar* PlayerDataSerializeable::car(int id) const {
    return const_cast<PlayerDataSerializeable*>(this)->car(id);
}
PlayerEnvironment* PlayerDataSerializeable::environment(int id) {
    return entry(envioronmentList, id);
}
int32_t PlayerDataSerializeable::starsOf(int level) const {
    if (level < 1 || level > static_cast<int>(StarsList.size())) return 0;
    return StarsList[static_cast<size_t>(level - 1)];
}

std::string toJson(const PlayerDataSerializeable& record) {
    return jsonOf(record).dump();
}
