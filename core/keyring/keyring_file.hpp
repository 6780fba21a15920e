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
/// The largest keyring file read. As written a pair takes at most 1,560 bytes, so this leaves room for more than
/// 170,000 pairs, while a file named by mistake cannot exhaust memory.
inline constexpr std::uint64_t KEYRING_FILE_MAX_BYTES = std::uint64_t{256} << 20;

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
    CreateNew,  // an existing file is never replaced: messages::KEYRING_ALREADY_EXISTS
};

/// base_dir joined with "{name}.keyring". The name must have passed check_keyring_name.
std::filesystem::path keyring_file_path(const std::filesystem::path& base_dir, std::string_view name);

/// The document text: two-blank indentation, one member or element per line, no final line break.
/// Throws VelmoError Keyring messages::FAILED_TO_SERIALIZE (for instance for text that is not UTF-8).
std::string write_keyring_text(const KeyringFile& file);

/// The keyring name of a directory entry: the file name without its extension when that extension is exactly
/// "keyring" (a name that is only ".keyring" has none), and the rest is valid UTF-8; else nothing.
std::optional<std::string> keyring_name_of_file(std::string_view file_name);

/// Reads a document with the strict reader. Throws VelmoError Keyring messages::FAILED_TO_PARSE_FILE with the
/// reader's text, which ends with the line and column of the fault.
KeyringFile parse_keyring_text(std::string_view text);

/// Reads the keyring's file; its text is wiped once parsed. Throws VelmoError Keyring messages::FAILED_TO_OPEN_FILE,
/// FAILED_TO_READ_FILE (also for content that is not UTF-8, and, naming the path, for anything but a regular file
/// or a file over KEYRING_FILE_MAX_BYTES) or FAILED_TO_PARSE_FILE.
KeyringFile read_keyring_file(const std::filesystem::path& base_dir, std::string_view name);

/// The start of the names of the temporary files that saves of keyring `name` write in the base directory:
/// ".keyring-tmp-{tag}-", where the tag is 16 hex digits of the BLAKE3 hash of the name, so that the name stays
/// short whatever the keyring's name and never looks like a keyring file.
std::string temporary_file_prefix(std::string_view name);

/// The advisory lock (flock) of one keyring, on the lock file ".keyring-lock-{tag}" beside its file in the base
/// directory, held for the length of a read-modify-write so that changes made at once by several processes are
/// never lost. Readers take none: a save replaces the file by an atomic rename. Once the lock is held no save of
/// the keyring is running, so taking it also removes the temporary files that an interrupted save of it left
/// behind (they may hold the mnemonic). The lock file is never removed: removing it would let two writers lock
/// two different files.
class KeyringFileLock {
public:
    /// Blocks until the lock is held. The base directory must exist. Throws VelmoError Keyring
    /// messages::FAILED_TO_CREATE_FILE when the lock file cannot be made (as a save would), or FAILED_TO_LOCK_FILE
    /// when the system refuses the lock, with the operating system's error text.
    KeyringFileLock(const std::filesystem::path& base_dir, std::string_view name);
    KeyringFileLock(const KeyringFileLock&) = delete;
    KeyringFileLock& operator=(const KeyringFileLock&) = delete;
    /// Closing the lock file releases the lock.
    ~KeyringFileLock();

private:
    int m_fd;
};

/// Writes the keyring's file through a temporary file in the same directory (mode 0600) that is flushed to
/// disk and then renamed over the target (Replace) or linked to it (CreateNew), so that a crash or a full disk
/// never leaves a truncated keyring behind and two creates of one name never overwrite each other. The caller
/// holds the keyring's KeyringFileLock. The text written is wiped afterwards. Throws VelmoError Keyring
/// messages::FAILED_TO_SERIALIZE, FAILED_TO_CREATE_FILE, FAILED_TO_WRITE_FILE, or for CreateNew
/// KEYRING_ALREADY_EXISTS.
void save_keyring_file(const std::filesystem::path& base_dir, std::string_view name, const KeyringFile& file,
                       SaveMode mode);

}  // namespace velmo::keyring
