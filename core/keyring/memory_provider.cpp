/*
 * Keeps keyrings in one map guarded by a shared_mutex, both held in a Store that every copy of the
 * provider points to. Reads (exists, load and the listings) take the lock shared, and writes
 * (store_new, derive_keypair, import_secret_key) take it exclusive. entry_of is only called while
 * one of these locks is held. Calls that need a password compare it with the one stored beside the
 * keyring, after the name is found, so an unknown name is reported before a wrong password.
 */
#include "core/keyring/memory_provider.hpp"

#include <mutex>

#include "core/crypto/secret_memory.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/derivation.hpp"
#include "core/keyring/messages.hpp"
#include "core/keyring/mnemonic.hpp"

namespace velmo::keyring {

namespace {

/// Constant time in the content; only the length may show.
void check_password(const crypto::SecretString& stored, std::string_view given) {
    // Both sides are compared as raw bytes with no normalisation, so a password must match the
    // stored one byte for byte.
    if (!crypto::constant_time_equal(crypto::as_bytes(stored.view()), crypto::as_bytes(given))) {
        throw error::VelmoError::password(std::string(messages::INVALID_PASSWORD));
    }
}

// Backs list_keypairs; the vector is sized once from the pair count before filling.
std::vector<DerivedKeypairInfo> infos_of(const Keyring& keyring) {
    std::vector<DerivedKeypairInfo> infos;
    infos.reserve(keyring.keypairs().size());
    // The map is ordered by index.
    for (const auto& [index, keypair] : keyring.keypairs()) infos.push_back(keypair.to_info());
    return infos;
}

// Gives the highest held index plus one, read from the map's last key. For indices {0, 1, 5} it
// gives 6, not 3, so gaps are never refilled. An empty keyring gives 0, and a keyring holding
// 4294967295 makes index_after throw.
KeypairIndex next_index_of(const Keyring& keyring) {
    if (keyring.keypairs().empty()) return 0;
    return index_after(keyring.keypairs().rbegin()->first);
}

}  // namespace

// Each default-built provider gets its own store, while copies share the pointer and so share the
// same keyrings and lock.
InMemoryKeyringProvider::InMemoryKeyringProvider() : m_store(std::make_shared<Store>()) {}

// The map's std::less<> comparator lets a string_view be looked up without building a std::string.
// A missing name throws the not-found error carrying the name instead of returning null, so
// callers need no check.
InMemoryKeyringProvider::Entry& InMemoryKeyringProvider::entry_of(std::string_view name) {
    const auto found = m_store->keyrings.find(name);
    if (found == m_store->keyrings.end()) throw keyring_error(messages::KEYRING_NOT_FOUND, {name});
    return found->second;
}

void InMemoryKeyringProvider::store_new(const Keyring& keyring, std::string_view password) {
    // The lock is exclusive because the map changes. try_emplace leaves an existing entry
    // untouched, so losing the race never overwrites the first keyring or its password.
    const std::unique_lock lock(m_store->lock);
    // Checked again here: two creates of one name may both have passed the first check.
    const bool inserted =
        m_store->keyrings.try_emplace(keyring.name(), Entry{keyring, crypto::SecretString(password)}).second;
    if (!inserted) throw keyring_error(messages::KEYRING_ALREADY_EXISTS, {keyring.name()});
}

bool InMemoryKeyringProvider::exists(std::string_view name) {
    // The name is refused before the lock is taken, so an invalid name throws instead of just
    // reporting false.
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    return m_store->keyrings.find(name) != m_store->keyrings.end();
}

Keyring InMemoryKeyringProvider::load(std::string_view name, std::string_view password) {
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    // The lookup comes before the password check, so a missing keyring gives KEYRING_NOT_FOUND
    // whatever password is given.
    const Entry& entry = entry_of(name);
    check_password(entry.password, password);
    return entry.keyring;
}

std::vector<std::string> InMemoryKeyringProvider::list() {
    const std::shared_lock lock(m_store->lock);
    std::vector<std::string> names;
    names.reserve(m_store->keyrings.size());
    // Names come out in the map's order, ascending by bytes.
    for (const auto& [name, entry] : m_store->keyrings) names.push_back(name);
    return names;
}

std::vector<DerivedKeypairInfo> InMemoryKeyringProvider::list_keypairs(std::string_view name) {
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    return infos_of(entry_of(name).keyring);
}

ledger::Pubkey InMemoryKeyringProvider::get_public_key(std::string_view name) {
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    return entry_of(name).keyring.pubkey();
}

DerivedKeypairInfo InMemoryKeyringProvider::get_keypair_info(std::string_view name, KeypairIndex index) {
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    const Keyring& keyring = entry_of(name).keyring;
    // Returns null for an index that is not held, and the error then names both the index and the
    // keyring.
    const DerivedKeypair* keypair = keyring.get_keypair(index);
    if (keypair == nullptr) {
        throw keyring_error(messages::MEMORY_KEYPAIR_NOT_FOUND, {std::to_string(index), keyring.name()});
    }
    return keypair->to_info();
}

std::vector<std::pair<std::string, DerivedKeypairInfo>> InMemoryKeyringProvider::list_public_keys() {
    const std::shared_lock lock(m_store->lock);
    std::vector<std::pair<std::string, DerivedKeypairInfo>> keys;
    keys.reserve(m_store->keyrings.size());
    for (const auto& [name, entry] : m_store->keyrings) {
        // The keyring's active index picks the pair reported for each name.
        const DerivedKeypair* active = entry.keyring.get_keypair(entry.keyring.active_index());
        keys.emplace_back(name, active->to_info());
    }
    return keys;
}

KeypairIndex InMemoryKeyringProvider::next_keypair_index(std::string_view name) {
    check_keyring_name(name);
    const std::shared_lock lock(m_store->lock);
    return next_index_of(entry_of(name).keyring);
}

DerivedKeypairInfo InMemoryKeyringProvider::derive_keypair(std::string_view name, KeypairIndex index,
                                                           std::string_view password) {
    // exists checks the name and takes and drops the shared lock itself. It must run before the
    // exclusive lock below, because std::shared_mutex is not recursive and locking it again from
    // this thread is undefined.
    if (!exists(name)) throw keyring_error(messages::KEYRING_NOT_FOUND, {name});
    // Held from the look-up to the insertion, so that pairs added at once to one keyring are never lost.
    const std::unique_lock lock(m_store->lock);
    Entry& entry = entry_of(name);
    check_password(entry.password, password);
    // Any free index is accepted, not only the next one, and a held index is refused rather than
    // replaced.
    if (entry.keyring.get_keypair(index) != nullptr) {
        throw keyring_error(messages::KEYPAIR_ALREADY_EXISTS, {std::to_string(index)});
    }
    const std::optional<std::string_view> mnemonic = entry.keyring.mnemonic();
    // With a mnemonic, the pair is derived without a passphrase on the kit's path for this index,
    // and that path is recorded. Without one, it is a fresh random key with no path. If derivation
    // throws, nothing has been added.
    DerivedKeypair keypair = mnemonic ? DerivedKeypair(index, keyring::derive_keypair(*mnemonic, std::nullopt, index),
                                                       kit_derivation_path(index))
                                      : DerivedKeypair(index, ledger::Keypair::generate(), std::nullopt);
    // The info is taken before the pair is moved into the keyring.
    DerivedKeypairInfo info = keypair.to_info();
    entry.keyring.add_keypair(std::move(keypair));
    return info;
}

DerivedKeypairInfo InMemoryKeyringProvider::import_secret_key(std::string_view name, crypto::ByteView secret_key,
                                                              std::optional<std::string_view> derivation_path,
                                                              std::string_view password) {
    // The key length is checked before the name, the one exception to the name-first rule.
    check_secret_key_length(secret_key);
    check_keyring_name(name);
    const std::unique_lock lock(m_store->lock);
    Entry& entry = entry_of(name);
    check_password(entry.password, password);
    // The imported key takes the index after the highest held, the same value next_keypair_index
    // reports.
    const KeypairIndex index = next_index_of(entry.keyring);
    std::optional<std::string> path;
    // The path is copied into an owned string, so the stored pair does not depend on the caller's
    // buffer.
    if (derivation_path) path.emplace(*derivation_path);
    // The span's fixed extent matches the data because the length was checked at the top.
    DerivedKeypair keypair(index,
                           ledger::Keypair::from_seed(std::span<const crypto::Byte, ledger::KEYPAIR_SECRET_KEY_BYTES>(
                               secret_key.data(), secret_key.size())),
                           std::move(path));
    DerivedKeypairInfo info = keypair.to_info();
    entry.keyring.add_keypair(std::move(keypair));
    return info;
}

}  // namespace velmo::keyring
