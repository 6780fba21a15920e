// The YAML reader around yaml-cpp's faults: NUL, which it misreads, is refused, a stream's documents are counted
// before any is read, since it reads some texts as endless documents, and the two escapes it gives as bare bytes
// come out as UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/config/config_error.hpp"
#include "core/config/config_value.hpp"
#include "core/config/document_readers.hpp"

namespace velmo::config {
namespace {

using namespace std::string_literals;

/// The cause chain of the refusal of `text`, or nothing when it reads; a reading that has not ended within a bound
/// stops the test program (it once never ended).
std::vector<std::string> refusal_of(const std::string& text) {
    auto outcome = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> reading = outcome->get_future();
    std::thread([text, outcome] {
        try {
            (void)read_yaml_document(text, "p.yaml");
            outcome->set_value({});
        } catch (const ConfigError& error) {
            outcome->set_value(error.chain());
        }
    }).detach();
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "reading %s did not end\n", text.c_str());
        std::abort();
    }
    return reading.get();
}

using TextEntries = std::vector<std::pair<std::string, std::string>>;

/// The entries of the document's root mapping, whose values must all be texts.
TextEntries text_entries(const std::string& text) {
    const ConfigValue document = read_yaml_document(text, "p.yaml");
    TextEntries entries;
    for (const auto& [key, value] : document.as_map()) {
        entries.emplace_back(key, value.as_string());
    }
    return entries;
}

TEST(YamlDocument, RefusesNulWhichYamlCppMisreads) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each of these once read into another value: the first three as UTF-16 or UTF-32, into texts that were no
    // UTF-8; the last into the text "b" and a line break.
    const Case cases[] = {
        {"nul-second", "a\0: b\n"s},
        {"nul-first", "\0a: b\n"s},
        {"nul-after-a-control-character", "\x19\0\0\0\0\0\0" "127.0.0.1: 1 1111\nquoet\"}}"s},
        {"nul-inside-a-scalar", "a: b\0n\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal_of(c.text), (std::vector<std::string>{"Failed to parse YAML config file: p.yaml",
                                                                "NUL is not a YAML character"}));
    }
}

TEST(YamlDocument, CountsDocumentsBeforeReadingThem) {
    // yaml-cpp reads what follows a "," after a top-level flow collection as endless empty documents.
    for (const std::string& text : {"{c},"s, "[a],\n"s, "a: 1\n---\nb: 2\n"s}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(refusal_of(text), (std::vector<std::string>{"Failed to parse YAML config file: p.yaml",
                                                              "deserializing from YAML containing more than one "
                                                              "document is not supported"}));
    }
}

TEST(YamlDocument, ReadsUtf8WithOrWithoutAByteOrderMark) {
    for (const std::string& text : {"a: \xC3\xA9\n"s, "\xEF\xBB\xBF" "a: \xC3\xA9\n"s}) {
        EXPECT_EQ(ConfigValue::to_json_value(read_yaml_document(text, "p.yaml")).dump(), R"({"a":"é"})");
    }
}

