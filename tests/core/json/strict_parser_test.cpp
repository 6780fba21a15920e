/*
 * Checks a strict JSON reader two ways: parse_strict builds a value tree, and from_json_text reads
 * located text into a tree or a typed value, and most cases expect both to give the same result.
 * Numbers are checked for their ValueKind as well as their value, objects for the rule on repeated
 * keys, and strings for escape runs placed at many offsets in long texts. LocatedValue's take and
 * release calls are checked against the resolved strings. Refusals are compared as whole message
 * texts ending in a line and column, and the refusal and parse_error helpers turn a thrown
 * ReadError into that text.
 */
#include "core/json/strict_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"

namespace velmo::json {
namespace {

using Json = nlohmann::ordered_json;

// Runs the callable and returns the thrown ReadError's text. If nothing is thrown it returns "no
// error", so a case that should fail simply compares unequal to its expected message. An exception
// of any other type propagates and fails the test.
template <class Read>
std::string refusal(Read read) {
    try {
        (void)read();
    } catch (const ReadError& error) {
        // Every refusal must carry a position; one without a position still returns its text but
        // is flagged here.
        EXPECT_TRUE(error.position().has_value());
        return error.text();
    }
    return "no error";
}

/// The value tree's refusal; a text read as its records are read (located) is refused with the same.
std::string parse_error(std::string_view text) {
    const std::string from_tree = refusal([&] { return parse_strict(text); });
    // The located reader must fail with exactly the tree's message, so one expected string covers
    // both readers; only the tree's text goes back to the caller.
    EXPECT_EQ(refusal([&] { return from_json_text<Json>(text); }), from_tree);
    return from_tree;
}

// nested_arrays(3) gives "[[[]]]": depth opening brackets, then the same number of closing ones,
// so the nesting equals depth.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Digit counts on both sides of 100,000: "too large" and "too small" are decided on counts of any size.
const std::string ZEROS(100'000, '0');
// One digit fewer than ZEROS, so the two counts sit on either side of 100,000.
const std::string FEWER_ZEROS(99'999, '0');
// Thirty nines exceed 2^64 - 1, which has 20 digits, so an exponent written this way cannot fit a
// 64-bit integer.
const std::string NINES_PAST_64_BITS(30, '9');
// Concatenates count copies of piece; reserving the product first avoids regrowth, and a count of
// 0 gives an empty string.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// 3000 escaped line feeds, 6000 bytes of text.
const std::string LINE_FEED_ESCAPES = repeated(R"(\n)", 3000);

// A text's kind follows its range and form. 18446744073709551615 is 2^64 - 1 and stays Unsigned,
// while one more becomes Float; -9223372036854775808 stays Negative, while one below becomes Float
// and rounds to the same double. A fraction or exponent always gives Float. Underflow reads as
// 0.0: "1" plus 100000 zeros with e-1000000 is 10^-900000.
TEST(StrictParserTest, NumbersFollowTheReadingModel) {
    struct Case {
        const char* name;
        std::string text;
        ValueKind kind;
        Json expected;
    };
    const Case cases[] = {
        {"zero", "0", ValueKind::Unsigned, Json(std::uint64_t{0})},
        {"max-u64", "18446744073709551615", ValueKind::Unsigned, Json(std::numeric_limits<std::uint64_t>::max())},
        {"above-u64", "18446744073709551616", ValueKind::Float, Json(18446744073709551616.0)},
        {"minus-one", "-1", ValueKind::Negative, Json(std::int64_t{-1})},
        {"min-i64", "-9223372036854775808", ValueKind::Negative, Json(std::numeric_limits<std::int64_t>::min())},
        {"below-i64", "-9223372036854775809", ValueKind::Float, Json(-9223372036854775808.0)},
        {"written-with-fraction", "1.0", ValueKind::Float, Json(1.0)},
        {"written-with-exponent", "1E+2", ValueKind::Float, Json(100.0)},
        {"negative-exponent", "25e-1", ValueKind::Float, Json(2.5)},
        {"too-small-reads-as-zero", "1e-400", ValueKind::Float, Json(0.0)},
        {"too-small-after-100000-zeros", "1" + ZEROS + "e-1000000", ValueKind::Float, Json(0.0)},
        {"too-small-after-99999-zeros", "1" + FEWER_ZEROS + "e-1000000", ValueKind::Float, Json(0.0)},
        {"too-small-exponent-past-64-bits", "1" + ZEROS + "e-" + NINES_PAST_64_BITS, ValueKind::Float, Json(0.0)},
        {"long-integer-beyond-both", "-123456789012345678901234567890", ValueKind::Float,
         Json(-123456789012345678901234567890.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both readers' results are built before either is checked, so a throw from either one
        // fails the whole case.
        for (const Json& value : {parse_strict(c.text), from_json_text<Json>(c.text)}) {
            EXPECT_EQ(kind_of(value), c.kind);
            EXPECT_EQ(value, c.expected);
        }
    }
}

// A later value replaces the earlier one, but the key keeps its first position:
// {"a":1,"b":2,"a":3} dumps with a before b. The second line shows that the replacement may be of
// another kind, here an object replaced by an array.
TEST(StrictParserTest, RepeatedKeyKeepsFirstPositionAndLastValue) {
    EXPECT_EQ(parse_strict(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
    EXPECT_EQ(parse_strict(R"({"x": {"a": 1}, "x": [2]})").dump(), R"({"x":[2]})");
}

// Only accepted texts are used here; each is compared by its compact dump.
TEST(StrictParserTest, AcceptsWhiteSpaceEscapesAndTheDepthLimit) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // the value written back compactly
    };
    const Case cases[] = {
        {"white-space-around", " \t\r\n{ \"a\" : [ 1 , true , null ] }\n ", R"({"a":[1,true,null]})"},
        {"escapes", R"("\"\\\/\b\f\n\r\t\u0041\u00e9")", R"("\"\\/\b\f\n\r\tAé")"},
        {"surrogate-pair", R"("\ud83d\ude00")", "\"\xf0\x9f\x98\x80\""},
        {"utf8-text", "\"\xc3\xa9\"", "\"\xc3\xa9\""},
        {"empty-containers", R"({"": [], "o": {}})", R"({"":[],"o":{}})"},
        {"nesting-of-128", nested_arrays(MAX_NESTING_DEPTH), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json value = parse_strict(c.text);
        // A null expectation only requires the parse to succeed. It is used for arrays nested
        // exactly MAX_NESTING_DEPTH deep, the deepest accepted; one level more is refused in the
        // refusal test.
        if (c.expected != nullptr) {
            EXPECT_EQ(value.dump(), c.expected);
        }
    }
}

// Both readers: the value tree, and the located text read back into a tree.
TEST(StrictParserTest, StringsWithAndWithoutEscapes) {
    const std::string text = R"(["plain", "a\u00e9b", "\"q\"", "tail\\", "", "\u00e9 mixed \t end"])";
    const Json expected = Json::array({"plain", "a\u00e9b", "\"q\"", "tail\\", "", "\u00e9 mixed \t end"});
    EXPECT_EQ(parse_strict(text), expected);
    EXPECT_EQ(from_json_text<Json>(text), expected);
    // The same text is also read straight into std::vector<std::string> and compared with the tree
    // converted to that type.
    EXPECT_EQ(from_json_text<std::vector<std::string>>(text), expected.get<std::vector<std::string>>());
}

// A string ends at the first quote after an even run of backslashes (none included): the last of an odd run escapes
// the quote. Long strings, with escapes at every offset around a few kilobytes and texts of nothing but escapes, read
// as short ones do, alone and after one another. Both readers; the expected values are built from what each escape
// stands for.
TEST(StrictParserTest, StringsEndAtTheirClosingQuote) {
    struct Case {
        std::string name;
        std::string text;
        Json expected;
    };
    const std::string surrogate_pair_escape = R"(\ud83d\ude00)";
    const std::string grinning_face = "\xf0\x9f\x98\x80";
    std::vector<Case> cases = {
        {"escaped-backslash-before-the-quote", R"(["x\\", "y"])", Json::array({"x\\", "y"})},
        {"escaped-quote-after-an-escaped-backslash", R"(["a\\\"b", "c"])", Json::array({"a\\\"b", "c"})},
        {"four-backslashes-before-the-quote", R"(["\\\\", "z"])", Json::array({"\\\\", "z"})},
        {"escaped-quotes-only", R"(["\"\"\"", "\""])", Json::array({"\"\"\"", "\""})},
    };
    for (std::size_t plain = 4060; plain <= 4100; ++plain) {
        const std::string a(plain, 'a');
        const std::string b(20, 'b');
        cases.push_back({"escapes-after-" + std::to_string(plain) + "-plain-bytes",
                         "[\"" + a + surrogate_pair_escape + R"(\\\"\u00e9)" + b + "\", \"\\t\"]",
                         Json::array({a + grinning_face + "\\\"\xc3\xa9" + b, "\t"})});
    }
    cases.push_back({"escapes-only", "[\"" + LINE_FEED_ESCAPES + "\", \"" + repeated(R"(\u00e9)", 1000) + "\"]",
                     Json::array({std::string(3000, '\n'), repeated("\xc3\xa9", 1000)})});
    // 12000 bytes of escapes that resolve to 6000 line feeds. They are used as a key and as a
    // value around a short "\/" string, so a long resolution, a short one and another long one
    // follow each other.
    const std::string long_text = LINE_FEED_ESCAPES + LINE_FEED_ESCAPES;
    cases.push_back({"long-then-short-then-long", "{\"" + long_text + "\": [\"\\/\", \"" + long_text + "\"]}",
                     Json::object({{std::string(6000, '\n'), Json::array({"/", std::string(6000, '\n')})}})});
    // Long enough to take the room for the whole string in several steps, shorter once resolved than its text.
    const std::string dense_text = repeated(R"(ab\u00e9\n)", 40000);
    // Each 10-byte piece of text resolves to 5 bytes: "ab", a two-byte é and a line feed. Across
    // 40000 pieces, 400000 bytes of text therefore become 200000.
    const std::string dense = repeated("ab\xc3\xa9\n", 40000);
    cases.push_back({"escapes-across-the-room's-steps", "[\"" + dense_text + "\", \"" + dense_text + "\"]",
                     Json::array({dense, dense})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_strict(c.text), c.expected);
        EXPECT_EQ(from_json_text<Json>(c.text), c.expected);
    }
}

