/*
 * Holds the provider logic shared by every store: the three creation flows built on the virtual
 * exists, prepare_new and store_new, plus the name, index and key-length checks and the error
 * helpers. A creation checks that the name is free, readies the store, builds the keyring and
 * hands it to store_new, which must refuse a name taken in between.
 */
#include "core/keyring/provider.hpp"

#include <limits>
#include <string>

#include "core/keyring/messages.hpp"
#include "core/keyring/mnemonic.hpp"

namespace velmo::keyring {

Keyring KeyringProvider::create(std::string_view name, std::string_view password) {
    // exists also checks the name, so an invalid name is refused here first.
    if (exists(name)) throw keyring_error(messages::KEYRING_ALREADY_EXISTS, {name});
    prepare_new();
    Keyring keyring(std::string(name), ledger::Keypair::generate(), std::nullopt, std::nullopt);
    store_new(keyring, password);
    return keyring;
}

std::pair<Keyring, crypto::SecretString> KeyringProvider::create_with_mnemonic(std::string_view name,
                                                                                std::uint32_t strength,
                                                                                std::string_view password) {
    if (exists(name)) throw keyring_error(messages::KEYRING_ALREADY_EXISTS, {name});
    prepare_new();
    // A bad strength throws here, after prepare_new has already run.
    crypto::SecretString phrase = generate_mnemonic_with_strength(strength);
    Keyring keyring = keyring_from_mnemonic(name, phrase.view());
    store_new(keyring, password);
    // The phrase is moved out, so it stays in its self-wiping buffer on the way to the caller.
    return {std::move(keyring), std::move(phrase)};
}

Keyring KeyringProvider::recover_from_mnemonic(std::string_view name, std::string_view mnemonic,
                                               std::string_view password) {
    if (exists(name)) throw keyring_error(messages::KEYRING_ALREADY_EXISTS, {name});
    // Checked before prepare_new, so a bad phrase leaves the store untouched; the detailed reason
    // is replaced by one fixed text.
    if (!is_valid_mnemonic(mnemonic)) throw keyring_error(messages::INVALID_BIP39_PHRASE);
    prepare_new();
    Keyring keyring = keyring_from_mnemonic(name, mnemonic);
    store_new(keyring, password);
    return keyring;
}

std::vector<DerivedKeypairInfo> KeyringProvider::get_keypairs_info(std::string_view name) {
    return list_keypairs(name);
}

error::VelmoError keyring_error(std::string_view text) { return error::VelmoError::keyring(std::string(text)); }

error::VelmoError keyring_error(std::string_view pattern, std::initializer_list<std::string_view> values) {
    return error::VelmoError::keyring(messages::fill(pattern, values));
}

bool is_valid_keyring_name(std::string_view name) noexcept {
    // The three-character view is needed to put NUL in the set, since a plain literal would end at
    // it. Names such as "..a" and "a.b" pass.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void check_keyring_name(std::string_view name) {
    if (!is_valid_keyring_name(name)) throw keyring_error(messages::INVALID_KEYRING_NAME, {name});
}

KeypairIndex index_after(KeypairIndex highest) {
    // The largest index has no successor, so it is an error instead of highest + 1.
    if (highest == std::numeric_limits<KeypairIndex>::max()) {
        throw keyring_error(messages::NO_INDEX_AFTER_HIGHEST, {std::to_string(highest)});
    }
    return highest + 1;
}

void check_secret_key_length(crypto::ByteView secret_key) {
    // Exactly 32 bytes are accepted, so a 64-byte secret-plus-public form is refused as well.
    if (secret_key.size() != ledger::KEYPAIR_SECRET_KEY_BYTES) {
        throw keyring_error(messages::INVALID_SECRET_KEY_LENGTH, {std::to_string(secret_key.size())});
    }
}

}  // namespace velmo::keyring
