/*
 * Classifies values of an nlohmann tree into the kit's number model and turns each kind into the
 * text a reading error shows for a value that did not fit. describe() dispatches through kind_of
 * to one describe_* helper per kind, and each helper fills a template from messages.hpp. Floats go
 * through format_float, which lays out the shortest round-trip digits in positional form.
 */
#include "core/json/describe.hpp"

#include <charconv>
#include <cmath>

#include "core/json/messages.hpp"
#include "core/text/debug_quoted.hpp"
#include "core/text/fill.hpp"

namespace velmo::json {

namespace {

// Longest shortest-form double in scientific form ("-2.2250738585072014e-308"); 32 leaves room.
constexpr std::size_t FLOAT_BUFFER_BYTES = 32;

}  // namespace

ValueKind kind_of(const nlohmann::ordered_json& value) noexcept {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::null: return ValueKind::Null;
        case Type::boolean: return ValueKind::Boolean;
        case Type::number_unsigned: return ValueKind::Unsigned;
        case Type::number_integer:
            // A signed integer of 0 or more is reported as Unsigned, so a hand-built tree
            // classifies the same as a parsed one.
            return value.get_ref<const nlohmann::ordered_json::number_integer_t&>() < 0 ? ValueKind::Negative
                                                                                       : ValueKind::Unsigned;
        case Type::number_float: return ValueKind::Float;
        case Type::string: return ValueKind::String;
        case Type::array: return ValueKind::Array;
        case Type::object: return ValueKind::Object;
        case Type::binary:
        case Type::discarded: break;
    }
    // Binary and discarded values never come from JSON text; they read as null would.
    return ValueKind::Null;
}

std::string format_float(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The shortest round-trip digits come from the scientific form "d.ddde±x"; they are laid out again in plain
    // positional form, padded with zeros, so no exponent ever appears: 1e16 is "10000000000000000.0".
    char buffer[FLOAT_BUFFER_BYTES];
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string out;
    std::size_t i = 0;
    // The sign is copied first, so that digits collects only the mantissa's figures.
    if (scientific[0] == '-') {
        out += '-';
        i = 1;
    }
    const std::size_t e = scientific.find('e');
    std::string digits;
    // The point is dropped from the mantissa: "1.5e-07" gives digits "15" and exponent -7.
    for (std::size_t k = i; k < e; ++k) {
        if (scientific[k] != '.') {
            digits += scientific[k];
        }
    }
    int exponent = 0;
    // A '+' is skipped because from_chars does not accept a leading plus sign.
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point
    // 1.5e-07 gives point -6, so the result is "0." with six zeros and then "15", i.e.
    // "0.00000015".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= length) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

std::string describe_boolean(bool value) { return text::fill(messages::DESCRIBE_BOOLEAN, {value ? "true" : "false"}); }

std::string describe_unsigned(std::uint64_t value) {
    return text::fill(messages::DESCRIBE_INTEGER, {std::to_string(value)});
}

// Negatives share the integer template, so -1 reads "integer `-1`", just like unsigned values.
std::string describe_negative(std::int64_t value) { return text::fill(messages::DESCRIBE_INTEGER, {std::to_string(value)}); }

std::string describe_float(double value) { return text::fill(messages::DESCRIBE_FLOAT, {format_float(value)}); }

// The template adds no backticks, because debug_quoted already supplies the quotes.
std::string describe_string(std::string_view text) { return text::fill(messages::DESCRIBE_STRING, {text::debug_quoted(text)}); }

std::string describe(const nlohmann::ordered_json& value) {
    switch (kind_of(value)) {
        case ValueKind::Null: return std::string(messages::DESCRIBE_NULL);
        case ValueKind::Boolean: return describe_boolean(value.get<bool>());
        // get<std::uint64_t> also reads a signed-stored value here, since kind_of gives Unsigned
        // only when that value is 0 or more.
        case ValueKind::Unsigned: return describe_unsigned(value.get<std::uint64_t>());
        case ValueKind::Negative: return describe_negative(value.get<std::int64_t>());
        case ValueKind::Float: return describe_float(value.get<double>());
        case ValueKind::String: return describe_string(value.get_ref<const std::string&>());
        case ValueKind::Array: return std::string(messages::DESCRIBE_SEQUENCE);
        case ValueKind::Object: return std::string(messages::DESCRIBE_MAP);
    }
    // The switch covers all eight enumerators, so this line is reached only by a value outside
    // them.
    return std::string(messages::DESCRIBE_NULL);
}

}  // namespace velmo::json
