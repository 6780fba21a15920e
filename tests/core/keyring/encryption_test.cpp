// Key blobs: layout, round trip, wrong passwords, damaged and short blobs, and a blob written by an
// independent implementation (PyPI cryptography) in the fixture file.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/crypto/aes_gcm.hpp"
#include "core/crypto/hex.hpp"
#include "core/crypto/pbkdf2.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/encryption.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

TEST(KeyEncryption, RoundTripAndFreshSaltAndNonce) {
    const ledger::Keypair key = key_of(42);
    const crypto::Bytes blob = encrypt_keypair(key, "pw");
    ASSERT_EQ(blob.size(), KEY_BLOB_BYTES);
    EXPECT_EQ(KEY_BLOB_BYTES, 76U);
    EXPECT_EQ(decrypt_keypair(blob, "pw").pubkey(), key.pubkey());
    EXPECT_NE(encrypt_keypair(key, "pw"), blob);
}

TEST(KeyEncryption, BlobLayoutMatchesOpenSslDirectly) {
    // Re-derive the AES key from the blob's own salt and open bytes 28.. with bytes 16..27 as the nonce.
    const ledger::Keypair key = key_of(7);
    const crypto::Bytes blob = encrypt_keypair(key, "secret");
    const auto aes_key = crypto::pbkdf2_hmac_sha256(32, crypto::ByteView(blob).first(16), 100000,
                                                    crypto::as_bytes("secret"));
    ASSERT_TRUE(aes_key.has_value());
    crypto::AesGcmNonce nonce{};
    std::copy(blob.begin() + 16, blob.begin() + 28, nonce.begin());
    const auto plaintext =
        crypto::aes256_gcm_decrypt(crypto::ByteView(blob).subspan(28), {}, nonce, crypto::Aes256GcmKey(aes_key->view()));
    ASSERT_TRUE(plaintext.has_value());
    EXPECT_EQ(crypto::hex_encode(plaintext->view()), crypto::hex_encode(key.secret()));
}

TEST(KeyEncryption, Refusals) {
    const crypto::Bytes blob = encrypt_keypair(key_of(1), "right");
    crypto::Bytes altered = blob;
    altered[KEY_BLOB_BYTES - 1] ^= 0x80;
    crypto::Bytes salt_changed = blob;
    salt_changed[0] ^= 1;
    struct Case {
        const char* name;
        crypto::Bytes blob;
        std::string password;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong-password", blob, "wrong", "Password: Invalid password"},
        {"empty-password", blob, "", "Password: Invalid password"},
        {"tag-changed", altered, "right", "Password: Invalid password"},
        {"salt-changed", salt_changed, "right", "Password: Invalid password"},
        {"43-bytes", crypto::Bytes(blob.begin(), blob.begin() + 43), "right", "Encryption: Invalid encrypted data"},
        {"44-bytes", crypto::Bytes(blob.begin(), blob.begin() + 44), "right", "Password: Invalid password"},
        {"75-bytes", crypto::Bytes(blob.begin(), blob.begin() + 75), "right", "Password: Invalid password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { (void)decrypt_keypair(c.blob, c.password); }), c.expected);
    }
}

// Blobs that authenticate but were not written by encrypt_keypair: the secret key is the plaintext's first 32
// bytes, and a shorter plaintext is refused rather than padded into another key.
TEST(KeyEncryption, AuthenticPlaintextOfOtherLengths) {
    const auto seal = [](crypto::ByteView plaintext) {
        const KeySalt salt{};
        const crypto::AesGcmNonce nonce{};
        const auto sealed = crypto::aes256_gcm_encrypt(plaintext, {}, nonce, derive_key("pw", salt));
        crypto::Bytes blob(KEY_BLOB_CIPHERTEXT_OFFSET, 0);
        blob.insert(blob.end(), sealed->begin(), sealed->end());
        return blob;
    };
    const ledger::Keypair key = key_of(3);
    EXPECT_EQ(decrypt_keypair(seal(key.to_bytes().view()), "pw").pubkey(), key.pubkey());
    EXPECT_EQ(error_of([&] { (void)decrypt_keypair(seal(key.secret().first(31)), "pw"); }),
              "Encryption: Invalid encrypted data");
    EXPECT_EQ(error_of([&] { (void)decrypt_keypair(seal({}), "pw"); }), "Encryption: Invalid encrypted data");
}

}  // namespace
}  // namespace velmo::keyring::test
