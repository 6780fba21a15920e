#include "core/keyring/file_provider.hpp"

#include <algorithm>
#include <system_error>

#include "core/crypto/secure_buffer.hpp"
#include "core/error/velmo_error.hpp"
#include "core/io/regular_file.hpp"
#include "core/keyring/derivation.hpp"
#include "core/keyring/encryption.hpp"
#include "core/keyring/messages.hpp"
#include "core/keyring/mnemonic.hpp"

namespace velmo::keyring {

namespace fs = std::filesystem;

namespace {

/// The info of a stored pair, from the file alone.
DerivedKeypairInfo info_of(const StoredKeypair& stored) {
    const ledger::Pubkey pubkey(stored.pubkey);
    return DerivedKeypairInfo{pubkey.to_string(), stored.derivation_path, pubkey, stored.index};
}

StoredKeypair stored_of(const ledger::Keypair& signing_key, std::string_view password,
                        std::optional<std::string> derivation_path, KeypairIndex index) {
    return StoredKeypair{signing_key.pubkey().bytes(), encrypt_keypair(signing_key, password),
                         std::move(derivation_path), index};
}

/// Refuses a pair whose stored public key is not the one its decrypted secret key gives.
void check_stored_pubkey(const StoredKeypair& stored, const ledger::Keypair& decrypted) {
    if (decrypted.pubkey().bytes() != stored.pubkey) {
        throw keyring_error(messages::PUBKEY_DOES_NOT_MATCH, {std::to_string(stored.index)});
    }
}

/// The first stored pair must open with the password (any failure is Password messages::INVALID_PASSWORD) and be
/// the pair its stored public key names. A file without pairs accepts any password.
void check_password(const KeyringFile& file, std::string_view password) {
    if (file.keypairs.empty()) return;
    const StoredKeypair& first = file.keypairs.front();
    const ledger::Keypair decrypted = [&] {
        try {
            return decrypt_keypair(first.encrypted_keypair, password);
        } catch (const error::VelmoError&) {
            throw error::VelmoError::password(std::string(messages::INVALID_PASSWORD));
        }
    }();
    check_stored_pubkey(first, decrypted);
}

/// A stored phrase must give the keyring's first stored pair, the pair the keyring was made with: otherwise
/// pairs derived from it would belong to whoever wrote the phrase. A file without pairs has nothing to vouch
/// for its phrase (the provider never writes one).
void check_mnemonic(const KeyringFile& file) {
    bool gives_first = false;
    if (!file.keypairs.empty()) {
        try {
            const ledger::Keypair first = keyring::derive_keypair(*file.mnemonic, std::nullopt, 0);
            gives_first = first.pubkey().bytes() == file.keypairs.front().pubkey;
        } catch (const error::VelmoError&) {
            // a phrase that is no longer valid gives no pair at all
        }
    }
    if (!gives_first) throw keyring_error(messages::MNEMONIC_DOES_NOT_MATCH);
}

/// Wipes the phrase of a file read for one operation when the operation ends; the record itself is plain.
class PhraseWipe {
public:
    explicit PhraseWipe(KeyringFile& file) noexcept : m_file(file) {}
    PhraseWipe(const PhraseWipe&) = delete;
    PhraseWipe& operator=(const PhraseWipe&) = delete;
    ~PhraseWipe() {
        if (m_file.mnemonic) (void)crypto::SecretString::adopt(std::move(*m_file.mnemonic));
    }

private:
    KeyringFile& m_file;
};

KeypairIndex next_index_of(const KeyringFile& file) {
    if (file.keypairs.empty()) return 0;
    const auto highest = std::max_element(file.keypairs.begin(), file.keypairs.end(),
                                          [](const auto& a, const auto& b) { return a.index < b.index; });
    return index_after(highest->index);
}

}  // namespace

void FileKeyringProvider::prepare_new() { make_base_dir(); }

void FileKeyringProvider::make_base_dir() const {
    if (io::has_nul(m_base_dir)) throw error::VelmoError::io(std::string(io::NUL_IN_PATH));
    std::error_code code;
    fs::create_directories(m_base_dir, code);
    if (code) throw error::VelmoError::io(io::os_error_text(code.value()));
}

void FileKeyringProvider::check_exists(std::string_view name) {
    if (!exists(name)) throw keyring_error(messages::KEYRING_NOT_FOUND, {name});
}

KeyringFile FileKeyringProvider::read_existing(std::string_view name) {
    check_exists(name);
    return read_keyring_file(m_base_dir, name);
}

void FileKeyringProvider::store_new(const Keyring& keyring, std::string_view password) {
    const DerivedKeypair& first = keyring.keypairs().at(0);
    KeyringFile file{keyring.name(), std::nullopt, {}};
    if (const auto phrase = keyring.mnemonic()) file.mnemonic.emplace(*phrase);
    const PhraseWipe wipe(file);
    file.keypairs.push_back(stored_of(first.signing_key(), password, first.derivation_path(), 0));
    const KeyringFileLock lock(m_base_dir, keyring.name());
    save_keyring_file(m_base_dir, keyring.name(), file, SaveMode::CreateNew);
}

bool FileKeyringProvider::exists(std::string_view name) {
    check_keyring_name(name);
    if (io::has_nul(m_base_dir)) return false;
    std::error_code code;
    const fs::file_status status = fs::status(keyring_file_path(m_base_dir, name), code);
    return !code && fs::exists(status);
}

Keyring FileKeyringProvider::load(std::string_view name, std::string_view password) {
    KeyringFile file = read_existing(name);
    const PhraseWipe wipe(file);
    if (file.keypairs.empty()) throw keyring_error(messages::KEYRING_HAS_NO_KEYPAIRS);
    const StoredKeypair& first = file.keypairs.front();
    ledger::Keypair first_key = decrypt_keypair(first.encrypted_keypair, password);
    check_stored_pubkey(first, first_key);
    if (file.mnemonic) check_mnemonic(file);
    // The first stored pair is pair 0 whatever its stored index.
    Keyring keyring(std::string(name), std::move(first_key), file.mnemonic, first.derivation_path);
    for (std::size_t i = 1; i < file.keypairs.size(); ++i) {
        const StoredKeypair& stored = file.keypairs[i];
        ledger::Keypair key = decrypt_keypair(stored.encrypted_keypair, password);
        check_stored_pubkey(stored, key);
        keyring.add_keypair(DerivedKeypair(stored.index, std::move(key), stored.derivation_path));
    }
    return keyring;
}

std::vector<std::string> FileKeyringProvider::list() {
    std::error_code code;
    if (!io::has_nul(m_base_dir)) (void)fs::status(m_base_dir, code);
    if (code || io::has_nul(m_base_dir)) {
        make_base_dir();  // makes a missing folder, refuses a path no folder can have
        return {};
    }
    fs::directory_iterator entry(m_base_dir, code);
    if (code) throw keyring_error(messages::FAILED_TO_READ_DIRECTORY, {io::os_error_text(code.value())});
    std::vector<std::string> names;
    for (; entry != fs::directory_iterator(); entry.increment(code)) {
        if (code) break;
        std::optional<std::string> name = keyring_name_of_file(entry->path().filename().native());
        // A file such as "..keyring" would give a name that no operation accepts.
        if (name && is_valid_keyring_name(*name)) names.push_back(std::move(*name));
    }
    if (code) throw keyring_error(messages::FAILED_TO_READ_DIRECTORY_ENTRY, {io::os_error_text(code.value())});
    std::stable_sort(names.begin(), names.end());
    return names;
}

std::vector<DerivedKeypairInfo> FileKeyringProvider::list_keypairs(std::string_view name) {
    const KeyringFile file = read_existing(name);
    std::vector<DerivedKeypairInfo> infos;
    infos.reserve(file.keypairs.size());
    for (const StoredKeypair& stored : file.keypairs) infos.push_back(info_of(stored));
    std::stable_sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return infos;
}

ledger::Pubkey FileKeyringProvider::get_public_key(std::string_view name) {
    const KeyringFile file = read_existing(name);
    if (file.keypairs.empty()) throw keyring_error(messages::KEYRING_HAS_NO_KEYPAIRS);
    return ledger::Pubkey(file.keypairs.front().pubkey);
}

DerivedKeypairInfo FileKeyringProvider::get_keypair_info(std::string_view name, KeypairIndex index) {
    const KeyringFile file = read_existing(name);
    const auto found = std::find_if(file.keypairs.begin(), file.keypairs.end(),
                                    [&](const StoredKeypair& stored) { return stored.index == index; });
    if (found == file.keypairs.end()) {
        throw keyring_error(messages::FILE_KEYPAIR_NOT_FOUND, {std::to_string(index), name});
    }
    return info_of(*found);
}

std::vector<std::pair<std::string, DerivedKeypairInfo>> FileKeyringProvider::list_public_keys() {
    std::vector<std::pair<std::string, DerivedKeypairInfo>> keys;
    for (std::string& name : list()) {
        std::optional<KeyringFile> file;
        try {
            file = read_keyring_file(m_base_dir, name);
        } catch (const error::VelmoError&) {
            continue;  // unreadable or damaged files are left out, not reported
        }
        if (file->keypairs.empty()) continue;
        DerivedKeypairInfo info = info_of(file->keypairs.front());
        keys.emplace_back(std::move(name), std::move(info));
    }
    return keys;
}

KeypairIndex FileKeyringProvider::next_keypair_index(std::string_view name) {
    return next_index_of(read_existing(name));
}

DerivedKeypairInfo FileKeyringProvider::derive_keypair(std::string_view name, KeypairIndex index,
                                                       std::string_view password) {
    check_exists(name);
    // Held from the read to the rename: a change made meanwhile by another process would be lost.
    const KeyringFileLock lock(m_base_dir, name);
    KeyringFile file = read_keyring_file(m_base_dir, name);
    const PhraseWipe wipe(file);
    check_password(file, password);
    const bool taken = std::any_of(file.keypairs.begin(), file.keypairs.end(),
                                   [&](const StoredKeypair& stored) { return stored.index == index; });
    if (taken) throw keyring_error(messages::KEYPAIR_ALREADY_EXISTS, {std::to_string(index)});
    if (!file.mnemonic) throw keyring_error(messages::NO_MNEMONIC);
    check_mnemonic(file);
    const ledger::Keypair signing_key = keyring::derive_keypair(*file.mnemonic, std::nullopt, index);
    file.keypairs.push_back(stored_of(signing_key, password, kit_derivation_path(index), index));
    save_keyring_file(m_base_dir, name, file, SaveMode::Replace);
    return info_of(file.keypairs.back());
}

DerivedKeypairInfo FileKeyringProvider::import_secret_key(std::string_view name, crypto::ByteView secret_key,
                                                          std::optional<std::string_view> derivation_path,
                                                          std::string_view password) {
    check_secret_key_length(secret_key);
    check_exists(name);
    // Held from the read to the rename: a change made meanwhile by another process would be lost.
    const KeyringFileLock lock(m_base_dir, name);
    KeyringFile file = read_keyring_file(m_base_dir, name);
    const PhraseWipe wipe(file);
    check_password(file, password);
    const ledger::Keypair signing_key = ledger::Keypair::from_seed(
        std::span<const crypto::Byte, ledger::KEYPAIR_SECRET_KEY_BYTES>(secret_key.data(), secret_key.size()));
    const KeypairIndex index = next_index_of(file);
    std::optional<std::string> path;
    if (derivation_path) path.emplace(*derivation_path);
    file.keypairs.push_back(stored_of(signing_key, password, std::move(path), index));
    save_keyring_file(m_base_dir, name, file, SaveMode::Replace);
    return info_of(file.keypairs.back());
}

}  // namespace velmo::keyring
