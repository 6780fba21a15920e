// Keyring values: the active pair, signing and verification, replacement, and conversion to a ledger key pair.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/keyring/solana_keypair.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

// The seed and public key are a published pair, so every value read back has a fixed expected
// result; a keyring made from one key holds exactly that key as pair 0, and pair 0 is active.
TEST(Keyring, NewHoldsPairZeroActive) {
    // RFC 8032 section 7.1 test 1: this secret key has this public key.
    const crypto::Bytes secret = crypto::hex_decode("9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f");
    // The fixed-extent span requires exactly 32 bytes; the 64 hex digits above decode to 32.
    const ledger::Keypair key =
        ledger::Keypair::from_seed(std::span<const crypto::Byte, 32>(secret.data(), secret.size()));
    // The last argument becomes the derivation path of pair 0, as the info checked below shows;
    // the phrase is kept as given.
    const Keyring keyring("main", key, std::string("phrase"), std::string("m/44'/756'/0'/0'"));
    EXPECT_EQ(keyring.active_index(), 0U);
    EXPECT_EQ(keyring.list_keypairs(), std::vector<KeypairIndex>{0});
    EXPECT_EQ(crypto::hex_encode(keyring.pubkey().view()),
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    EXPECT_EQ(keyring.get_keypairs(), std::vector<std::string>{keyring.pubkey_string()});
    // keypair_bytes gives the 32-byte secret of the active pair, not the 64-byte
    // secret-then-public form that to_bytes gives in the conversion test.
    EXPECT_EQ(crypto::hex_encode(keyring.keypair_bytes().view()), crypto::hex_encode(secret));
    EXPECT_EQ(keyring.mnemonic(), "phrase");
    // get_keypair returns a pointer that is null for an absent index, so this dereference relies
    // on pair 0 existing.
    const DerivedKeypairInfo info = keyring.get_keypair(0)->to_info();
    // The fields are, in order, the public key as a string, the path, the public key and the
    // index.
    EXPECT_EQ(info, (DerivedKeypairInfo{keyring.pubkey_string(), "m/44'/756'/0'/0'", keyring.pubkey(), 0}));
    // RFC 8032 section 7.1 test 1: the signature of the empty message.
    EXPECT_EQ(crypto::hex_encode(keyring.sign({}).view()),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
              "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
}

// Adding a pair does not move the active pair. Failed lookups report an error and change nothing.
// Sign and verify follow whichever pair is active.
TEST(Keyring, ActivePairAndIndices) {
    Keyring keyring("k", key_of(1), std::nullopt, std::nullopt);
    keyring.add_keypair(DerivedKeypair(3, key_of(3), std::nullopt));
    EXPECT_EQ(keyring.active_index(), 0U);

    // The two failures word their messages differently: only the signing one names the index.
    EXPECT_EQ(keyring_error_of([&] { keyring.set_active_keypair(7); }), "Keypair not found");
    EXPECT_EQ(keyring.active_index(), 0U);
    EXPECT_EQ(keyring_error_of([&] { (void)keyring.sign_with_keypair({}, 7); }), "Keypair index 7 not found");

    const std::string message = "hello";
    const ledger::Signature by_zero = keyring.sign(crypto::as_bytes(message));
    // Ed25519 signing is deterministic, so signing with the active pair's index gives the same
    // bytes as sign.
    EXPECT_EQ(keyring.sign_with_keypair(crypto::as_bytes(message), 0), by_zero);
    const ledger::Signature by_three = keyring.sign_with_keypair(crypto::as_bytes(message), 3);
    // verify_signature checks against the active pair only, so pair 3's signature fails while pair
    // 0 is active.
    EXPECT_FALSE(keyring.verify_signature(crypto::as_bytes(message), by_three));

    keyring.set_active_keypair(3);
    EXPECT_EQ(keyring.pubkey(), key_of(3).pubkey());
    // Once pair 3 is active, sign reproduces the signature that was made by index earlier.
    EXPECT_EQ(keyring.sign(crypto::as_bytes(message)), by_three);
}

TEST(Keyring, VerifyRejectsEveryChange) {
    const Keyring keyring("k", key_of(5), std::nullopt, std::nullopt);
    const std::string message = "transfer";
    const ledger::Signature signature = keyring.sign(crypto::as_bytes(message));
    EXPECT_TRUE(keyring.verify_signature(crypto::as_bytes(message), signature));
    std::string changed_message = message;
    changed_message[0] ^= 1;
    EXPECT_FALSE(keyring.verify_signature(crypto::as_bytes(changed_message), signature));
    // The 64-byte signature is R in bytes 0 to 31 and s in bytes 32 to 63, so offset 40 changes s.
    for (const std::size_t at : {std::size_t{0}, std::size_t{40}}) {  // a bit of R, then of s
        SCOPED_TRACE(at);
        ledger::Signature::Array bytes = signature.bytes();
        bytes[at] ^= 1;
        EXPECT_FALSE(keyring.verify_signature(crypto::as_bytes(message), ledger::Signature(bytes)));
    }
    // s + L, the group order (RFC 8032 section 5.1): the same point, but s is not fully reduced, which only a
    // lax verifier accepts.
    const crypto::Bytes group_order =
        crypto::hex_decode("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // Adds L to s as two little-endian 32-byte numbers, byte by byte with a carry. Because s is
    // below L, which is just over 2 to the 252nd, the sum fits in 32 bytes and the final carry is
    // zero.
    ledger::Signature::Array malleated = signature.bytes();
    unsigned carry = 0;
    for (std::size_t i = 0; i < group_order.size(); ++i) {
        const unsigned sum = malleated[32 + i] + group_order[i] + carry;
        malleated[32 + i] = static_cast<crypto::Byte>(sum);
        carry = sum >> 8;
    }
    // Rejecting this signature shows that verify_signature requires s to be below L.
    EXPECT_FALSE(keyring.verify_signature(crypto::as_bytes(message), ledger::Signature(malleated)));
}

// Adding at a taken index replaces that pair's key and path without adding an entry, so pair 0
// plus pair 2 stays two entries.
TEST(Keyring, AddKeypairReplacesInPlace) {
    Keyring keyring("k", key_of(1), std::nullopt, std::nullopt);
    keyring.add_keypair(DerivedKeypair(2, key_of(2), std::string("old")));
    keyring.add_keypair(DerivedKeypair(2, key_of(9), std::string("new")));
    EXPECT_EQ(keyring.keypairs().size(), 2U);
    EXPECT_EQ(keyring.get_keypair(2)->pubkey(), key_of(9).pubkey());
    EXPECT_EQ(keyring.get_keypair(2)->derivation_path(), "new");
    // An index that was never added gives a null pointer rather than an error.
    EXPECT_EQ(keyring.get_keypair(4), nullptr);
}

TEST(ConvertKeyring, GivesSecretThenPublicKey) {
    Keyring keyring("k", key_of(1), std::nullopt, std::nullopt);
    keyring.add_keypair(DerivedKeypair(6, key_of(6), std::nullopt));
    keyring.set_active_keypair(6);
    // The conversion takes the active pair, here 6, not pair 0.
    const ledger::Keypair converted = convert_keyring_to_solana_keypair(keyring);
    EXPECT_EQ(converted.pubkey(), keyring.pubkey());
    // to_bytes is 64 bytes: the 32-byte secret followed by the 32-byte public key, so its hex is
    // the two hex strings joined.
    EXPECT_EQ(crypto::hex_encode(converted.to_bytes().view()),
              crypto::hex_encode(keyring.keypair_bytes().view()) + crypto::hex_encode(keyring.pubkey().view()));
}

}  // namespace
}  // namespace velmo::keyring::test