// A reply's last reader takes its one string that held escapes over without a copy, and copies any other string;
// either way the text is the string's, as take_string and take_tree give it.
TEST(StrictParserTest, ReleasedStringsAreTheStringsText) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t node;
        std::string expected;
        bool taken_over;
    };
    const std::string long_text(100000, 'x');
    const Case cases[] = {
        {"only-escaped-string", R"({"message": "line\nline"})", 2, "line\nline", true},
        {"long-escaped-string", "[\"" + long_text + "\\t" + long_text + "\"]", 1, long_text + "\t" + long_text, true},
        {"plain-string", R"({"message": "plain"})", 2, "plain", false},
        {"second-escaped-string", R"(["\"a\"", "b\\c"])", 2, "b\\c", false},
        {"first-of-two-escaped-strings", R"(["\"a\"", "b\\c"])", 1, "\"a\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Node numbers follow the cases: the member's string is node 2 inside {"message": ...},
        // and the one element is node 1 inside a one-element array.
        LocatedValue value = parse_located_value(c.text);
        EXPECT_EQ(value.take_string(c.node), c.expected);
        EXPECT_EQ(value.take_tree(c.node), Json(c.expected));
        // Size of the resolved-string store before release, used to tell whether release_string
        // took it over.
        const std::size_t resolved = value.unescaped.size();
        EXPECT_EQ(value.release_string(c.node), c.expected);
        // Only a reply whose single escaped string is released empties the store. Releasing a
        // plain string, or either of two escaped strings, leaves its size unchanged.
        EXPECT_EQ(value.unescaped.size(), c.taken_over ? 0 : resolved);
        // A fresh parse, so release_tree does not start from what release_string left behind.
        LocatedValue again = parse_located_value(c.text);
        EXPECT_EQ(again.release_tree(c.node), Json(c.expected));
    }
}

