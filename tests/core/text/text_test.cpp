// The text helpers at the bottom of the kit: filling placeholders in order, and the debug form of a text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text/debug_quoted.hpp"
#include "core/text/fill.hpp"

namespace velmo::text {
namespace {

TEST(Fill, PlaceholdersTakeTheValuesInOrder) {
    struct Case {
        const char* name;
        std::string_view text;
        std::initializer_list<std::string_view> values;
        std::string_view expected;
    };
    const Case cases[] = {
        {"two-values", "Keypair {} not found in keyring {}", {"3", "main"}, "Keypair 3 not found in keyring main"},
        {"value-with-braces", "a {} b", {"{}"}, "a {} b"},
        {"fewer-values-keep-placeholders", "{} and {}", {"x"}, "x and {}"},
        {"more-values-are-ignored", "only {}", {"x", "y"}, "only x"},
        {"lone-brace", "{ {}", {"x"}, "{ x"},
        {"no-placeholder", "plain", {"x"}, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.text, c.values), c.expected);
    }
}

TEST(DebugQuoted, EscapesQuotesBackslashesControlsAndWhatDoesNotPrint) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain", "ok", R"("ok")"},
        {"quote-and-backslash", R"(a"b\c)", R"("a\"b\\c")"},
        {"named-controls", std::string_view("\t\r\n\0", 4), R"("\t\r\n\0")"},
        {"other-controls", "\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"c1-control", "\xc2\x85", R"("\u{85}")"},
        {"other-non-ascii-as-is", "\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
        {"single-quote-as-is", "it's", R"("it's")"},
        {"combining-mark", "e\xcc\x81", R"("e\u{301}")"},
        {"no-break-space-and-soft-hyphen", "\xc2\xa0\xc2\xad", R"("\u{a0}\u{ad}")"},
        {"line-separator-and-private-use", "\xe2\x80\xa8\xee\x80\x80", R"("\u{2028}\u{e000}")"},
        {"unassigned", "\xcd\xb8", R"("\u{378}")"},
        {"astral-printable-as-is", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"not-utf8-as-is", "a\xff\xc3", "\"a\xff\xc3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(debug_quoted(c.text), c.expected);
    }
}

}  // namespace
}  // namespace velmo::text
