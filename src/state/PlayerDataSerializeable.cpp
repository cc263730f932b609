#include "state/PlayerDataSerializeable.h"

#include <charconv>
#include <cstdlib>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace {
/// The float as the double with the same shortest decimal form, so 0.1f prints as 0.1.
double shortest(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : f;
}

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

/// A record as an object of its members in table order, a list as an array.
template <class T>
nlohmann::ordered_json jsonOf(const T& value) {
    if constexpr (memberwise::Record<T>) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        T::members(value, [&object](std::string_view name, const auto& member) {
            object[std::string(name)] = jsonOf(member);
        });
        return object;
    } else if constexpr (IsList<T>::value) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& item : value) array.push_back(jsonOf(item));
        return array;
    } else if constexpr (std::is_same_v<T, float>) {
        return shortest(value);
    } else {
        return value;
    }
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
