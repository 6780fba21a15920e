// The text helpers at the bottom of the kit: filling placeholders in order, a new head on a large text, and the
// debug form of a text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text/debug_quoted.hpp"
#include "core/text/fill.hpp"
#include "core/text/replace_front.hpp"

namespace velmo::text {
namespace {

TEST(Fill, PlaceholdersTakeTheValuesInOrder) {
    struct Case {
        const char* name;
        std::string_view text;
        std::initializer_list<std::string_view> values;
        std::string_view expected;
    };
    // The rows show that values fill placeholders left to right, an inserted value is not scanned
    // again for placeholders, surplus placeholders stay as written, surplus values are dropped,
    // and a brace not followed by } is copied.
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

// A text that must grow for its new head moves to room of exactly its new size (the string's own growth would
// double it); one whose room suffices keeps it.
TEST(ReplaceFront, GrowsToExactlyTheRoomItNeeds) {
    struct Case {
        const char* name;
        std::size_t room;  // beyond the text's size
        std::size_t count;
        std::string_view head;
        std::string_view expected;
    };
    const std::string body(4096, 'x');
    // In longer-head-without-room, 11 characters give way to a 15-character head, so the
    // 4096-character text becomes 4100 and, lacking room, must move to a capacity of exactly 4100;
    // the 31-character head in the next row grows the text by 20, within its 64 spare.
    const Case cases[] = {
        {"longer-head-without-room", 0, 11, "[Network:2003] ", "[Network:2003] "},
        {"longer-head-with-room", 64, 11, "VelmoException: [Network:2003] ", "VelmoException: [Network:2003] "},
        {"head-in-front", 0, 0, "RPC error: ", "RPC error: "},
        {"shorter-head", 0, 15, "RPC: ", "RPC: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        text.reserve(body.size() + c.room);
        text = body;
        // Read back rather than assumed, since reserve may give more room than asked.
        const std::size_t room_before = text.capacity();
        replace_front(text, c.count, c.head);
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(text.size(), body.size() - c.count + c.head.size());
        // Past the head only x remains, so the body's tail moved intact.
        EXPECT_EQ(text.find_first_not_of('x', c.head.size()), std::string::npos);
        EXPECT_EQ(text.capacity(), text.size() > room_before ? text.size() : room_before);
    }
}

TEST(DebugQuoted, EscapesQuotesBackslashesControlsAndWhatDoesNotPrint) {
    struct Case {
        const char* name;
        // Rows holding a NUL are built with an explicit length, since a string_view made from a
        // plain literal stops at the first NUL.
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
