/*
 * Each DerivedKeypair wraps a signing key, and a Keyring keeps its pairs in a map by index
 * together with an active index. Every operation on the active pair goes through active(), which
 * turns a missing pair into a Panic. Lookups by an index the caller gives throw a keyring error
 * instead.
 */
#include "core/keyring/keyring.hpp"

#include <string>
#include <utility>

#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"
#include "core/panic.hpp"

namespace velmo::keyring {

DerivedKeypair::DerivedKeypair(KeypairIndex index, ledger::Keypair signing_key,
                               std::optional<std::string> derivation_path)
    : m_index(index), m_signing_key(std::move(signing_key)), m_derivation_path(std::move(derivation_path)) {}

ledger::Signature DerivedKeypair::sign(crypto::ByteView message) const {
    return m_signing_key.try_sign_message(message);
}

std::string DerivedKeypair::pubkey_string() const {
    return pubkey().to_string();
}

DerivedKeypairInfo DerivedKeypair::to_info() const {
    return DerivedKeypairInfo{pubkey_string(), m_derivation_path, pubkey(), m_index};
}

Keyring::Keyring(std::string name, ledger::Keypair signing_key, std::optional<std::string_view> mnemonic,
                 std::optional<std::string> derivation_path)
    : m_name(std::move(name)) {
    if (mnemonic) m_mnemonic.emplace(*mnemonic);
    // m_active_index defaults to 0, so this insert is what makes the active index name a pair from
    // construction on.
    m_keypairs.emplace(0, DerivedKeypair(0, std::move(signing_key), std::move(derivation_path)));
}

void Keyring::add_keypair(DerivedKeypair keypair) {
    const KeypairIndex index = keypair.index();
    // Assignment over an existing pair overwrites its secret in place.
    m_keypairs.insert_or_assign(index, std::move(keypair));
}

const DerivedKeypair* Keyring::get_keypair(KeypairIndex index) const {
    const auto found = m_keypairs.find(index);
    return found == m_keypairs.end() ? nullptr : &found->second;
}

std::vector<std::string> Keyring::get_keypairs() const {
    std::vector<std::string> keys;
    keys.reserve(m_keypairs.size());
    for (const auto& [index, keypair] : m_keypairs) keys.push_back(keypair.pubkey_string());
    return keys;
}

std::vector<KeypairIndex> Keyring::list_keypairs() const {
    std::vector<KeypairIndex> indices;
    indices.reserve(m_keypairs.size());
    for (const auto& [index, keypair] : m_keypairs) indices.push_back(index);
    return indices;
}

const DerivedKeypair& Keyring::active() const {
    const DerivedKeypair* keypair = get_keypair(m_active_index);
    // Reached only if the invariant is broken; a missing index given by a caller is reported as a
    // keyring error by sign_with_keypair and set_active_keypair instead.
    if (keypair == nullptr) throw Panic(std::string(messages::ACTIVE_KEYPAIR_MUST_EXIST));
    return *keypair;
}

SecretKey Keyring::keypair_bytes() const {
    // Copies the secret into a fresh SecretKey, so the caller holds its own copy apart from the
    // keyring's.
    return SecretKey(active().signing_key().secret());
}

const ledger::Pubkey& Keyring::pubkey() const {
    return active().pubkey();
}

std::string Keyring::pubkey_string() const {
    return active().pubkey_string();
}

ledger::Signature Keyring::sign(crypto::ByteView message) const {
    return active().sign(message);
}

bool Keyring::verify_signature(crypto::ByteView message, const ledger::Signature& signature) const {
    // Checks only against the active pair's public key, so a signature made by another pair of
    // this keyring is rejected.
    return signature.verify(active().pubkey(), message);
}

ledger::Signature Keyring::sign_with_keypair(crypto::ByteView message, KeypairIndex index) const {
    const DerivedKeypair* keypair = get_keypair(index);
    if (keypair == nullptr) {
        throw error::VelmoError::keyring(messages::fill(messages::KEYPAIR_INDEX_NOT_FOUND, {std::to_string(index)}));
    }
    return keypair->sign(message);
}

void Keyring::set_active_keypair(KeypairIndex index) {
    // The check comes before the assignment, so a failed call leaves the active index unchanged
    // and the invariant intact.
    if (get_keypair(index) == nullptr) throw error::VelmoError::keyring(std::string(messages::KEYPAIR_NOT_FOUND));
    m_active_index = index;
}

}  // namespace velmo::keyring
