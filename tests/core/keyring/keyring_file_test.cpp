// Keyring files: the written layout, round trips, the reader's rules on small fixture files, and files
// written by an independent implementation (Python's json and cryptography).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/error/velmo_error.hpp"
#include "core/keyring/encryption.hpp"
#include "core/keyring/keyring_file.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

namespace fs = std::filesystem;

// Distinct bytes 0..31 make any dropped or reordered element in the written pubkey array visible.
ledger::Pubkey::Array bytes_0_to_31() {
    ledger::Pubkey::Array bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

TEST(KeyringFileText, PrettyLayout) {
    const KeyringFile file{"n\u00e9", std::nullopt, {StoredKeypair{bytes_0_to_31(), {1, 2}, "m", 7}}};
    // The layout uses two-space indents, puts every array element on its own line, writes an
    // absent mnemonic as null, follows the member order name, mnemonic, keypairs and has no
    // trailing newline.
    std::string expected = "{\n  \"name\": \"n\u00e9\",\n  \"mnemonic\": null,\n  \"keypairs\": [\n    {\n      \"pubkey\": [\n";
    for (int i = 0; i < 32; ++i) expected += "        " + std::to_string(i) + (i < 31 ? ",\n" : "\n");
    expected += "      ],\n      \"encrypted_keypair\": [\n        1,\n        2\n      ],\n"
                "      \"derivation_path\": \"m\",\n      \"index\": 7\n    }\n  ]\n}";
    EXPECT_EQ(write_keyring_text(file), expected);
    // An empty keypair list is written as [] on the same line as its key.
    EXPECT_EQ(write_keyring_text(KeyringFile{"e", "w", {}}),
              "{\n  \"name\": \"e\",\n  \"mnemonic\": \"w\",\n  \"keypairs\": []\n}");
    // A name that is not valid UTF-8 fails when it is written, with the JSON library's message
    // inside the keyring error.
    EXPECT_EQ(keyring_error_of([] { (void)write_keyring_text(KeyringFile{"\xff", std::nullopt, {}}); }),
              "Failed to serialize keyring: [json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF");
}

TEST(KeyringFile, SaveReadRoundTripWithPrivateMode) {
    const ScratchDir dir;
    const KeyringFile file{"main", "abandon about", {StoredKeypair{bytes_0_to_31(), {9}, std::nullopt, 0},
                                                     StoredKeypair{bytes_0_to_31(), {8, 7}, "m/1", 5}}};
    save_keyring_file(dir.path(), "main", file, SaveMode::CreateNew);
    EXPECT_EQ(read_keyring_file(dir.path(), "main"), file);
    // The bytes on disk must equal write_keyring_text exactly, so saving adds nothing to the text.
    EXPECT_EQ(read_text(keyring_file_path(dir.path(), "main")), write_keyring_text(file));
    struct stat info {};
    ASSERT_EQ(::stat(keyring_file_path(dir.path(), "main").c_str(), &info), 0);
    // Only the owner may read or write the file; the mask drops the file-type bits before
    // comparing.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    KeyringFile changed = file;
    changed.keypairs.pop_back();
    // Replace overwrites a file that already exists; the shorter keypair list must read back.
    save_keyring_file(dir.path(), "main", changed, SaveMode::Replace);
    EXPECT_EQ(read_keyring_file(dir.path(), "main"), changed);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(KeyringFile, CreateNewNeverReplaces) {
    const ScratchDir dir;
    const KeyringFile first{"a", std::nullopt, {}};
    save_keyring_file(dir.path(), "a", first, SaveMode::CreateNew);
    // CreateNew fails when the file exists, and the check below shows the first file is left as it
    // was.
    EXPECT_EQ(keyring_error_of([&] {
                  save_keyring_file(dir.path(), "a", KeyringFile{"b", std::nullopt, {}}, SaveMode::CreateNew);
              }),
              "Keyring already exists: a");
    EXPECT_EQ(read_keyring_file(dir.path(), "a"), first);
    // A refused save leaves no temporary or second file in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(KeyringFile, ReadsWhatPythonWrote) {
    // Files are found by directory and keyring name, so FIXTURES holds one file per name used in
    // these tests.
    const KeyringFile file = read_keyring_file(FIXTURES, "python_written");
    ASSERT_EQ(file.keypairs.size(), 2U);
    EXPECT_EQ(file.name, "fixture");
    EXPECT_EQ(file.mnemonic, std::nullopt);
    // Blobs sealed by PyPI cryptography with PBKDF2-HMAC-SHA256 from hashlib; public keys from PyNaCl.
    EXPECT_EQ(decrypt_keypair(file.keypairs[0].encrypted_keypair, "fixture-password").pubkey().to_string(),
              ledger::Pubkey(file.keypairs[0].pubkey).to_string());
    EXPECT_EQ(decrypt_keypair(file.keypairs[1].encrypted_keypair, "fixture-password").pubkey().to_string(),
              ledger::Pubkey(file.keypairs[1].pubkey).to_string());
    // derivation_path is free text on reading; "imported" is not a path and is still accepted.
    EXPECT_EQ(file.keypairs[1].derivation_path, "imported");
    EXPECT_EQ(file.keypairs[1].index, 4U);
}

TEST(KeyringFile, LenientForms) {
    // Unknown members are skipped, and a keypair with no usable derivation path reads as nullopt
    // rather than failing.
    const KeyringFile extra = read_keyring_file(FIXTURES, "extra_members");
    EXPECT_EQ(extra.name, "a");
    EXPECT_EQ(extra.mnemonic, std::nullopt);
    ASSERT_EQ(extra.keypairs.size(), 1U);
    EXPECT_EQ(extra.keypairs[0].derivation_path, std::nullopt);
    EXPECT_EQ(extra.keypairs[0].index, 3U);

    // The positional form lists members in writer order: KeyringFile has 3 elements and
    // StoredKeypair has 4, as the short_array_form messages show.
    const KeyringFile positional = read_keyring_file(FIXTURES, "array_form");
    EXPECT_EQ(positional.mnemonic, "abandon");
    ASSERT_EQ(positional.keypairs.size(), 1U);
    EXPECT_EQ(positional.keypairs[0].derivation_path, "m");
    EXPECT_EQ(positional.keypairs[0].index, 2U);
}

TEST(KeyringFile, ReaderFailures) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Each name is also the fixture file's name. Messages report the line and column where reading
    // stopped, so the empty file fails at column 0. A pubkey that is too long is reported as
    // trailing characters, not as a length error, while a short one names its length.
    const Case cases[] = {
        {"absent", "Failed to open keyring file: No such file or directory (os error 2)"},
        {"not_utf8", "Failed to read keyring file: stream did not contain valid UTF-8"},
        {"empty", "Failed to parse keyring file: EOF while parsing a value at line 1 column 0"},
        {"trailing_text", "Failed to parse keyring file: trailing characters at line 1 column 49"},
        {"missing_index", "Failed to parse keyring file: missing field `index` at line 1 column 214"},
        {"missing_all_pair_members", "Failed to parse keyring file: missing field `pubkey` at line 1 column 29"},
        {"short_pubkey", "Failed to parse keyring file: invalid length 31, expected an array of length 32 at line 1 column 201"},
        {"byte_over_255", "Failed to parse keyring file: invalid value: integer `256`, expected u8 at line 1 column 233"},
        {"negative_byte", "Failed to parse keyring file: invalid value: integer `-1`, expected u8 at line 1 column 232"},
        {"duplicate_name", "Failed to parse keyring file: duplicate field `name` at line 1 column 20"},
        {"wrong_kind", "Failed to parse keyring file: invalid type: string \"keyring\", expected struct KeyringFile at line 1 column 9"},
        {"short_array_form", "Failed to parse keyring file: invalid length 2, expected struct KeyringFile with 3 elements at line 1 column 11"},
        {"short_pair_array_form", "Failed to parse keyring file: invalid length 2, expected struct StoredKeypair with 4 elements at line 1 column 170"},
        {"pair_wrong_kind", "Failed to parse keyring file: invalid type: integer `5`, expected struct StoredKeypair at line 1 column 28"},
        {"keypairs_not_a_list", "Failed to parse keyring file: invalid type: string \"x\", expected a sequence at line 1 column 29"},
        {"long_pubkey", "Failed to parse keyring file: trailing characters at line 1 column 190"},
        {"index_over_u32", "Failed to parse keyring file: invalid value: integer `4294967296`, expected u32 at line 1 column 234"},
        {"deep_nesting", "Failed to parse keyring file: recursion limit exceeded at line 1 column 163"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyring_error_of([&] { (void)read_keyring_file(FIXTURES, c.name); }), c.expected);
    }
}

}  // namespace
}  // namespace velmo::keyring::test

namespace velmo::keyring::test {
namespace {

TEST(KeyringFile, TheSizeLimitHoldsMoreThanAHundredThousandOfTheLargestPairs) {
    // Every number at its widest (three digits), the longest path and index.
    StoredKeypair pair{{}, std::vector<std::uint8_t>(KEY_BLOB_BYTES, 255), "m/44'/756'/2147483647'/0'", 4294967295U};
    pair.pubkey.fill(255);
    const std::size_t one = write_keyring_text(KeyringFile{"k", std::string(ZERO_PHRASE), {pair}}).size();
    const std::size_t two = write_keyring_text(KeyringFile{"k", std::string(ZERO_PHRASE), {pair, pair}}).size();
    // two minus one is the text one more pair adds.
    EXPECT_LE(two - one, 1560U);
    // If a pair adds 1560 bytes, a hundred thousand of them add 156,000,000, and the one-pair file
    // must fit on top of that under the limit.
    EXPECT_GT(KEYRING_FILE_MAX_BYTES, 100'000 * (two - one) + one);
}

}  // namespace
}  // namespace velmo::keyring::test
