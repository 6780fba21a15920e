#pragma once
// Keyring files: one pretty-printed JSON document per keyring, "{name}.keyring" in the provider's base
// directory. Secret keys are stored as encrypted key blobs; the mnemonic, if any, as plain text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::keyring {

inline constexpr std::string_view KEYRING_FILE_EXTENSION = "keyring";

/// One element of "keypairs".
struct StoredKeypair {
    ledger::Pubkey::Array pubkey{};
    std::vector<std::uint8_t> encrypted_keypair;
    std::optional<std::string> derivation_path;
    KeypairIndex index = 0;

    static constexpr std::string_view kName = "StoredKeypair";
    static constexpr auto fields() {
        using S = StoredKeypair;
        return std::tuple{json::field("pubkey", &S::pubkey), json::field("encrypted_keypair", &S::encrypted_keypair),
                          json::field("derivation_path", &S::derivation_path), json::field("index", &S::index)};
    }
    friend bool operator==(const StoredKeypair&, const StoredKeypair&) = default;
};

/// The whole file. "keypairs" keeps the order in which pairs were added; the first is the keyring's pair 0.
struct KeyringFile {
    std::string name;
    std::optional<std::string> mnemonic;
    std::vector<StoredKeypair> keypairs;

    static constexpr std::string_view kName = "KeyringFile";
    static constexpr auto fields() {
        using S = KeyringFile;
        return std::tuple{json::field("name", &S::name), json::field("mnemonic", &S::mnemonic),
                          json::field("keypairs", &S::keypairs)};
    }
    friend bool operator==(const KeyringFile&, const KeyringFile&) = default;
};

/// How a save meets an existing file of the same name.
enum class SaveMode : std::uint8_t {
    Replace,    // the new content replaces the old one whole
    CreateNew,  // an existing file is never replaced: "Keyring already exists: {}"
};

/// base_dir joined with "{name}.keyring". The name must have passed check_keyring_name.
std::filesystem::path keyring_file_path(const std::filesystem::path& base_dir, std::string_view name);

/// The document text: two-blank indentation, one member or element per line, no final line break.
/// Throws VelmoError Keyring "Failed to serialize keyring: {}" (for instance for text that is not UTF-8).
std::string write_keyring_text(const KeyringFile& file);

/// The keyring name of a directory entry: the file name without its extension when that extension is exactly
/// "keyring" (a name that is only ".keyring" has none), and the rest is valid UTF-8; else nothing.
std::optional<std::string> keyring_name_of_file(std::string_view file_name);

/// Reads a document with the strict reader. Throws VelmoError Keyring "Failed to parse keyring file: {}" with
/// the reader's text, which ends with the line and column of the fault.
KeyringFile parse_keyring_text(std::string_view text);

/// Reads the keyring's file. Throws VelmoError Keyring "Failed to open keyring file: {}",
/// "Failed to read keyring file: {}" (also for content that is not UTF-8) or "Failed to parse keyring file: {}".
KeyringFile read_keyring_file(const std::filesystem::path& base_dir, std::string_view name);

/// Writes the keyring's file through a temporary file in the same directory (mode 0600) that is flushed to
/// disk and then renamed over the target (Replace) or linked to it (CreateNew), so that a crash or a full disk
/// never leaves a truncated keyring behind and two creates of one name never overwrite each other. Throws
/// VelmoError Keyring "Failed to serialize keyring: {}", "Failed to create keyring file: {}",
/// "Failed to write keyring file: {}", or for CreateNew "Keyring already exists: {}".
void save_keyring_file(const std::filesystem::path& base_dir, std::string_view name, const KeyringFile& file,
                       SaveMode mode);

}  // namespace velmo::keyring
