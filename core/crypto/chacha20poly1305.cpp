/*
 * Seals a message with ChaCha20-Poly1305 in its IETF form: it refuses lengths above the header's
 * limit, initializes libsodium, then lets libsodium write the ciphertext and the tag into one
 * buffer sized for both.
 */
#include "core/crypto/chacha20poly1305.hpp"

#include <sodium/crypto_aead_chacha20poly1305.h>

#include "core/crypto/sodium_init.hpp"

namespace velmo::crypto {

// These asserts tie the header's key, nonce and tag sizes to libsodium's, so the .data() pointers
// of those arrays cover exactly the bytes the library reads and writes.
static_assert(CHACHA20POLY1305_IETF_KEY_BYTES == crypto_aead_chacha20poly1305_ietf_KEYBYTES);
static_assert(CHACHA20POLY1305_IETF_NONCE_BYTES == crypto_aead_chacha20poly1305_ietf_NPUBBYTES);
static_assert(CHACHA20POLY1305_IETF_TAG_BYTES == crypto_aead_chacha20poly1305_ietf_ABYTES);
static_assert(CHACHA20POLY1305_IETF_MESSAGE_BYTES_MAX >= crypto_aead_chacha20poly1305_ietf_MESSAGEBYTES_MAX);

std::optional<Bytes> chacha20poly1305_ietf_encrypt(ByteView message, ByteView additional_data,
                                                   const ChaCha20Poly1305Nonce& nonce,
                                                   const ChaCha20Poly1305Key& key) {
    // libsodium aborts on an over-long message, so the limit is checked here first.
    if (message.size() > CHACHA20POLY1305_IETF_MESSAGE_BYTES_MAX) return std::nullopt;
    ensure_sodium_initialized();
    // The combined form appends the 16-byte tag to the ciphertext, so a 100-byte message needs 116
    // bytes here.
    Bytes sealed(message.size() + CHACHA20POLY1305_IETF_TAG_BYTES);
    unsigned long long sealed_length = 0;
    // The nullptr is libsodium's unused secret-nonce argument; a nonzero return becomes nullopt
    // rather than a partly written buffer.
    if (crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), &sealed_length, message.data(), message.size(),
                                                  additional_data.data(), additional_data.size(), nullptr,
                                                  nonce.data(), key.data()) != 0) {
        return std::nullopt;
    }
    // libsodium reports message length plus tag length, so this resize keeps the allocated size;
    // it still trusts the reported length over the estimate.
    sealed.resize(static_cast<std::size_t>(sealed_length));
    return sealed;
}

}  // namespace velmo::crypto
