// Members of a reply read one by one: the lookup, and the integers read from what it finds, with the reply's
// text parsed as the client parses it.
#include "core/json/member.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/strict_parser.hpp"

namespace velmo::json {
namespace {

using Json = nlohmann::ordered_json;
using I64 = std::numeric_limits<std::int64_t>;

TEST(MemberTest, FindsAKeyOfAnObjectOnly) {
    const Json object = parse_strict(R"({"a": null, "b": 2})");
    ASSERT_NE(find_member(object, "a"), nullptr);
    EXPECT_TRUE(find_member(object, "a")->is_null());  // a null member is present
    EXPECT_EQ(*find_member(object, "b"), 2);
    EXPECT_EQ(find_member(object, "c"), nullptr);
    EXPECT_EQ(find_member(parse_strict(R"([{"a": 1}])"), "a"), nullptr);
    EXPECT_EQ(find_member(parse_strict(R"("a")"), "a"), nullptr);
}

TEST(MemberTest, IntegersWithinTheirWidth) {
    struct Case {
        const char* name;
        std::string_view member;  // the text of member "n", or empty for no member
        std::optional<std::uint64_t> as_unsigned;
        std::optional<std::int64_t> as_signed;
    };
    const Case cases[] = {
        {"absent", "", std::nullopt, std::nullopt},
        {"zero", "0", 0, 0},
        {"largest-i64", "9223372036854775807", 9223372036854775807u, I64::max()},
        {"above-i64", "9223372036854775808", 9223372036854775808u, std::nullopt},
        {"largest-u64", "18446744073709551615", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        {"above-u64", "18446744073709551616", std::nullopt, std::nullopt},
        {"minus-one", "-1", std::nullopt, -1},
        {"smallest-i64", "-9223372036854775808", std::nullopt, I64::min()},
        {"whole-fraction", "5.0", std::nullopt, std::nullopt},
        {"exponent", "1e3", std::nullopt, std::nullopt},
        {"text", R"("5")", std::nullopt, std::nullopt},
        {"null", "null", std::nullopt, std::nullopt},
        {"boolean", "true", std::nullopt, std::nullopt},
        {"list", "[5]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json object = parse_strict(c.member.empty() ? "{}" : R"({"n": )" + std::string(c.member) + "}");
        EXPECT_EQ(unsigned_integer(find_member(object, "n")), c.as_unsigned);
        EXPECT_EQ(signed_integer(find_member(object, "n")), c.as_signed);
    }
}

}  // namespace
}  // namespace velmo::json
