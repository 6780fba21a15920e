/*
 * Holds every fixed text that JSON reading puts into its errors: the templates that name what
 * failed, the phrases that say what was expected, the descriptions of the value that was found,
 * and the syntax errors of the strict reader. Each "{}" is a slot that is filled in order. A
 * reading error combines a template with an expected phrase and, for the type and value templates,
 * a description from describe.cpp.
 */
#pragma once
// The fixed texts of JSON reading: the reading-error templates, the expected texts of the value kinds, the
// descriptions of unexpected values, and the strict text reader's syntax errors.
#include <string_view>

namespace velmo::json::messages {

// Reading errors; the placeholders are filled in by ReadError's factories.
inline constexpr std::string_view INVALID_TYPE = "invalid type: {}, expected {}";
// INVALID_TYPE is for a value of the wrong kind; this template is for a value of the right kind
// whose content does not fit.
inline constexpr std::string_view INVALID_VALUE = "invalid value: {}, expected {}";
// Unlike the two templates above, it has no colon: the count follows "length" directly.
inline constexpr std::string_view INVALID_LENGTH = "invalid length {}, expected {}";
inline constexpr std::string_view MISSING_FIELD = "missing field `{}`";
inline constexpr std::string_view DUPLICATE_FIELD = "duplicate field `{}`";
inline constexpr std::string_view UNKNOWN_VARIANT = "unknown variant `{}`, expected {}";
inline constexpr std::string_view UNKNOWN_FIELD = "unknown field `{}`, expected {}";
// It is appended to a message once a line and column are known, so it starts with a space.
inline constexpr std::string_view POSITION_SUFFIX = " at line {} column {}";
// The whole text, for a key of a number-keyed map that is no number text.
inline constexpr std::string_view NUMBER_KEY = "invalid value: expected key to be a number in quotes";

// Expected texts.
inline constexpr std::string_view EXPECT_BOOLEAN = "a boolean";
inline constexpr std::string_view EXPECT_STRING = "a string";
inline constexpr std::string_view EXPECT_SEQUENCE = "a sequence";
inline constexpr std::string_view EXPECT_MAP = "a map";
// These three are bare type names and carry no article, unlike the phrases above.
inline constexpr std::string_view EXPECT_F64 = "f64";
inline constexpr std::string_view EXPECT_USIZE = "usize";
inline constexpr std::string_view EXPECT_U128 = "u128";
inline constexpr std::string_view EXPECT_UNIT = "unit";
inline constexpr std::string_view EXPECT_STRING_OR_MAP = "string or map";
inline constexpr std::string_view EXPECT_SINGLE_KEY_MAP = "map with a single key";
inline constexpr std::string_view EXPECT_FEWER_ELEMENTS = "fewer elements in array";
inline constexpr std::string_view EXPECT_TUPLE_OF_TWO = "a tuple of size 2";
// The trailing space shows that a length is appended after it.
inline constexpr std::string_view EXPECT_ARRAY_OF_LENGTH = "an array of length ";
// The list of accepted names follows it.
inline constexpr std::string_view EXPECT_ONE_OF = "one of ";
// The pieces that carry leading or trailing spaces are joined with a name or a count, and are
// never shown alone.
inline constexpr std::string_view RECORD_PREFIX = "struct ";
inline constexpr std::string_view RECORD_LENGTH_INFIX = " with ";
inline constexpr std::string_view RECORD_ELEMENTS = " elements";
inline constexpr std::string_view RECORD_ELEMENT = " element";

// Descriptions of an unexpected value.
inline constexpr std::string_view DESCRIBE_NULL = "null";
inline constexpr std::string_view DESCRIBE_SEQUENCE = "sequence";
inline constexpr std::string_view DESCRIBE_MAP = "map";
// In the templates that use backticks, the value is written unquoted between them. DESCRIBE_STRING
// gets its quotes from debug_quoted instead.
inline constexpr std::string_view DESCRIBE_BOOLEAN = "boolean `{}`";
// Filled with the decimal value for both signs.
inline constexpr std::string_view DESCRIBE_INTEGER = "integer `{}`";
// Filled with format_float's output, which never has an exponent.
inline constexpr std::string_view DESCRIBE_FLOAT = "floating point `{}`";
inline constexpr std::string_view DESCRIBE_STRING = "string {}";

// Syntax errors of the strict text reader.
inline constexpr std::string_view EOF_VALUE = "EOF while parsing a value";
inline constexpr std::string_view EOF_LIST = "EOF while parsing a list";
inline constexpr std::string_view EOF_OBJECT = "EOF while parsing an object";
inline constexpr std::string_view EOF_STRING = "EOF while parsing a string";
inline constexpr std::string_view EXPECTED_COLON = "expected `:`";
inline constexpr std::string_view EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
inline constexpr std::string_view EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
inline constexpr std::string_view EXPECTED_IDENT = "expected ident";
inline constexpr std::string_view EXPECTED_VALUE = "expected value";
inline constexpr std::string_view KEY_MUST_BE_STRING = "key must be a string";
inline constexpr std::string_view INVALID_ESCAPE = "invalid escape";
inline constexpr std::string_view INVALID_NUMBER = "invalid number";
inline constexpr std::string_view NUMBER_OUT_OF_RANGE = "number out of range";
inline constexpr std::string_view INVALID_UNICODE = "invalid unicode code point";
inline constexpr std::string_view CONTROL_CHARACTER =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view LONE_SURROGATE = "lone leading surrogate in hex escape";
inline constexpr std::string_view TRAILING_COMMA = "trailing comma";
inline constexpr std::string_view TRAILING_CHARACTERS = "trailing characters";
inline constexpr std::string_view RECURSION_LIMIT = "recursion limit exceeded";
// Unlike the others, this one concerns the text's size rather than its syntax.
inline constexpr std::string_view TEXT_TOO_LONG = "text too long";

}  // namespace velmo::json::messages
