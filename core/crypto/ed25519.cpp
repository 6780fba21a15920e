/*
 * Wraps libsodium's Ed25519 seed derivation, signing and verification, and adds a public-key
 * decoding check done with OpenSSL big numbers. Building a pair from 64 bytes checks the length,
 * then runs the decoding check on the public half, then derives the pair again from the seed and
 * compares. Each libsodium entry point initializes the library first. OpenSSL allocation failures
 * become std::bad_alloc through small helpers, and unique_ptr deleters free every BIGNUM and
 * BN_CTX on every return or throw.
 */
#include "core/crypto/ed25519.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include <openssl/bn.h>
#include <sodium/crypto_sign_ed25519.h>

#include "core/crypto/sodium_init.hpp"
#include "core/panic.hpp"

namespace velmo::crypto {
namespace {

static_assert(ED25519_SEED_BYTES == crypto_sign_ed25519_SEEDBYTES);
static_assert(ED25519_PUBLIC_KEY_BYTES == crypto_sign_ed25519_PUBLICKEYBYTES);
static_assert(ED25519_SECRET_KEY_BYTES == crypto_sign_ed25519_SECRETKEYBYTES);
static_assert(ED25519_SIGNATURE_BYTES == crypto_sign_ed25519_BYTES);

// The field prime p = 2^255 - 19 and the curve constant d = -121665/121666 mod p, in decimal.
constexpr const char* FIELD_PRIME = "57896044618658097711785492504343953926634992332820282019728792003956564819949";
constexpr const char* CURVE_D = "37095705934669439343138083508754565189542113879843219016388785533085940283555";

// Deleters let unique_ptr own OpenSSL objects, so the early returns and throws in the decoding
// check leak nothing.
struct BnDelete {
    void operator()(BIGNUM* n) const noexcept { BN_free(n); }
};
struct BnCtxDelete {
    void operator()(BN_CTX* ctx) const noexcept { BN_CTX_free(ctx); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnDelete>;

BnPtr bn_new() {
    BnPtr n(BN_new());
    if (!n) throw std::bad_alloc();
    return n;
}

// BN_dec2bn allocates the number because n starts null, and it returns the count of digits read,
// so 0 means it failed.
BnPtr bn_from_decimal(const char* text) {
    BIGNUM* n = nullptr;
    if (BN_dec2bn(&n, text) == 0) throw std::bad_alloc();
    return BnPtr(n);
}

void bn_check(int status) {
    if (status != 1) throw std::bad_alloc();  // OpenSSL's BN calls fail only when memory runs out
}

}  // namespace

// Returns static texts; the last line is reached only for a Kind value outside the enum.
const char* Ed25519KeypairError::what() const noexcept {
    switch (m_kind) {
        case Kind::WrongLength: return "signature error: Keypair must be 64 bytes in length";
        case Kind::InvalidPublicKey: return "signature error: Cannot decompress Edwards point";
        case Kind::MismatchedKeypair: return "signature error: Mismatched Keypair detected";
    }
    return "signature error";
}

Ed25519KeyPair ed25519_keypair_from_seed(std::span<const Byte, ED25519_SEED_BYTES> seed) {
    ensure_sodium_initialized();
    Ed25519KeyPair pair;
    // A fixed 32-byte seed has no invalid value, so a failure here is a Panic rather than an
    // Ed25519KeypairError.
    if (crypto_sign_ed25519_seed_keypair(pair.public_key.data(), pair.secret_key.data(), seed.data()) != 0) {
        throw Panic("Ed25519 key derivation failed");
    }
    return pair;
}

Ed25519KeyPair ed25519_keypair_from_bytes(ByteView bytes) {
    if (bytes.size() != ED25519_SECRET_KEY_BYTES) throw Ed25519KeypairError(Ed25519KeypairError::Kind::WrongLength);
    // first<32> yields the fixed-extent span that ed25519_keypair_from_seed takes.
    const auto seed = bytes.first<ED25519_SEED_BYTES>();
    Ed25519PublicKey given{};
    std::copy(bytes.begin() + ED25519_SEED_BYTES, bytes.end(), given.begin());
    // The decoding check runs before derivation, so bytes failing both checks report
    // InvalidPublicKey.
    if (!ed25519_public_key_is_valid(given)) throw Ed25519KeypairError(Ed25519KeypairError::Kind::InvalidPublicKey);
    Ed25519KeyPair pair = ed25519_keypair_from_seed(seed);
    // Re-deriving from the seed and comparing catches a seed and public key that belong to
    // different pairs.
    if (pair.public_key != given) throw Ed25519KeypairError(Ed25519KeypairError::Kind::MismatchedKeypair);
    return pair;
}

bool ed25519_public_key_is_valid(const Ed25519PublicKey& public_key) {
    // Decoding (RFC 8032 5.1.3) succeeds when x^2 = (y^2 - 1) / (d y^2 + 1) has a root, that is when the ratio is
    // zero or a square (Euler's criterion: w^((p-1)/2) = 1). The sign bit only picks the root, so it is dropped,
    // and y is taken modulo p. The key is public, so a variable-time check is fine.
    std::array<Byte, ED25519_PUBLIC_KEY_BYTES> big_endian{};
    // The encoding is little-endian and BN_bin2bn reads big-endian, so the bytes are reversed; the
    // sign bit of x, the top bit of the last byte, ends up in the first byte.
    std::reverse_copy(public_key.begin(), public_key.end(), big_endian.begin());
    big_endian[0] &= 0x7F;

    std::unique_ptr<BN_CTX, BnCtxDelete> ctx(BN_CTX_new());
    if (!ctx) throw std::bad_alloc();
    const BnPtr p = bn_from_decimal(FIELD_PRIME);
    const BnPtr d = bn_from_decimal(CURVE_D);
    // y may lie anywhere below 2^255, including values of p or more; the modular square below
    // reduces it, so a non-canonical y is treated as y mod p.
    BnPtr y(BN_bin2bn(big_endian.data(), static_cast<int>(big_endian.size()), nullptr));
    if (!y) throw std::bad_alloc();
    BnPtr y2 = bn_new(), u = bn_new(), v = bn_new(), w = bn_new(), exponent = bn_new();
    bn_check(BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get()));
    bn_check(BN_mod_sub(u.get(), y2.get(), BN_value_one(), p.get(), ctx.get()));
    bn_check(BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), ctx.get()));
    bn_check(BN_mod_add(v.get(), v.get(), BN_value_one(), p.get(), ctx.get()));
    // v is never zero: d y^2 = -1 would make -1/d a square, and it is not.
    if (BN_mod_inverse(v.get(), v.get(), p.get(), ctx.get()) == nullptr) throw std::bad_alloc();
    bn_check(BN_mod_mul(w.get(), u.get(), v.get(), p.get(), ctx.get()));
    // A zero ratio means x = 0 is the root: for y = 1 (the identity point), u = 1 - 1 = 0.
    if (BN_is_zero(w.get())) return true;
    // The exponent (p - 1) / 2 is formed as p - 1 shifted right by one bit.
    bn_check(BN_sub(exponent.get(), p.get(), BN_value_one()));
    bn_check(BN_rshift1(exponent.get(), exponent.get()));
    bn_check(BN_mod_exp(w.get(), w.get(), exponent.get(), p.get(), ctx.get()));
    // Euler's criterion gives 1 for a nonzero square and p - 1 otherwise.
    return BN_is_one(w.get()) != 0;
}

Ed25519Signature ed25519_sign(ByteView message, const Ed25519SecretKey& secret_key) {
    ensure_sodium_initialized();
    Ed25519Signature signature{};
    // The null length pointer is allowed because a detached signature is always 64 bytes.
    if (crypto_sign_ed25519_detached(signature.data(), nullptr, message.data(), message.size(), secret_key.data()) != 0) {
        throw Panic("signature operation failed");
    }
    return signature;
}

bool ed25519_verify(const Ed25519Signature& signature, ByteView message, const Ed25519PublicKey& public_key) {
    ensure_sodium_initialized();
    // libsodium returns 0 for a valid signature and -1 otherwise.
    return crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) == 0;
}

}  // namespace velmo::crypto
