#pragma once
// One member of a reply looked up by key, and read as an integer, for the replies the kit reads member by member
// instead of as a record: a value that is no object has no members, and looking never throws. The reply is read
// as its value tree holds it (LocatedTreeNode): of repeated keys, the last holds the value.
//
// An integer is a JSON number without fraction or exponent (5.0 and 1e3 are none) whose value fits the width
// asked for.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/json/describe.hpp"
#include "core/json/source_node.hpp"

namespace velmo::json {

/// Member `key` of `value` when `value` is an object that has it (a member whose value is null counts as
/// present); nothing when the key is absent or `value` is no object.
inline std::optional<LocatedTreeNode> find_member(const LocatedTreeNode& value, std::string_view key) {
    return value.find(key);
}

/// The number of `value` when it is a non-negative integer; nothing for an absent member and any other value.
inline std::optional<std::uint64_t> unsigned_integer(const std::optional<LocatedTreeNode>& value) {
    if (!value || value->kind() != ValueKind::Unsigned) return std::nullopt;
    return value->unsigned_number();
}

/// The number of `value` when it is an integer within signed 64 bits, negative ones included; nothing for an
/// absent member and any other value.
inline std::optional<std::int64_t> signed_integer(const std::optional<LocatedTreeNode>& value) {
    if (!value) return std::nullopt;
    switch (value->kind()) {
        case ValueKind::Negative: return value->negative_number();
        case ValueKind::Unsigned: {
            const std::uint64_t number = value->unsigned_number();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(number);
        }
        default: return std::nullopt;
    }
}

}  // namespace velmo::json
