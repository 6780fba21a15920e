#pragma once
// The one generic writer: the same member declarations as the reader, keys in declaration order. Unset
// optional members are written as null, or left out when the record sets kUnset to UnsetMembers::Omit.
// It needs only the declarations (record.hpp): a record that is never read does not pull in the reader.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

namespace velmo::json {

template <class T>
nlohmann::ordered_json to_json_value(const T& value);

namespace detail {

// Whether `member` is written at all: an unset optional member of an omitting record is left out.
template <Record R, class Member>
bool is_written(const Member& member) {
    if constexpr (is_optional_v<Member>) {
        return member.has_value() || unset_members<R>() == UnsetMembers::WriteNull;
    } else {
        return true;
    }
}

template <Record R>
nlohmann::ordered_json write_record(const R& record) {
    auto object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    // Room for exactly the keys that will be written, so the object never grows while it is filled.
    std::apply(
        [&](const auto&... f) {
            members.reserve((std::size_t{0} + ... + (is_written<R>(record.*(f.member)) ? 1 : 0)));
        },
        R::fields());
    std::apply(
        [&](const auto&... f) {
            auto write_one = [&](const auto& one) {
                const auto& member = record.*(one.member);
                if (is_written<R>(member)) object[std::string(one.key)] = to_json_value(member);
            };
            (write_one(f), ...);
        },
        R::fields());
    return object;
}

template <class Sequence>
nlohmann::ordered_json write_sequence(const Sequence& sequence) {
    auto array = nlohmann::ordered_json::array();
    array.get_ref<nlohmann::ordered_json::array_t&>().reserve(sequence.size());
    for (const auto& element : sequence) array.push_back(to_json_value(element));
    return array;
}

// Keys are unique and sorted in a std::map, so each is appended without the object's linear key search.
template <class Map>
nlohmann::ordered_json write_map(const Map& map) {
    auto object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(map.size());
    for (const auto& [key, value] : map) {
        if constexpr (is_number_map<Map>::value) {
            members.emplace_back(std::to_string(key), to_json_value(value));
        } else {
            members.emplace_back(key, to_json_value(value));
        }
    }
    return object;
}

}  // namespace detail

/// Writes any kind the reader reads (see reader.hpp); unsigned integers stay unsigned, signed ones signed, and
/// the keys of a number-keyed map are written as their decimal texts.
template <class T>
nlohmann::ordered_json to_json_value(const T& value) {
    using nlohmann::ordered_json;
    if constexpr (HasCodec<T>) {
        return Codec<T>::write(value);
    } else if constexpr (std::is_same_v<T, ordered_json>) {
        return value;
    } else if constexpr (is_optional_v<T>) {
        return value.has_value() ? to_json_value(*value) : ordered_json();
    } else if constexpr (std::is_same_v<T, bool>) {
        return ordered_json(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return ordered_json(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return ordered_json(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, U128>) {
        return ordered_json(value.value);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return ordered_json(value);
    } else if constexpr (TextEnum<T>) {
        return ordered_json(std::string(json_enum_texts(value)[static_cast<std::size_t>(value)]));
    } else if constexpr (detail::is_vector<T>::value || detail::is_std_array<T>::value) {
        return detail::write_sequence(value);
    } else if constexpr (detail::is_pair<T>::value) {
        return ordered_json::array({to_json_value(value.first), to_json_value(value.second)});
    } else if constexpr (detail::is_text_map<T>::value || detail::is_number_map<T>::value) {
        return detail::write_map(value);
    } else if constexpr (Record<T>) {
        return detail::write_record(value);
    } else {
        static_assert(detail::always_false<T>, "no JSON writing rule for this type");
    }
}

}  // namespace velmo::json
