/*
 * Seals a key pair's 32-byte secret key under a key derived from a password, and opens it again.
 * The blob is the salt, then the nonce, then the GCM output (ciphertext followed by tag).
 * decrypt_keypair reads the salt and nonce back at the fixed offsets that encrypt_keypair wrote
 * them to.
 */
#include "core/keyring/encryption.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "core/crypto/pbkdf2.hpp"
#include "core/crypto/random.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

namespace {

error::VelmoError encryption_error(std::string_view text) {
    return error::VelmoError::encryption(std::string(text));
}

}  // namespace

crypto::Aes256GcmKey derive_key(std::string_view password, const KeySalt& salt) {
    // The derivation returns an empty result on failure, and that becomes the Encryption error
    // below.
    const auto key = crypto::pbkdf2_hmac_sha256(crypto::AES256_GCM_KEY_BYTES, salt, KEY_PBKDF2_ROUNDS,
                                                crypto::as_bytes(password));
    if (!key) throw encryption_error(messages::FAILED_TO_CREATE_ENCRYPTION_KEY);
    return crypto::Aes256GcmKey(key->view());
}

crypto::Bytes encrypt_keypair(const ledger::Keypair& signing_key, std::string_view password) {
    // The OS source behind random_bytes cannot fail once initialised, so there is no salt or nonce failure.
    KeySalt salt{};
    // A fresh salt and nonce on each call mean the same key and password give a different blob
    // every time.
    crypto::random_bytes(salt);
    crypto::AesGcmNonce nonce{};
    crypto::random_bytes(nonce);
    const crypto::Aes256GcmKey key = derive_key(password, salt);
    // No associated data: the salt and nonce are not authenticated separately, but changing either
    // gives a different key or nonce, and authentication then fails.
    const auto sealed = crypto::aes256_gcm_encrypt(signing_key.secret(), {}, nonce, key);
    if (!sealed) throw encryption_error(messages::FAILED_TO_ENCRYPT_KEYPAIR);
    crypto::Bytes blob;
    blob.reserve(KEY_BLOB_BYTES);
    blob.insert(blob.end(), salt.begin(), salt.end());
    blob.insert(blob.end(), nonce.begin(), nonce.end());
    blob.insert(blob.end(), sealed->begin(), sealed->end());
    return blob;
}

ledger::Keypair decrypt_keypair(crypto::ByteView blob, std::string_view password) {
    // Checked before copying so that both copy_n calls stay inside the blob.
    if (blob.size() < KEY_BLOB_MIN_BYTES) throw encryption_error(messages::INVALID_ENCRYPTED_DATA);
    KeySalt salt{};
    std::copy_n(blob.begin(), KEY_SALT_BYTES, salt.begin());
    crypto::AesGcmNonce nonce{};
    std::copy_n(blob.begin() + KEY_BLOB_NONCE_OFFSET, crypto::AES_GCM_NONCE_BYTES, nonce.begin());
    const crypto::Aes256GcmKey key = derive_key(password, salt);
    // The rest of the blob after the nonce, with the tag included, is handed to the decryption.
    const auto plaintext = crypto::aes256_gcm_decrypt(blob.subspan(KEY_BLOB_CIPHERTEXT_OFFSET), {}, nonce, key);
    // A wrong password and a changed blob both fail authentication, so both are reported as
    // INVALID_PASSWORD.
    if (!plaintext) throw error::VelmoError::password(std::string(messages::INVALID_PASSWORD));
    // Fewer than 32 bytes is never written by encrypt_keypair; refused rather than padded into another key.
    if (plaintext->size() < ledger::KEYPAIR_SECRET_KEY_BYTES) throw encryption_error(messages::INVALID_ENCRYPTED_DATA);
    return ledger::Keypair::from_seed(
        std::span<const crypto::Byte, ledger::KEYPAIR_SECRET_KEY_BYTES>(plaintext->data(), ledger::KEYPAIR_SECRET_KEY_BYTES));
}

}  // namespace velmo::keyring
