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

using I64 = std::numeric_limits<std::int64_t>;

/// A reply's text read as the client reads it, with the text it points into.
struct Reply {
    explicit Reply(std::string body) : text(std::move(body)), value(parse_located_value(text)) {}
    LocatedTreeNode root() { return LocatedTreeNode(value); }

    std::string text;
    LocatedValue value;
};

TEST(MemberTest, FindsAKeyOfAnObjectOnly) {
    Reply object(R"({"a": null, "b": 2, "r": 1, "r": "last"})");
    ASSERT_TRUE(find_member(object.root(), "a"));
    EXPECT_EQ(find_member(object.root(), "a")->kind(), ValueKind::Null);  // a null member is present
    EXPECT_EQ(unsigned_integer(find_member(object.root(), "b")), 2u);
    EXPECT_FALSE(find_member(object.root(), "c"));
    EXPECT_EQ(find_member(object.root(), "r")->text(), "last");  // the last of repeated keys holds the value
    EXPECT_FALSE(find_member(Reply(R"([{"a": 1}])").root(), "a"));
    EXPECT_FALSE(find_member(Reply(R"("a")").root(), "a"));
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
        Reply object(c.member.empty() ? "{}" : R"({"n": )" + std::string(c.member) + "}");
        EXPECT_EQ(unsigned_integer(find_member(object.root(), "n")), c.as_unsigned);
        EXPECT_EQ(signed_integer(find_member(object.root(), "n")), c.as_signed);
    }
}

}  // namespace
}  // namespace velmo::json
