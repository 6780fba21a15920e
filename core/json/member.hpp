#pragma once
// One member of a value tree looked up by key, and read as an integer, for the replies the kit reads member by
// member instead of as a record: a value that is no object has no members, and looking never throws.
//
// An integer is a JSON number without fraction or exponent (5.0 and 1e3 are none) whose value fits the width
// asked for.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"

namespace velmo::json {

/// Member `key` of `value` when `value` is an object that has it (a member whose value is null counts as
/// present); nullptr when the key is absent or `value` is no object.
inline const nlohmann::ordered_json* find_member(const nlohmann::ordered_json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

/// The number of `value` when it is a non-negative integer; nothing for nullptr (an absent member) and any other
/// value.
inline std::optional<std::uint64_t> unsigned_integer(const nlohmann::ordered_json* value) {
    if (value == nullptr || kind_of(*value) != ValueKind::Unsigned) return std::nullopt;
    return value->get<std::uint64_t>();
}

/// The number of `value` when it is an integer within signed 64 bits, negative ones included; nothing for nullptr
/// and any other value.
inline std::optional<std::int64_t> signed_integer(const nlohmann::ordered_json* value) {
    if (value == nullptr) return std::nullopt;
    switch (kind_of(*value)) {
        case ValueKind::Negative: return value->get<std::int64_t>();
        case ValueKind::Unsigned: {
            const auto number = value->get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(number);
        }
        default: return std::nullopt;
    }
}

}  // namespace velmo::json
