/*
 * Checks two functions. describe names a JSON value's kind and, for scalars, its value, with
 * numbers and booleans in backquotes and strings quoted. format_float writes a double in its
 * shortest round-trip digits as plain decimal, with at least one digit after the point.
 */
#include "core/json/describe.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velmo::json {
namespace {

using Json = nlohmann::ordered_json;

TEST(DescribeTest, DescribesEachKindOfValue) {
    struct Case {
        const char* name;
        Json value;
        const char* expected;
    };
    const Case cases[] = {
        {"null", Json(), "null"},
        {"true", Json(true), "boolean `true`"},
        {"false", Json(false), "boolean `false`"},
        {"unsigned", Json(std::uint64_t{7}), "integer `7`"},
        {"max-u64", Json(std::numeric_limits<std::uint64_t>::max()), "integer `18446744073709551615`"},
        {"negative", Json(std::int64_t{-1}), "integer `-1`"},
        {"signed-stored-positive", Json(std::int64_t{5}), "integer `5`"},
        {"float-whole", Json(1.0), "floating point `1.0`"},
        {"float-fraction", Json(1.5), "floating point `1.5`"},
        {"float-beyond-u64", Json(18446744073709551616.0), "floating point `18446744073709552000.0`"},
        {"string", Json("5"), "string \"5\""},
        {"string-escapes", Json("a\"b\\c\n\x01"), "string \"a\\\"b\\\\c\\n\\u{1}\""},
        {"string-delete-and-c1", Json("\x7f\xc2\x85'\xc3\xa9"), "string \"\\u{7f}\\u{85}'\xc3\xa9\""},
        {"array", Json::array({1}), "sequence"},
        {"object", Json::object(), "map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.value), c.expected);
    }
}

TEST(DescribeTest, FloatsInTheirShortestForm) {
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    // No exponent form is ever used. 1.5e-7 becomes 0.00000015 and 1e16 becomes
    // 10000000000000000.0. Negative zero keeps its sign. The smallest subnormal is spelled out in
    // full.
    const Case cases[] = {
        {"zero", 0.0, "0.0"},
        {"negative-zero", -0.0, "-0.0"},
        {"tenth", 0.1, "0.1"},
        {"small", 0.0001, "0.0001"},
        {"smaller", 1.5e-7, "0.00000015"},
        {"large", 1e15, "1000000000000000.0"},
        {"larger", 1e16, "10000000000000000.0"},
        {"shortest-digits-padded", 18446744073709551616.0, "18446744073709552000.0"},
        {"digits-around-the-point", 123.456, "123.456"},
        {"negative", -2.25, "-2.25"},
        {"smallest-subnormal", 5e-324,  // 323 zeros after the point
         "0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact string match, so an extra trailing zero or a missing ".0" fails.
        EXPECT_EQ(format_float(c.value), c.expected);
    }
}

}  // namespace
}  // namespace velmo::json