// Objects past the size from which keys are found through an index keep the same rule as small ones.
TEST(StrictParserTest, LargeObjectsKeepTheRepeatedKeyRule) {
    std::string text = "{";
    Json expected = Json::object();
    for (int i = 0; i < 40; ++i) {
        const std::string key = std::string("k").append(std::to_string(i));
        text.append("\"").append(key).append("\": ").append(std::to_string(i)).append(", ");
        expected[key] = i;
    }
    text += R"("k5": "again", "k\u0033": [3], "k39": {"last": true}})";
    expected["k5"] = "again";
    expected["k3"] = Json::array({3});
    expected["k39"] = Json::object({{"last", true}});
    for (const Json& parsed : {parse_strict(text), from_json_text<Json>(text)}) {
        EXPECT_EQ(parsed.size(), 40U);
        EXPECT_EQ(parsed.dump(), expected.dump());
    }
}

TEST(StrictParserTest, RefusesMalformedTextWithItsPosition) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // The column is the byte count since the last line feed, so it is 0 at the start of a line.
    // For "0." plus 100000 zeros plus "1e1000000", 2 + 100000 + 1 + 1 + 7 = 100011 is the number's
    // last byte. The 30 nines give 100034 the same way. For "{\"a\": " plus nested arrays, the 6
    // bytes plus MAX_NESTING_DEPTH brackets give 134: the object is one level, so the last bracket
    // is refused.
    const Case cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"only-white-space", "  \n ", "EOF while parsing a value at line 2 column 1"},
        {"open-list", "[1, 2", "EOF while parsing a list at line 1 column 5"},
        {"open-object", R"({"a": 1)", "EOF while parsing an object at line 1 column 7"},
        {"after-comma", "[1,", "EOF while parsing a value at line 1 column 3"},
        {"open-string", R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {"missing-colon", R"({"a" 1})", "expected `:` at line 1 column 6"},
        {"missing-colon-multiline", "{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:` at line 3 column 7"},
        {"list-separator", "[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"object-separator", R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
        {"list-trailing-comma", "[1,]", "trailing comma at line 1 column 4"},
        {"object-trailing-comma", R"({"a": 1,})", "trailing comma at line 1 column 9"},
        {"number-key", "{1: 2}", "key must be a string at line 1 column 2"},
        {"bad-literal", "[tru]", "expected ident at line 1 column 5"},
        {"short-literal", "nul", "EOF while parsing a value at line 1 column 3"},
        {"plus-sign", "+1", "expected value at line 1 column 1"},
        {"leading-zero", "01", "invalid number at line 1 column 2"},
        {"no-fraction-digit", "1.x", "invalid number at line 1 column 3"},
        {"no-exponent-digit", "1e", "EOF while parsing a value at line 1 column 2"},
        {"lone-minus", "-a", "invalid number at line 1 column 2"},
        {"float-overflow", "1e400", "number out of range at line 1 column 5"},
        {"too-large-after-100000-zeros", "0." + ZEROS + "1e1000000", "number out of range at line 1 column 100011"},
        {"too-large-after-99999-zeros", "0." + FEWER_ZEROS + "1e1000000",
         "number out of range at line 1 column 100010"},
        {"too-large-exponent-past-64-bits", "0." + ZEROS + "1e" + NINES_PAST_64_BITS,
         "number out of range at line 1 column 100034"},
        {"bad-escape", R"("a\x")", "invalid escape at line 1 column 4"},
        {"bad-escape-after-5000-plain-bytes", std::string("\"").append(5000, 'a').append(R"(\x")"),
         "invalid escape at line 1 column 5003"},
        {"ends-in-a-backslash", "\"abc\\", "EOF while parsing a string at line 1 column 5"},
        {"ends-in-a-backslash-after-an-escape", "\"a\\tb\\", "EOF while parsing a string at line 1 column 6"},
        {"ends-inside-3000-escapes", "\"" + LINE_FEED_ESCAPES, "EOF while parsing a string at line 1 column 6001"},
        {"bad-hex-escape", R"("\u12g4")", "invalid escape at line 1 column 6"},
        {"control-character", "\"a\tb\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"lone-leading-surrogate", R"("\ud800")", "lone leading surrogate in hex escape at line 1 column 7"},
        {"lone-trailing-surrogate", R"("\udc00")", "invalid unicode code point at line 1 column 7"},
        {"invalid-utf8", "\"\xff\"", "invalid unicode code point at line 1 column 2"},
        {"invalid-utf8-after-escape", "\"\\n\xff\"", "invalid unicode code point at line 1 column 4"},
        {"invalid-utf8-after-4090-plain-bytes-and-an-escape",
         std::string("[\"").append(4090, 'a').append("\\\"\xff\"]"),
         "invalid unicode code point at line 1 column 4095"},
        {"control-character-after-escape", "\"\\t\n\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"control-character-after-3000-escapes", "\"" + LINE_FEED_ESCAPES + "\x01\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 6002"},
        {"second-value", "[1] x", "trailing characters at line 1 column 5"},
        {"second-object", "{} {}", "trailing characters at line 1 column 4"},
        {"nesting-of-129", nested_arrays(MAX_NESTING_DEPTH + 1), "recursion limit exceeded at line 1 column 129"},
        {"deep-inside-object", "{\"a\": " + nested_arrays(MAX_NESTING_DEPTH) + "}",
         "recursion limit exceeded at line 1 column 134"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // parse_error also checks that the located reader gives the same message.
        EXPECT_EQ(parse_error(c.text), c.expected);
    }
}

}  // namespace
}  // namespace velmo::json
