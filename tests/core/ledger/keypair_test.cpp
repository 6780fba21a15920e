// Keypair: its 64-byte form and checks, signing, and the Signers set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <new>

#include "core/crypto/hex.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signer.hpp"

namespace velmo::ledger {
namespace {

// RFC 8032 test 1.
constexpr const char* SECRET_HEX = "9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f";
// The public half that matches SECRET_HEX. The 64-byte keypair form is the secret followed by this
// value.
constexpr const char* PUBLIC_HEX = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

// Joins the two hex strings before decoding, so from_bytes receives the 64 bytes in
// secret-then-public order.
Keypair rfc_keypair() { return Keypair::from_bytes(crypto::hex_decode(std::string(SECRET_HEX) + PUBLIC_HEX)); }

TEST(Keypair, FromBytesGivesItsParts) {
    const Keypair keypair = rfc_keypair();
    EXPECT_EQ(crypto::hex_encode(keypair.pubkey().bytes()), PUBLIC_HEX);
    // secret() returns only the first 32 bytes of the 64-byte form.
    EXPECT_EQ(crypto::hex_encode(keypair.secret()), SECRET_HEX);
    EXPECT_EQ(crypto::hex_encode(keypair.to_bytes().view()), std::string(SECRET_HEX) + PUBLIC_HEX);
    // Signs an empty message. Ed25519 signing is deterministic, so the 64-byte result is fixed for
    // this key.
    EXPECT_EQ(crypto::hex_encode(keypair.try_sign_message({}).bytes()),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
}

TEST(Keypair, FromSeedMatchesFromBytes) {
    const crypto::Bytes seed = crypto::hex_decode(SECRET_HEX);
    // The fixed-extent span requires seed.size() to equal KEYPAIR_SECRET_KEY_BYTES. Here it is the
    // 32 decoded secret bytes.
    const Keypair keypair = Keypair::from_seed(std::span<const crypto::Byte, KEYPAIR_SECRET_KEY_BYTES>(seed.data(), seed.size()));
    EXPECT_EQ(keypair.pubkey(), rfc_keypair().pubkey());
}

// Every input that from_bytes refuses throws an Ed25519KeypairError with a text starting
// "signature error: ".
TEST(Keypair, FromBytesRefuses) {
    const crypto::Bytes good = crypto::hex_decode(std::string(SECRET_HEX) + PUBLIC_HEX);
    crypto::Bytes longer = good;
    // 65 bytes: a valid keypair with one extra byte.
    longer.push_back(0);
    // y = 2 has no x on the curve; the public key of RFC 8032 test 2 is a point, just not this secret's.
    const std::string not_a_point = "02" + std::string(62, '0');
    const std::string test_2_public = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
    struct Case {
        const char* name;
        crypto::Bytes bytes;
        const char* text;
    };
    // The cases run in the order of the checks. Any length other than 64, including empty, fails
    // first. A public half that is not a point fails next. A valid point that is not the secret's
    // public key fails last, with "Mismatched Keypair detected".
    const Case cases[] = {
        {"63-bytes", crypto::Bytes(good.begin(), good.end() - 1), "signature error: Keypair must be 64 bytes in length"},
        {"65-bytes", longer, "signature error: Keypair must be 64 bytes in length"},
        {"empty", {}, "signature error: Keypair must be 64 bytes in length"},
        {"public-half-not-a-point", crypto::hex_decode(SECRET_HEX + not_a_point),
         "signature error: Cannot decompress Edwards point"},
        {"public-half-of-another-key", crypto::hex_decode(SECRET_HEX + test_2_public),
         "signature error: Mismatched Keypair detected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If from_bytes returns, ADD_FAILURE records a failure that does not stop the loop, so
        // later cases still run. Other exception types are not caught and fail the test.
        try {
            (void)Keypair::from_bytes(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const crypto::Ed25519KeypairError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

// Builds the Keypair by placement new in a byte array, so its bytes can still be searched after
// its destructor runs. The object is never freed, only destroyed once, explicitly.
TEST(Keypair, SecretIsWipedWhenDropped) {
    const crypto::Bytes secret = crypto::hex_decode(SECRET_HEX);
    alignas(Keypair) std::array<unsigned char, sizeof(Keypair)> storage{};
    auto* keypair = new (storage.data()) Keypair(rfc_keypair());
    const auto holds_secret = [&] {
        // Looks for the 32-byte secret as a run of consecutive bytes anywhere in the object's
        // storage.
        return std::search(storage.begin(), storage.end(), secret.begin(), secret.end()) != storage.end();
    };
    ASSERT_TRUE(holds_secret());  // the secret lives inside the object itself
    keypair->~Keypair();
    EXPECT_FALSE(holds_secret());
}

// Two fresh keypairs have different public keys. Round-tripping one through to_bytes gives the
// same public key and the same signature. The signature verifies only under its own public key.
TEST(Keypair, GeneratedKeypairsRoundTrip) {
    const Keypair first = Keypair::generate();
    const Keypair second = Keypair::generate();
    EXPECT_NE(first.pubkey(), second.pubkey());
    const Keypair again = Keypair::from_bytes(first.to_bytes().view());
    EXPECT_EQ(again.pubkey(), first.pubkey());
    const crypto::Bytes message = {1, 2, 3};
    const Signature signature = first.try_sign_message(message);
    EXPECT_EQ(again.try_sign_message(message), signature);  // Ed25519 is deterministic
    EXPECT_TRUE(signature.verify(first.pubkey(), message));
    EXPECT_FALSE(signature.verify(second.pubkey(), message));
}

// Signers keeps the order it was built in, b then a, for both public keys and signatures, rather
// than sorting them.
TEST(Signers, KeysAndSignaturesInSetOrder) {
    const Keypair a = Keypair::generate();
    const Keypair b = Keypair::generate();
    const Signers signers{b, a};
    EXPECT_EQ(signers.pubkeys(), (std::vector<Pubkey>{b.pubkey(), a.pubkey()}));
    const crypto::Bytes message = {9};
    EXPECT_EQ(signers.try_sign_message(message), (std::vector<Signature>{b.try_sign_message(message), a.try_sign_message(message)}));
}

// debug() gives a bare name for kinds without data. A wrapped TransactionError appears inside
// "TransactionError(...)" with its own debug text. String payloads are quoted with quotes escaped,
// so an empty text gives "". what() returns the same text as debug().
TEST(SignerError, DebugForms) {
    struct Case {
        const char* name;
        SignerError error;
        const char* debug;
    };
    const Case cases[] = {
        {"mismatch", SignerError(SignerError::Kind::KeypairPubkeyMismatch), "KeypairPubkeyMismatch"},
        {"not-enough", SignerError(SignerError::Kind::NotEnoughSigners), "NotEnoughSigners"},
        {"transaction-error", SignerError(TransactionError(TransactionErrorKind::InvalidAccountIndex)),
         "TransactionError(InvalidAccountIndex)"},
        {"transaction-error-with-data", SignerError(TransactionError::insufficient_funds_for_rent(4)),
         "TransactionError(InsufficientFundsForRent { account_index: 4 })"},
        {"custom-quoted", SignerError(SignerError::Kind::Custom, "say \"no\""), "Custom(\"say \\\"no\\\"\")"},
        {"custom-empty", SignerError(SignerError::Kind::Custom, ""), "Custom(\"\")"},
        {"presigner", SignerError(PresignerError::VerificationFailure), "PresignerError(VerificationFailure)"},
        {"connection", SignerError(SignerError::Kind::Connection, "down"), "Connection(\"down\")"},
        {"invalid-input", SignerError(SignerError::Kind::InvalidInput, "x"), "InvalidInput(\"x\")"},
        {"no-device", SignerError(SignerError::Kind::NoDeviceFound), "NoDeviceFound"},
        {"protocol", SignerError(SignerError::Kind::Protocol, "p"), "Protocol(\"p\")"},
        {"user-cancel", SignerError(SignerError::Kind::UserCancel, "u"), "UserCancel(\"u\")"},
        {"too-many", SignerError(SignerError::Kind::TooManySigners), "TooManySigners"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.debug(), c.debug);
        EXPECT_STREQ(c.error.what(), c.debug);
    }
}

}  // namespace
}  // namespace velmo::ledger
