#include "core/crypto/hkdf.hpp"

#include <array>
#include <memory>

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

namespace velmo::crypto {

namespace {

struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const noexcept { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* context) const noexcept { EVP_KDF_CTX_free(context); }
};

// OpenSSL's parameter list wants non-const pointers but only reads through them.
void* readable(ByteView bytes) {
    return const_cast<Byte*>(bytes.data());
}

}  // namespace

std::optional<SecretBytes> hkdf_sha256(std::size_t length, ByteView info, ByteView salt,
                                       ByteView input_key_material) {
    if (length == 0 || length > HKDF_SHA256_OUTPUT_BYTES_MAX) return std::nullopt;
    const std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    if (!kdf) return std::nullopt;
    const std::unique_ptr<EVP_KDF_CTX, KdfDeleter> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context) return std::nullopt;

    char digest[] = "SHA256";
    // An empty salt or info is left out: OpenSSL refuses an empty octet string, and RFC 5869 treats a missing
    // salt as zeros (the same HMAC key as the empty one) and a missing info as empty.
    std::array<OSSL_PARAM, 5> params{};
    std::size_t count = 0;
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, readable(input_key_material),
                                                        input_key_material.size());
    if (!salt.empty()) {
        params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, readable(salt), salt.size());
    }
    if (!info.empty()) {
        params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, readable(info), info.size());
    }
    params[count] = OSSL_PARAM_construct_end();
    SecretBytes output(length);
    if (EVP_KDF_derive(context.get(), output.data(), output.size(), params.data()) != 1) return std::nullopt;
    return output;
}

}  // namespace velmo::crypto
