// The YAML reader around yaml-cpp's faults: NUL, which it misreads, is refused, and a stream's documents are counted
// before any is read, since it reads some texts as endless documents.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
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

}  // namespace
}  // namespace velmo::config
