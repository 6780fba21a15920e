/*
 * Derives keys with PBKDF2 through OpenSSL's PKCS5_PBKDF2_HMAC. The two public functions only pick
 * the digest and pass everything to one shared helper. The helper checks the sizes, gives OpenSSL
 * a valid address for empty inputs, and fills a self-wiping buffer.
 */
#include "core/crypto/pbkdf2.hpp"

#include <climits>

#include <openssl/evp.h>

namespace velmo::crypto {

namespace {

// Every size and the count are cast to int below, so each one above INT_MAX returns nullopt before
// OpenSSL is called; for example, a length of 2^31 is refused rather than turned into a negative
// int.
std::optional<SecretBytes> pbkdf2(const EVP_MD* md, std::size_t length, ByteView salt, std::uint32_t iterations,
                                  ByteView password) {
    // OpenSSL takes int lengths and counts; refuse what would not fit instead of truncating.
    if (length == 0 || iterations == 0 || length > INT_MAX || salt.size() > INT_MAX || password.size() > INT_MAX ||
        iterations > INT_MAX) {
        return std::nullopt;
    }
    static constexpr char EMPTY = 0;
    // An empty view may carry a null data pointer, so a one-byte constant supplies a valid address
    // while the length passed stays 0; the salt is handled the same way.
    const char* password_data = password.empty() ? &EMPTY : reinterpret_cast<const char*>(password.data());
    static constexpr Byte EMPTY_SALT = 0;
    const Byte* salt_data = salt.empty() ? &EMPTY_SALT : salt.data();
    SecretBytes out(length);
    if (PKCS5_PBKDF2_HMAC(password_data, static_cast<int>(password.size()), salt_data, static_cast<int>(salt.size()),
                          static_cast<int>(iterations), md, static_cast<int>(length), out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<SecretBytes> pbkdf2_hmac_sha256(std::size_t length, ByteView salt, std::uint32_t iterations,
                                              ByteView password) {
    return pbkdf2(EVP_sha256(), length, salt, iterations, password);
}

std::optional<SecretBytes> pbkdf2_hmac_sha512(std::size_t length, ByteView salt, std::uint32_t iterations,
                                              ByteView password) {
    return pbkdf2(EVP_sha512(), length, salt, iterations, password);
}

}  // namespace velmo::crypto
