/*
 * Seals and opens AES-256-GCM through OpenSSL's EVP interface, with a fresh context for each call.
 * Both directions run in the same order: start sets cipher, key and nonce, then the associated
 * data goes in, then the text, then Final. Encryption reads the tag after Final into the 16 bytes
 * after the ciphertext. Decryption must hand over the expected tag before Final, because Final is
 * where the tag is checked.
 */
#include "core/crypto/aes_gcm.hpp"

#include <climits>
#include <memory>

#include <openssl/evp.h>

namespace velmo::crypto {

namespace {

// Lets every early return free the context without a separate cleanup path.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// OpenSSL counts bytes in int.
bool fits_int(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// Sets cipher, key and nonce; the default GCM nonce length is already 12 bytes.
CipherContext start(bool encrypt, const AesGcmNonce& nonce, const Aes256GcmKey& key) {
    CipherContext context(EVP_CIPHER_CTX_new());
    // A failed allocation gives an empty pointer, which both callers treat as failure.
    if (!context) return nullptr;
    const int ok = encrypt ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data())
                           : EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
    if (ok != 1) return nullptr;
    return context;
}

}  // namespace

std::optional<Bytes> aes256_gcm_encrypt(ByteView plaintext, ByteView associated_data, const AesGcmNonce& nonce,
                                        const Aes256GcmKey& key) {
    // Checked before the int casts below, so those casts cannot wrap to a negative length.
    if (!fits_int(plaintext.size()) || !fits_int(associated_data.size())) return std::nullopt;
    const CipherContext context = start(true, nonce, key);
    if (!context) return std::nullopt;
    int written = 0;
    // Associated data goes in with a null output buffer: it only feeds the tag. When it is empty
    // the call is skipped.
    if (!associated_data.empty() && EVP_EncryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                                                      static_cast<int>(associated_data.size())) != 1) {
        return std::nullopt;
    }
    // GCM adds no padding, so the ciphertext is as long as the plaintext; a 100-byte plaintext
    // gives 116 sealed bytes.
    Bytes sealed(plaintext.size() + AES_GCM_TAG_BYTES);
    int produced = 0;
    if (!plaintext.empty() && EVP_EncryptUpdate(context.get(), sealed.data(), &produced, plaintext.data(),
                                                static_cast<int>(plaintext.size())) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    // The length check confirms the ciphertext ends exactly where the tag is about to be written.
    if (EVP_EncryptFinal_ex(context.get(), sealed.data() + produced, &tail) != 1 ||
        static_cast<std::size_t>(produced) + static_cast<std::size_t>(tail) != plaintext.size()) {
        return std::nullopt;
    }
    // The tag can be read only after Final has run.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(AES_GCM_TAG_BYTES),
                            sealed.data() + plaintext.size()) != 1) {
        return std::nullopt;
    }
    return sealed;
}

std::optional<SecretBytes> aes256_gcm_decrypt(ByteView sealed, ByteView associated_data, const AesGcmNonce& nonce,
                                              const Aes256GcmKey& key) {
    // Length check before the subtraction below.
    if (sealed.size() < AES_GCM_TAG_BYTES || !fits_int(sealed.size()) || !fits_int(associated_data.size())) {
        return std::nullopt;
    }
    // For example, 20 sealed bytes give 4 bytes of ciphertext and a 16-byte tag.
    const ByteView ciphertext = sealed.first(sealed.size() - AES_GCM_TAG_BYTES);
    const ByteView tag = sealed.last(AES_GCM_TAG_BYTES);
    const CipherContext context = start(false, nonce, key);
    if (!context) return std::nullopt;
    int written = 0;
    if (!associated_data.empty() && EVP_DecryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                                                      static_cast<int>(associated_data.size())) != 1) {
        return std::nullopt;
    }
    // Decrypted bytes land here before authentication and leave only if Final succeeds.
    SecretBytes plaintext(ciphertext.size());
    int produced = 0;
    if (!ciphertext.empty() && EVP_DecryptUpdate(context.get(), plaintext.data(), &produced, ciphertext.data(),
                                                 static_cast<int>(ciphertext.size())) != 1) {
        return std::nullopt;
    }
    // OpenSSL reads the expected tag through a non-const pointer but does not change it.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(AES_GCM_TAG_BYTES),
                            const_cast<Byte*>(tag.data())) != 1) {
        return std::nullopt;
    }
    // Final compares against the tag set just above, so that call must come first.
    int tail = 0;
    // The tag is checked here; on a mismatch the plaintext buffer wipes itself when it goes out of scope.
    if (EVP_DecryptFinal_ex(context.get(), plaintext.data() + produced, &tail) != 1) return std::nullopt;
    return plaintext;
}

}  // namespace velmo::crypto
