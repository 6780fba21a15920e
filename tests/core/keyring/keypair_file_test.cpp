// Keypair files: the 64 numbers come back unchanged, and each kind of fault is its own error variant with the
// file's path in the text.
#include <gtest/gtest.h>

#include <string>

#include "core/keyring/keypair_file.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

// Builds array text of count numbers, each 200 plus i mod 50, so every value lies in 200..249 and
// fits a byte. For example, count 3 gives "[200, 201, 202]".
std::string numbers(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + std::to_string(200 + i % 50);
    return text + "]";
}

TEST(KeypairFile, ReturnsTheNumbersUnchecked) {
    const ScratchDir dir;
    const auto path = dir.path() / "id.json";
    // Newlines and spaces around the array must be accepted.
    write_text(path, "\n " + numbers(64) + " \n");
    const KeypairFileBytes bytes = read_keypair_file(path);
    // Values like these are not checked to form a valid key; each byte must simply come back in
    // its position.
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 200 + i % 50) << i;
}

TEST(KeypairFile, EachFaultIsItsOwnVariant) {
    const ScratchDir dir;
    struct Case {
        const char* name;
        const char* content;  // null: no file at all
        std::string expected;
    };
    const std::string path = (dir.path() / "id.json").string();
    const Case cases[] = {
        {"missing", nullptr, "Io: Failed to read keypair file '" + path + "': No such file or directory (os error 2)"},
        {"not-utf8", "[\xff]", "Io: Failed to read keypair file '" + path + "': stream did not contain valid UTF-8"},
        {"not-an-array", "{}", "Json: Failed to parse keypair file '" + path +
                                   "': invalid type: map, expected a sequence at line 1 column 0"},
        {"number-over-255", "[256]", "Json: Failed to parse keypair file '" + path +
                                         "': invalid value: integer `256`, expected u8 at line 1 column 4"},
        {"short", "[1, 2]", "InvalidInput: Invalid keypair length in file '" + path + "': must be 64 bytes, got 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first gives "missing" an absent path, and every other case a fresh
        // file with only its own content.
        std::filesystem::remove(path);
        if (c.content != nullptr) write_text(path, c.content);
        // Each variant is told apart by its leading kind (Io, Json, InvalidInput), and each
        // message carries the quoted path and the underlying reason.
        EXPECT_EQ(error_of([&] { (void)read_keypair_file(path); }), c.expected);
    }
}

}  // namespace
}  // namespace velmo::keyring::test
