// Ed25519: the RFC 8032 section 7.1 known answers of tests/data/ed25519_rfc8032.json, then mutations that strict
// verification must refuse.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium/crypto_core_ed25519.h>
#include <sodium/crypto_hash_sha512.h>
#include <sodium/crypto_scalarmult_ed25519.h>

#include "core/crypto/ed25519.hpp"
#include "core/crypto/hex.hpp"

namespace velmo::crypto {
namespace {

struct Rfc8032Case {
    std::string name;
    std::string secret_key;
    std::string public_key;
    std::string message;
    std::string signature;
};

// The cases are read once, on first use, into a function-local static. parse throws on a missing
// or malformed file and at() throws on a missing field, so a broken data file fails the first test
// that asks for the cases instead of giving zero cases.
const std::vector<Rfc8032Case>& rfc8032_cases() {
    static const std::vector<Rfc8032Case> cases = [] {
        // VELMO_TEST_DATA_DIR must be defined at compile time; it names the directory that holds
        // the JSON file.
        std::ifstream file(std::string(VELMO_TEST_DATA_DIR) + "/ed25519_rfc8032.json");
        const auto json = nlohmann::json::parse(file);
        std::vector<Rfc8032Case> read;
        for (const auto& c : json.at("cases")) {
            read.push_back({c.at("name").get<std::string>(), c.at("secret_key").get<std::string>(),
                            c.at("public_key").get<std::string>(), c.at("message").get<std::string>(),
                            c.at("signature").get<std::string>()});
        }
        return read;
    }();
    return cases;
}

// A wrong length is reported as a test failure but does not stop the test. The copy is cut to N
// bytes, and a short input leaves the rest of the array zero.
template <std::size_t N>
std::array<Byte, N> hex_array(std::string_view text) {
    const Bytes bytes = hex_decode(text);
    std::array<Byte, N> out{};
    EXPECT_EQ(bytes.size(), N) << text;
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

// S + L, the group order, written back little-endian: the same point equation holds, but S is not canonical.
Ed25519Signature malleate_s(Ed25519Signature signature) {
    const auto order = hex_array<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");  // L, little-endian
    // Adds byte by byte from the low end, carrying into the next byte; the carry never exceeds
    // 0x1ff. For a canonical S below L the sum stays under 2L < 2^254, so no carry leaves the last
    // byte.
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        carry += static_cast<unsigned>(signature[32 + i]) + order[i];
        signature[32 + i] = static_cast<Byte>(carry);
        carry >>= 8;
    }
    return signature;
}

// A genuine key's signature with R = the identity point and S = k·a mod L, where k = SHA-512(R || A || M) mod L and a
// is the key's secret scalar: [S]B = [k]A = R + [k]A, so the cofactorless equation holds and only the refusal of a
// small-order R stops it. Made by libsodium's own hashing and scalar arithmetic, not by the kit's signing; the
// equation is checked here too, so that the row cannot turn into one that any verifier refuses.
Ed25519Signature identity_r_signature(const Rfc8032Case& c, ByteView message) {
    // The seed and public key come from an RFC row, so a and k belong to a real key pair; only R
    // and S are built here.
    const auto seed = hex_array<ED25519_SEED_BYTES>(c.secret_key);
    const auto public_key = hex_array<ED25519_PUBLIC_KEY_BYTES>(c.public_key);
    Ed25519Signature signature{};
    signature[0] = 1;  // the identity: y = 1, x = 0

    std::array<Byte, crypto_hash_sha512_BYTES> digest{};
    crypto_hash_sha512(digest.data(), seed.data(), seed.size());
    // a: the first half of the seed's hash, clamped (RFC 8032 section 5.1.5), then reduced modulo L.
    digest[0] &= 248;
    digest[31] &= 127;
    digest[31] |= 64;
    // scalar_reduce takes 64 bytes, so the upper half is zeroed to reduce just the clamped 32-byte
    // value.
    std::fill(digest.begin() + crypto_core_ed25519_SCALARBYTES, digest.end(), 0);
    std::array<Byte, crypto_core_ed25519_SCALARBYTES> a{}, k{};
    crypto_core_ed25519_scalar_reduce(a.data(), digest.data());

    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    // R is the first 32 bytes of the signature. ED25519_PUBLIC_KEY_BYTES serves as its length
    // because R and A are both 32-byte point encodings.
    crypto_hash_sha512_update(&state, signature.data(), ED25519_PUBLIC_KEY_BYTES);
    crypto_hash_sha512_update(&state, public_key.data(), public_key.size());
    crypto_hash_sha512_update(&state, message.data(), message.size());
    crypto_hash_sha512_final(&state, digest.data());
    crypto_core_ed25519_scalar_reduce(k.data(), digest.data());
    // The product goes into bytes 32 to 63, the S half, and leaves R untouched.
    crypto_core_ed25519_scalar_mul(signature.data() + ED25519_PUBLIC_KEY_BYTES, k.data(), a.data());

    std::array<Byte, crypto_core_ed25519_BYTES> s_b{}, k_a{};
    // Both noclamp calls use the scalars as given. A nonzero return marks a failed multiplication,
    // so it is checked before the results are compared.
    EXPECT_EQ(crypto_scalarmult_ed25519_base_noclamp(s_b.data(), signature.data() + ED25519_PUBLIC_KEY_BYTES), 0);
    EXPECT_EQ(crypto_scalarmult_ed25519_noclamp(k_a.data(), k.data(), public_key.data()), 0);
    // With R the identity, R + [k]A is just [k]A, so equal encodings confirm the equation.
    EXPECT_EQ(s_b, k_a) << "[S]B = R + [k]A must hold for the identity-R row";
    return signature;
}

// For each RFC row, the seed must give the expected public key and the seed-plus-key secret form.
// Signing must reproduce the expected signature byte for byte, and that signature must verify.
TEST(Ed25519, Rfc8032KnownAnswers) {
    for (const auto& c : rfc8032_cases()) {
        SCOPED_TRACE(c.name);
        const auto seed = hex_array<ED25519_SEED_BYTES>(c.secret_key);
        const Ed25519KeyPair pair = ed25519_keypair_from_seed(seed);
        EXPECT_EQ(hex_encode(pair.public_key), c.public_key);
        // libsodium's secret key is the seed followed by the public key: the ledger's 64-byte form.
        EXPECT_EQ(hex_encode(pair.secret_key.view()), c.secret_key + c.public_key);
        const Bytes message = hex_decode(c.message);
        const Ed25519Signature signature = ed25519_sign(message, pair.secret_key);
        EXPECT_EQ(hex_encode(signature), c.signature);
        EXPECT_TRUE(ed25519_verify(signature, message, pair.public_key));
    }
}

// Each mutation changes one of signature, message or key and keeps the other two, so each refusal
// comes from the one changed part.
TEST(Ed25519, StrictVerifyRefusesMutations) {
    for (const auto& c : rfc8032_cases()) {
        SCOPED_TRACE(c.name);
        const auto public_key = hex_array<ED25519_PUBLIC_KEY_BYTES>(c.public_key);
        const auto signature = hex_array<ED25519_SIGNATURE_BYTES>(c.signature);
        Bytes message = hex_decode(c.message);

        struct Mutation {
            const char* name;
            Ed25519Signature signature;
            Bytes message;
            Ed25519PublicKey public_key;
        };
        std::vector<Mutation> mutations;
        // Bits 0 and 255 are the first and last bits of R, and 256 and 511 those of S. bit / 8
        // picks the byte and bit % 8 the bit within it, so bit 511 flips the top bit of byte 63.
        for (const std::size_t bit : {0UL, 255UL, 256UL, 511UL}) {
            Ed25519Signature flipped = signature;
            flipped[bit / 8] ^= static_cast<Byte>(1U << (bit % 8));
            mutations.push_back({"signature-bit-flipped", flipped, message, public_key});
        }
        mutations.push_back({"s-malleated", malleate_s(signature), message, public_key});
        mutations.push_back({"r-identity-s-k-times-a", identity_r_signature(c, message), message, public_key});
        Ed25519PublicKey other_key = public_key;
        // Flips the lowest bit of the key's y encoding. The result may not be a point at all, and
        // either way verification must fail.
        other_key[0] ^= 1;
        mutations.push_back({"public-key-bit-flipped", signature, message, other_key});
        Bytes longer = message;
        longer.push_back(0);
        mutations.push_back({"message-extended", signature, longer, public_key});
        // An empty message has no byte to drop or flip, so those two mutations are added only when
        // the message has one.
        if (!message.empty()) {
            Bytes shorter(message.begin(), message.end() - 1);
            mutations.push_back({"message-truncated", signature, shorter, public_key});
            Bytes flipped = message;
            flipped[0] ^= 0x80;
            mutations.push_back({"message-bit-flipped", signature, flipped, public_key});
        }
        for (const auto& m : mutations) {
            SCOPED_TRACE(m.name);
            EXPECT_FALSE(ed25519_verify(m.signature, m.message, m.public_key));
        }
    }
}

TEST(Ed25519, StrictVerifyRefusesSmallOrderKey) {
    // With the identity as public key and as R and S = 0, the cofactorless equation [S]B = R + [k]A holds for any
    // message; strict verification refuses the small-order key and R.
    const auto identity = hex_array<ED25519_PUBLIC_KEY_BYTES>("0100000000000000000000000000000000000000000000000000000000000000");
    // R is the identity in the first half and S = 0 in the second, so the signature is all zero
    // except byte 0.
    Ed25519Signature signature{};
    signature[0] = 1;
    EXPECT_FALSE(ed25519_verify(signature, as_bytes("any message"), identity));
}

TEST(Ed25519, SigningIsDeterministic) {
    // Only the first seed byte is 7 and the rest are zero. Ed25519 derives its nonce from the key
    // and the message, so signing the same bytes twice must give equal signatures.
    const std::array<Byte, ED25519_SEED_BYTES> seed{7};
    const Ed25519KeyPair pair = ed25519_keypair_from_seed(seed);
    EXPECT_EQ(ed25519_sign(as_bytes("same bytes"), pair.secret_key), ed25519_sign(as_bytes("same bytes"), pair.secret_key));
}

TEST(Ed25519, PublicKeyValidity) {
    struct Case {
        const char* name;
        const char* public_key;
        bool valid;
    };
    // The rows expected true include the identity (y = 1), y = 0 and y = p + 1 written past the
    // field size. So validity here means that the encoded y has a matching x; small-order and
    // non-canonical encodings are not refused. y = 2 and y = 7 have no x, with or without the sign
    // bit.
    const Case cases[] = {
        {"rfc8032-test-1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", true},
        {"identity-y-1", "0100000000000000000000000000000000000000000000000000000000000000", true},
        {"y-0", "0000000000000000000000000000000000000000000000000000000000000000", true},
        {"y-3", "0300000000000000000000000000000000000000000000000000000000000000", true},
        {"y-2-not-on-curve", "0200000000000000000000000000000000000000000000000000000000000000", false},
        {"y-2-sign-bit-set", "0200000000000000000000000000000000000000000000000000000000000080", false},
        {"y-7-not-on-curve", "0700000000000000000000000000000000000000000000000000000000000000", false},
        {"y-p-plus-1-non-canonical", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ed25519_public_key_is_valid(hex_array<ED25519_PUBLIC_KEY_BYTES>(c.public_key)), c.valid);
    }
}

// Checks run in a fixed order: length first, then that the public half decompresses, then that it
// matches the key derived from the seed half. Each row breaks one of these and expects that
// error's kind and exact text.
TEST(Ed25519, KeypairFromBytesChecksInOrder) {
    const auto seed = hex_array<ED25519_SEED_BYTES>(rfc8032_cases()[0].secret_key);
    const Bytes good = hex_decode(rfc8032_cases()[0].secret_key + rfc8032_cases()[0].public_key);
    EXPECT_EQ(ed25519_keypair_from_bytes(good).public_key, ed25519_keypair_from_seed(seed).public_key);

    // Zeroing the public half and setting its first byte to 2 writes y = 2, which the validity
    // test shows is not a point.
    Bytes not_a_point = good;
    std::fill(not_a_point.begin() + ED25519_SEED_BYTES, not_a_point.end(), 0);
    not_a_point[ED25519_SEED_BYTES] = 2;
    // The seed of the first row is paired with the public key of the second: a real point, but not
    // the one this seed yields.
    const Bytes other_key = hex_decode(rfc8032_cases()[0].secret_key + rfc8032_cases()[1].public_key);

    struct Case {
        const char* name;
        Bytes bytes;
        Ed25519KeypairError::Kind kind;
        const char* text;
    };
    // The 65-byte row is built by a lambda called in place, which appends one zero byte to the
    // good input.
    const Case cases[] = {
        {"63-bytes", Bytes(good.begin(), good.end() - 1), Ed25519KeypairError::Kind::WrongLength,
         "signature error: Keypair must be 64 bytes in length"},
        {"65-bytes", [&] { Bytes b = good; b.push_back(0); return b; }(), Ed25519KeypairError::Kind::WrongLength,
         "signature error: Keypair must be 64 bytes in length"},
        {"public-half-not-a-point", not_a_point, Ed25519KeypairError::Kind::InvalidPublicKey,
         "signature error: Cannot decompress Edwards point"},
        {"public-half-of-another-key", other_key, Ed25519KeypairError::Kind::MismatchedKeypair,
         "signature error: Mismatched Keypair detected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returning normally is a failure; another exception type escapes and fails the test.
        try {
            (void)ed25519_keypair_from_bytes(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Ed25519KeypairError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

}  // namespace
}  // namespace velmo::crypto