TEST(YamlDocument, DecodesEveryEscapeToItsCodePointInUtf8) {
    struct Case {
        const char* name;
        std::string escape;
        std::string utf8;
    };
    // The escapes of a double-quoted scalar with their code points; each `utf8` is Python's chr(code point).encode().
    // yaml-cpp gave \N and \_ as the bare bytes 0x85 and 0xA0.
    const Case cases[] = {
        {"null U+0000", R"(\0)", "\x00"s},
        {"bell U+0007", R"(\a)", "\x07"},
        {"backspace U+0008", R"(\b)", "\x08"},
        {"tab U+0009", R"(\t)", "\x09"},
        {"backslash and a tab U+0009", "\\\t", "\x09"},
        {"line feed U+000A", R"(\n)", "\x0A"},
        {"vertical tab U+000B", R"(\v)", "\x0B"},
        {"form feed U+000C", R"(\f)", "\x0C"},
        {"carriage return U+000D", R"(\r)", "\x0D"},
        {"escape U+001B", R"(\e)", "\x1B"},
        {"space U+0020", R"(\ )", "\x20"},
        {"double quote U+0022", R"(\")", "\x22"},
        {"slash U+002F", R"(\/)", "\x2F"},
        {"backslash U+005C", R"(\\)", "\x5C"},
        {"next line U+0085", R"(\N)", "\xC2\x85"},
        {"no-break space U+00A0", R"(\_)", "\xC2\xA0"},
        {"line separator U+2028", R"(\L)", "\xE2\x80\xA8"},
        {"paragraph separator U+2029", R"(\P)", "\xE2\x80\xA9"},
        {"8-bit U+0041", R"(\x41)", "\x41"},
        {"8-bit U+0085", R"(\x85)", "\xC2\x85"},
        {"8-bit U+00FF", R"(\xFF)", "\xC3\xBF"},
        {"16-bit U+00E9", R"(\u00e9)", "\xC3\xA9"},
        {"16-bit U+0085", R"(\u0085)", "\xC2\x85"},
        {"16-bit below the surrogates U+D7FF", R"(\uD7FF)", "\xED\x9F\xBF"},
        {"16-bit above the surrogates U+E000", R"(\uE000)", "\xEE\x80\x80"},
        {"16-bit U+FFFF", R"(\uFFFF)", "\xEF\xBF\xBF"},
        {"32-bit U+1F600", R"(\U0001F600)", "\xF0\x9F\x98\x80"},
        {"32-bit U+10FFFF", R"(\U0010FFFF)", "\xF4\x8F\xBF\xBF"},
    };
    // Between two- and three-byte characters (U+00E9, U+20AC), where a bare byte could pass for part of a sequence.
    const std::string e_acute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& escape = c.escape;
        const std::string& utf8 = c.utf8;
        EXPECT_EQ(text_entries("k: \"a" + escape + "b\"\n"), (TextEntries{{"k", "a" + utf8 + "b"}}));
        EXPECT_EQ(text_entries("\"a" + escape + "b\": v\n"), (TextEntries{{"a" + utf8 + "b", "v"}}));
        EXPECT_EQ(text_entries("{\"" + e_acute + escape + escape + euro + "\": \"" + escape + "\"}"),
                  (TextEntries{{e_acute + utf8 + utf8 + euro, utf8}}));
        // The line break between the lines folds into a space.
        EXPECT_EQ(text_entries("k: \"a\n  " + escape + "b\"\n"), (TextEntries{{"k", "a " + utf8 + "b"}}));
    }
    // Mended, \N names the same key as \u0085.
    EXPECT_EQ(refusal_of("\"\\N\": 1\n\"\\u0085\": 2\n"),
              (std::vector<std::string>{"Failed to parse YAML config file: p.yaml",
                                        "duplicate entry with key \"\xC2\x85\""}));
}

TEST(YamlDocument, RefusesWhatCannotBeUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::string cause;
    };
    // Surrogates, paired or not, and numbers beyond U+10FFFF are no characters (yaml-cpp's refusals); bytes that are
    // not UTF-8 could be taken for what yaml-cpp makes of \N and \_.
    const Case cases[] = {
        {"lone high surrogate", R"(k: "\uD800")", "yaml-cpp: error at line 1, column 11: invalid unicode: 55296"},
        {"lone low surrogate", R"(k: "\uDFFF")", "yaml-cpp: error at line 1, column 11: invalid unicode: 57343"},
        {"surrogate pair", R"(k: "\uD83D\uDE00")", "yaml-cpp: error at line 1, column 11: invalid unicode: 55357"},
        {"surrogate pair in a key", R"({"\uD83D\uDE00": v})",
         "yaml-cpp: error at line 1, column 9: invalid unicode: 55357"},
        {"above U+10FFFF", R"(k: "\U00110000")", "yaml-cpp: error at line 1, column 15: invalid unicode: 1114112"},
        {"highest 32-bit escape", R"(k: "\UFFFFFFFF")",
         "yaml-cpp: error at line 1, column 15: invalid unicode: 4294967295"},
        {"bare next-line byte", "k: a\x85" "b\n", "stream did not contain valid UTF-8"},
        {"bare no-break-space byte in quotes", "k: \"a\xA0" "b\"\n", "stream did not contain valid UTF-8"},
        {"cut sequence in a key", "\xC3: v\n", "stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal_of(c.text), (std::vector<std::string>{"Failed to parse YAML config file: p.yaml", c.cause}));
    }
}

}  // namespace
}  // namespace velmo::config
