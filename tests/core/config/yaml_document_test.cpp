// The YAML reader takes every text as UTF-8 YAML, as the configuration's files are, whatever their first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/config_error.hpp"
#include "core/config/config_value.hpp"
#include "core/config/document_readers.hpp"

namespace velmo::config {
namespace {

using namespace std::string_literals;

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
        try {
            (void)read_yaml_document(c.text, "p.yaml");
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.chain(), (std::vector<std::string>{"Failed to parse YAML config file: p.yaml",
                                                               "NUL is not a YAML character"}));
        }
    }
}

TEST(YamlDocument, ReadsUtf8WithOrWithoutAByteOrderMark) {
    for (const std::string& text : {"a: \xC3\xA9\n"s, "\xEF\xBB\xBF" "a: \xC3\xA9\n"s}) {
        EXPECT_EQ(ConfigValue::to_json_value(read_yaml_document(text, "p.yaml")).dump(), R"({"a":"é"})");
    }
}

}  // namespace
}  // namespace velmo::config
