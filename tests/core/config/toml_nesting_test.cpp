// The nesting bound on TOML text, checked before the TOML reader sees it: key parts and arrays count as the
// check on converted values counts them, strings and comments count nothing, and absurd depths end early.
#include <gtest/gtest.h>

#include <string>

#include "core/config/config_error.hpp"
#include "core/config/document_readers.hpp"

namespace velmo::config {
namespace {

// Joins count copies of part with separator only between them, so repeat("a", 3, ".") is "a.a.a"
// and a count of 0 gives an empty string.
std::string repeat(std::string_view part, std::size_t count, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += part;
    }
    return text;
}

// A dotted key of the given number of parts, each part one level deep, so dotted(3) is "a.a.a".
std::string dotted(std::size_t parts) { return repeat("a", parts, "."); }

// The cases put the bound at 128 levels. A header's depth adds to the keys below it (100 + 28
// passes, 100 + 29 fails) until the next header resets it, and an array of tables costs one level
// beyond its path (126 passes, 128 fails). Under key "a", 127 nested arrays fit and 128 do not. An
// unclosed basic string ends at its line, so the deep key on the next line still counts, and extra
// quotes after a closing """ stay inside the string.
TEST(TomlNesting, CountsLikeTheConvertedValue) {
    struct Case {
        const char* name;
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {"dotted-key-128", dotted(128) + " = 1\n", true},
        {"dotted-key-129", dotted(129) + " = 1\n", false},
        {"dotted-key-20000", dotted(20000) + " = 1\n", false},
        {"blanks-around-dots", repeat("a", 129, " . ") + " = 1\n", false},
        {"quoted-parts", repeat("\"a b\"", 128, ".") + " = 1\n", true},
        {"header-128", std::string("[") + dotted(128) + "]\n", true},
        {"header-129", std::string("[") + dotted(129) + "]\n", false},
        {"header-20000", std::string("[") + dotted(20000) + "]\nx = 1\n", false},
        {"header-and-key", std::string("[") + dotted(100) + "]\n" + dotted(28) + " = 1\n", true},
        {"header-and-key-over", std::string("[") + dotted(100) + "]\n" + dotted(29) + " = 1\n", false},
        {"later-header-resets", std::string("[") + dotted(100) + "]\n[b]\n" + dotted(120) + " = 1\n", true},
        {"array-of-tables-adds-its-array", std::string("[[") + dotted(128) + "]]\n", false},
        {"array-of-tables-126", std::string("[[") + dotted(126) + "]]\nx = 1\n", true},
        {"arrays-127", std::string("a = ") + std::string(127, '[') + "1" + std::string(127, ']') + "\n", true},
        {"arrays-128", std::string("a = ") + std::string(128, '[') + "1" + std::string(128, ']') + "\n", false},
        {"closed-arrays-do-not-add-up", std::string("a = [") + repeat("[[1]]", 500, ", ") + "]\n", true},
        {"inline-tables", std::string("a = ") + repeat("{b = ", 127, "") + "1" + std::string(127, '}') + "\n", true},
        {"inline-tables-over", std::string("a = ") + repeat("{b = ", 128, "") + "1" + std::string(128, '}') + "\n", false},
        {"inline-dotted-key", std::string("a = {") + dotted(128) + " = 1}\n", false},
        {"multi-line-array", "a = [\n  1, # [[[[\n  [2],\n]\nb = 2\n", true},
        {"brackets-in-strings", "a = \"" + std::string(500, '[') + "\"\nb = '" + std::string(500, '{') + "'\n", true},
        {"dots-in-quoted-keys", "\"a." + std::string(50, '.') + "\" = ['" + std::string(500, '.') + "']\n", true},
        {"multi-line-strings", "a = \"\"\"\n[" + dotted(200) + "]\n\"\"\"\nb = '''\n[[[[\n'''\n", true},
        {"quotes-closing-multi-line", "a = \"\"\"x\"\"\"\"\"\n[" + dotted(129) + "]\n", false},
        {"escaped-quote", "a = \"\\\"[[[[\"\n", true},
        {"comment", std::string("# [") + dotted(500) + "]\na = 1 # " + std::string(500, '[') + "\n", true},
        {"dates-and-floats", "a = 1979-05-27 07:32:00Z\nb = 1.5\nc = [1.5, 2.5, 3.5]\n", true},
        {"unclosed-string-then-deep", "a = \"x\n" + dotted(129) + " = 1\n", false},
    };
    // Only texts the scan accepts are read in full here. Reading the refused ones is left to the
    // next test, where it must fail before the TOML reader runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toml_nesting_within_limit(c.text), c.within);
        if (c.within) {
            // What passes reads, and the exact check on the value agrees.
            EXPECT_TRUE(nesting_within_limit(read_toml_document(c.text, "t.toml")));
        }
    }
}

// A deep dotted key and a deep header of 20000 levels must both be refused by read_toml_document
// itself, so the scan is part of reading and not only a separate function. chain() lists the outer
// message naming the path first, then its cause.
TEST(TomlNesting, RefusedBeforeReadingWithTheReadingError) {
    for (const std::string& text : {dotted(20000) + " = 1\n", std::string("[") + dotted(20000) + "]\n"}) {
        try {
            (void)read_toml_document(text, "/x/config.toml");
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.chain(), (std::vector<std::string>{"Failed to parse TOML config file: /x/config.toml",
                                                               "recursion limit exceeded"}));
        }
    }
}

}  // namespace
}  // namespace velmo::config
