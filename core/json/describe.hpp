#pragma once
// How a reading error describes the value that did not fit ("integer `-1`", "floating point `1.0`",
// "string \"5\"", "null", "sequence", "map").
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmo::json {

/// The kinds of the number model: unsigned 64-bit, negative signed 64-bit, float.
enum class ValueKind : std::uint8_t { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

/// The kind of a tree value by its value, not by how it was stored: a signed integer of 0 or more counts
/// as unsigned, whoever built the tree.
ValueKind kind_of(const nlohmann::ordered_json& value) noexcept;

/// The shortest decimal digits that read back as the same double, written without an exponent and always with
/// a decimal point ("1.0", "1.5", "0.00000015", "18446744073709552000.0"); "NaN", "inf" and "-inf" otherwise.
std::string format_float(double value);

std::string describe_boolean(bool value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_negative(std::int64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view text);
/// The description of any tree value.
std::string describe(const nlohmann::ordered_json& value);

}  // namespace velmo::json
