#pragma once
// The keyring store interface, implemented by the file provider and the in-memory provider. Every operation
// blocks until it has its value and throws VelmoError on failure.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::keyring {

/// Every operation that takes a name first refuses, with Keyring messages::INVALID_KEYRING_NAME, a name that is
/// empty, "." or "..", or holds '/', '\\' or NUL: a name must never reach outside the store. Only
/// import_secret_key checks something before, the key's length.
class KeyringProvider {
public:
    virtual ~KeyringProvider() = default;

    // The three ways to make a keyring share one flow: a name already taken is refused (Keyring
    // messages::KEYRING_ALREADY_EXISTS), then the store is readied, then the keyring is made and stored.
    /// A new keyring with one random pair at index 0 and no mnemonic.
    Keyring create(std::string_view name, std::string_view password);
    /// A new keyring whose pair 0 is derived from a new phrase of `strength` bits (128 or 256); returns it and
    /// the phrase (in a self-wiping buffer: the caller hands it on once). Another strength is refused (Keyring
    /// messages::INVALID_MNEMONIC_STRENGTH) as the phrase is made, after the store is readied.
    std::pair<Keyring, crypto::SecretString> create_with_mnemonic(std::string_view name, std::uint32_t strength,
                                                                  std::string_view password);
    /// A new keyring whose pair 0 is derived from `mnemonic`, which is kept exactly as given. A phrase that is
    /// not valid is refused (Keyring messages::INVALID_BIP39_PHRASE) before the store is readied.
    Keyring recover_from_mnemonic(std::string_view name, std::string_view mnemonic, std::string_view password);
    /// The stored keyring with every pair, active pair 0.
    virtual Keyring load(std::string_view name, std::string_view password) = 0;
    /// Stored names, ascending by bytes.
    virtual std::vector<std::string> list() = 0;
    /// Info of every stored pair, ascending by index. Decrypts nothing.
    virtual std::vector<DerivedKeypairInfo> list_keypairs(std::string_view name) = 0;
    virtual bool exists(std::string_view name) = 0;
    /// Adds the pair at `index` (derived on the kit's path when the keyring has a mnemonic).
    virtual DerivedKeypairInfo derive_keypair(std::string_view name, KeypairIndex index,
                                              std::string_view password) = 0;
    /// Adds the 32-byte secret key under the next index.
    virtual DerivedKeypairInfo import_secret_key(std::string_view name, crypto::ByteView secret_key,
                                                 std::optional<std::string_view> derivation_path,
                                                 std::string_view password) = 0;
    /// Every keyring's name with the info of its first pair, ascending by name.
    virtual std::vector<std::pair<std::string, DerivedKeypairInfo>> list_public_keys() = 0;
    virtual ledger::Pubkey get_public_key(std::string_view name) = 0;
    /// Runs list_keypairs.
    std::vector<DerivedKeypairInfo> get_keypairs_info(std::string_view name);
    virtual DerivedKeypairInfo get_keypair_info(std::string_view name, KeypairIndex index) = 0;
    /// The highest index held plus one, or 0 when none is held.
    virtual KeypairIndex next_keypair_index(std::string_view name) = 0;

private:
    /// Readies the store for a new keyring whose name was found free (a file store makes its folder).
    virtual void prepare_new() {}
    /// Stores the new `keyring` with `password`, refusing a name taken since it was found free.
    virtual void store_new(const Keyring& keyring, std::string_view password) = 0;
};

/// A Keyring error with the fixed `text`, or with `pattern` filled with `values` in order.
[[nodiscard]] error::VelmoError keyring_error(std::string_view text);
[[nodiscard]] error::VelmoError keyring_error(std::string_view pattern,
                                              std::initializer_list<std::string_view> values);

/// Whether a store accepts the name: not empty, not "." or "..", and no '/', '\\' or NUL.
[[nodiscard]] bool is_valid_keyring_name(std::string_view name) noexcept;

/// Throws VelmoError Keyring messages::INVALID_KEYRING_NAME unless is_valid_keyring_name.
void check_keyring_name(std::string_view name);

/// The index after `highest`. Throws VelmoError Keyring messages::NO_INDEX_AFTER_HIGHEST at 4294967295 rather
/// than wrapping to 0 and shadowing pair 0.
KeypairIndex index_after(KeypairIndex highest);

/// Throws VelmoError Keyring messages::INVALID_SECRET_KEY_LENGTH unless 32 bytes.
void check_secret_key_length(crypto::ByteView secret_key);

}  // namespace velmo::keyring
