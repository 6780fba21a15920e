/*
 * Computes SHA-256, SHA-512 and HMAC-SHA512 with OpenSSL one-shot calls into fixed-size arrays.
 * Each call checks both the return status and the number of bytes written, and throws Panic if
 * either is wrong.
 */
#include "core/crypto/sha2.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/panic.hpp"

namespace velmo::crypto {

namespace {

template <std::size_t N>
std::array<Byte, N> digest(ByteView message, const EVP_MD* md) {
    std::array<Byte, N> out{};
    unsigned int written = 0;
    // A written count other than N also counts as failure, so a digest is never returned partly
    // filled.
    if (EVP_Digest(message.data(), message.size(), out.data(), &written, md, nullptr) != 1 || written != N) {
        throw Panic("OpenSSL digest failed");
    }
    return out;
}

}  // namespace

Sha256Digest sha256(ByteView message) {
    return digest<SHA256_BYTES>(message, EVP_sha256());
}

Sha512Digest sha512(ByteView message) {
    return digest<SHA512_BYTES>(message, EVP_sha512());
}

HmacSha512Mac hmac_sha512(ByteView message, ByteView key) {
    HmacSha512Mac mac;
    unsigned int written = 0;
    // HMAC() with a null key pointer means "no key", not "empty key"; give it a valid address.
    static constexpr Byte EMPTY_KEY = 0;
    const void* key_data = key.empty() ? &EMPTY_KEY : key.data();
    // The MAC goes straight into the self-wiping array and is returned only when exactly 64 bytes
    // were written.
    if (HMAC(EVP_sha512(), key_data, static_cast<int>(key.size()), message.data(), message.size(), mac.data(),
             &written) == nullptr ||
        written != HMAC_SHA512_BYTES) {
        throw Panic("OpenSSL HMAC failed");
    }
    return mac;
}

}  // namespace velmo::crypto
