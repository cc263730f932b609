// A record as JSON, derived from its member table: members under their field names, lists as
// arrays of values or of objects with their own field names.
#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/json.h"
#include "state/PlayerDataSerializeable.h"

namespace record_json {

namespace detail {
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
}  // namespace detail

template <class T>
engine::json::Writer jsonOf(const T& record);

/// Adds one member (a record, a list of values or records, a number, a text or a flag).
template <class Json, class Key, class M>
void put(Json& out, Key key, const M& value) {
    if constexpr (memberwise::Record<M>) {
        out.add(key, jsonOf(value));
    } else if constexpr (detail::IsList<M>::value) {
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

/// A record as an object of its members in table order.
template <class T>
engine::json::Writer jsonOf(const T& record) {
    engine::json::Writer object = engine::json::Writer::object();
    T::members(record,
               [&object](std::string_view name, const auto& member) { put(object, name, member); });
    return object;
}

}  // namespace record_json
