// Ed25519: RFC 8032 section 7.1 known answers, then mutations that strict verification must refuse.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/crypto/ed25519.hpp"
#include "core/crypto/hex.hpp"

namespace velmo::crypto {
namespace {

struct Rfc8032Case {
    const char* name;
    const char* secret_key;
    const char* public_key;
    const char* message;
    const char* signature;
};

const Rfc8032Case RFC8032_CASES[] = {
    {"test-1-empty", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"test-2-one-byte", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"test-3-two-bytes", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    {"test-sha-abc", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
};

template <std::size_t N>
std::array<Byte, N> hex_array(const char* text) {
    const Bytes bytes = hex_decode(text);
    std::array<Byte, N> out{};
    EXPECT_EQ(bytes.size(), N) << text;
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

// S + L, the group order, written back little-endian: the same point equation holds, but S is not canonical.
Ed25519Signature malleate_s(Ed25519Signature signature) {
    const auto order = hex_array<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");  // L, little-endian
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        carry += static_cast<unsigned>(signature[32 + i]) + order[i];
        signature[32 + i] = static_cast<Byte>(carry);
        carry >>= 8;
    }
    return signature;
}

TEST(Ed25519, Rfc8032KnownAnswers) {
    for (const auto& c : RFC8032_CASES) {
        SCOPED_TRACE(c.name);
        const auto seed = hex_array<ED25519_SEED_BYTES>(c.secret_key);
        const Ed25519KeyPair pair = ed25519_keypair_from_seed(seed);
        EXPECT_EQ(hex_encode(pair.public_key), c.public_key);
        // libsodium's secret key is the seed followed by the public key: the ledger's 64-byte form.
        EXPECT_EQ(hex_encode(pair.secret_key.view()), std::string(c.secret_key) + c.public_key);
        const Bytes message = hex_decode(c.message);
        const Ed25519Signature signature = ed25519_sign(message, pair.secret_key);
        EXPECT_EQ(hex_encode(signature), c.signature);
        EXPECT_TRUE(ed25519_verify(signature, message, pair.public_key));
    }
}

TEST(Ed25519, StrictVerifyRefusesMutations) {
    for (const auto& c : RFC8032_CASES) {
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
        for (const std::size_t bit : {0UL, 255UL, 256UL, 511UL}) {
            Ed25519Signature flipped = signature;
            flipped[bit / 8] ^= static_cast<Byte>(1U << (bit % 8));
            mutations.push_back({"signature-bit-flipped", flipped, message, public_key});
        }
        mutations.push_back({"s-malleated", malleate_s(signature), message, public_key});
        Ed25519PublicKey other_key = public_key;
        other_key[0] ^= 1;
        mutations.push_back({"public-key-bit-flipped", signature, message, other_key});
        Bytes longer = message;
        longer.push_back(0);
        mutations.push_back({"message-extended", signature, longer, public_key});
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
    Ed25519Signature signature{};
    signature[0] = 1;
    EXPECT_FALSE(ed25519_verify(signature, as_bytes("any message"), identity));
}

TEST(Ed25519, SigningIsDeterministic) {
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

TEST(Ed25519, KeypairFromBytesChecksInOrder) {
    const auto seed = hex_array<ED25519_SEED_BYTES>(RFC8032_CASES[0].secret_key);
    const Bytes good = hex_decode(std::string(RFC8032_CASES[0].secret_key) + RFC8032_CASES[0].public_key);
    EXPECT_EQ(ed25519_keypair_from_bytes(good).public_key, ed25519_keypair_from_seed(seed).public_key);

    Bytes not_a_point = good;
    std::fill(not_a_point.begin() + ED25519_SEED_BYTES, not_a_point.end(), 0);
    not_a_point[ED25519_SEED_BYTES] = 2;
    const Bytes other_key = hex_decode(std::string(RFC8032_CASES[0].secret_key) + RFC8032_CASES[1].public_key);

    struct Case {
        const char* name;
        Bytes bytes;
        Ed25519KeypairError::Kind kind;
        const char* text;
    };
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
