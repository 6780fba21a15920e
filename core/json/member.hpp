#pragma once
// One member of a value tree looked up by key, for the replies the kit reads member by member instead of as a
// record: a value that is no object has no members, and looking never throws.
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmo::json {

/// Member `key` of `value` when `value` is an object that has it (a member whose value is null counts as
/// present); nullptr when the key is absent or `value` is no object.
inline const nlohmann::ordered_json* find_member(const nlohmann::ordered_json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace velmo::json
