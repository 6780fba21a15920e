#pragma once
// Keyrings: named sets of Ed25519 key pairs by unsigned 32-bit index, one of them active.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::keyring {

using KeypairIndex = std::uint32_t;
using SecretKey = crypto::SecretArray<ledger::KEYPAIR_SECRET_KEY_BYTES>;

/// The public description of one pair; no secret material. Members in the kit's declaration order.
struct DerivedKeypairInfo {
    std::string pubkey_string;                   // base58 of `pubkey`
    std::optional<std::string> derivation_path;
    ledger::Pubkey pubkey;
    KeypairIndex index = 0;

    friend bool operator==(const DerivedKeypairInfo&, const DerivedKeypairInfo&) = default;
};

/// One key pair of a keyring. The secret key is wiped when the pair is dropped or overwritten (the signing key
/// lives in a self-wiping buffer). Copying is the kit's `clone`: same secret, public key, path and index.
class DerivedKeypair {
public:
    DerivedKeypair(KeypairIndex index, ledger::Keypair signing_key, std::optional<std::string> derivation_path);

    KeypairIndex index() const noexcept { return m_index; }
    const ledger::Keypair& signing_key() const noexcept { return m_signing_key; }
    /// Always the key derived from the secret: the signing key carries it.
    const ledger::Pubkey& pubkey() const noexcept { return m_signing_key.pubkey(); }
    const std::optional<std::string>& derivation_path() const noexcept { return m_derivation_path; }

    /// The Ed25519 signature of `message` by this pair. Cannot fail.
    ledger::Signature sign(crypto::ByteView message) const;
    std::string pubkey_string() const;
    DerivedKeypairInfo to_info() const;

private:
    KeypairIndex m_index;
    ledger::Keypair m_signing_key;
    std::optional<std::string> m_derivation_path;
};

/// A named set of key pairs with an optional BIP-39 phrase (kept as plain text, in a self-wiping buffer, so that
/// no copy of it stays in freed memory once the keyring is dropped) and one active pair.
/// Invariant: the active index names a pair; nothing removes a pair. Reads may run concurrently; the owner
/// serialises `add_keypair` and `set_active_keypair`.
class Keyring {
public:
    using Keypairs = std::map<KeypairIndex, DerivedKeypair>;

    /// The kit's `Keyring::new`: one pair at index 0 from `signing_key` and `derivation_path`, active. Checks
    /// nothing and cannot fail. The keyring keeps its own copy of the phrase.
    Keyring(std::string name, ledger::Keypair signing_key, std::optional<std::string_view> mnemonic,
            std::optional<std::string> derivation_path);

    const std::string& name() const noexcept { return m_name; }
    /// A view of the keyring's own copy of the phrase, valid while the keyring lives unchanged.
    std::optional<std::string_view> mnemonic() const noexcept {
        return m_mnemonic ? std::optional(m_mnemonic->view()) : std::nullopt;
    }
    KeypairIndex active_index() const noexcept { return m_active_index; }
    const Keypairs& keypairs() const noexcept { return m_keypairs; }

    /// Inserts the pair under its own index, replacing (and wiping) a pair already there. The active index stays.
    void add_keypair(DerivedKeypair keypair);
    /// The pair at `index`, or nullptr.
    const DerivedKeypair* get_keypair(KeypairIndex index) const;
    /// Base58 public keys of every pair, in map order (callers must not rely on the order).
    std::vector<std::string> get_keypairs() const;
    /// Every index, in map order (callers must not rely on the order).
    std::vector<KeypairIndex> list_keypairs() const;

    // The active pair. Each throws Panic messages::ACTIVE_KEYPAIR_MUST_EXIST if the invariant is broken.
    /// A fresh copy of the active pair's 32-byte secret key.
    SecretKey keypair_bytes() const;
    const ledger::Pubkey& pubkey() const;
    std::string pubkey_string() const;
    ledger::Signature sign(crypto::ByteView message) const;
    /// Strict Ed25519 verification under the active public key; any rejection is false.
    [[nodiscard]] bool verify_signature(crypto::ByteView message, const ledger::Signature& signature) const;

    /// Signs with the pair at `index`. Throws VelmoError Keyring messages::KEYPAIR_INDEX_NOT_FOUND.
    ledger::Signature sign_with_keypair(crypto::ByteView message, KeypairIndex index) const;
    /// Makes `index` active. Throws VelmoError Keyring messages::KEYPAIR_NOT_FOUND (and changes nothing) when absent.
    void set_active_keypair(KeypairIndex index);

private:
    const DerivedKeypair& active() const;

    std::string m_name;
    std::optional<crypto::SecretString> m_mnemonic;
    Keypairs m_keypairs;
    KeypairIndex m_active_index = 0;
};

}  // namespace velmo::keyring
