// Keypair: its 64-byte form and checks, signing, and the Signers set.
#include <gtest/gtest.h>

#include "core/crypto/hex.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signer.hpp"

namespace velmo::ledger {
namespace {

// RFC 8032 test 1.
constexpr const char* SECRET_HEX = "9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f";
constexpr const char* PUBLIC_HEX = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

// Builds the pair from its 64-byte form, the 32-byte secret followed by its 32-byte public key,
// decoded from one hex string. from_bytes refuses a public half that does not match the secret, so
// every test using this helper also depends on the two constants agreeing.
Keypair rfc_keypair() { return Keypair::from_bytes(crypto::hex_decode(std::string(SECRET_HEX) + PUBLIC_HEX)); }

TEST(Keypair, FromBytesGivesItsParts) {
    const Keypair keypair = rfc_keypair();
    EXPECT_EQ(crypto::hex_encode(keypair.pubkey().bytes()), PUBLIC_HEX);
    EXPECT_EQ(crypto::hex_encode(keypair.secret()), SECRET_HEX);
    // to_bytes joins the two halves back in the order from_bytes read them, secret first, so the
    // round trip gives the input string unchanged.
    EXPECT_EQ(crypto::hex_encode(keypair.to_bytes().view()), std::string(SECRET_HEX) + PUBLIC_HEX);
    // Signs the empty message. Ed25519 signing is deterministic, so a fixed key and message always
    // give this one 64-byte signature, compared here as 128 hex characters.
    EXPECT_EQ(crypto::hex_encode(keypair.try_sign_message({}).bytes()),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
}

TEST(Keypair, FromSeedMatchesFromBytes) {
    const crypto::Bytes seed = crypto::hex_decode(SECRET_HEX);
    // from_seed takes exactly the secret half as a fixed-extent span and derives the public key
    // itself. The test expects that key to equal the one stored in the 64-byte form.
    const Keypair keypair = Keypair::from_seed(std::span<const crypto::Byte, KEYPAIR_SECRET_KEY_BYTES>(seed.data(), seed.size()));
    EXPECT_EQ(keypair.pubkey(), rfc_keypair().pubkey());
}

TEST(Keypair, FromBytesRefuses) {
    const crypto::Bytes good = crypto::hex_decode(std::string(SECRET_HEX) + PUBLIC_HEX);
    crypto::Bytes mismatched = good;
    // Index 63 is the last byte of the public half. The length check passes, so only the check of
    // the public half against the secret can refuse this input.
    mismatched[KEYPAIR_BYTES - 1] ^= 0x01;  // still 64 bytes, public half no longer the derived key
    crypto::Bytes longer = good;
    longer.push_back(0);
    struct Case {
        const char* name;
        crypto::Bytes bytes;
        const char* text;
    };
    // The 63-byte and 65-byte rows test both sides of the exact length, so a minimum-length check
    // alone would not pass. All length failures share one message.
    const Case cases[] = {
        {"63-bytes", crypto::Bytes(good.begin(), good.end() - 1), "signature error: Keypair must be 64 bytes in length"},
        {"65-bytes", longer, "signature error: Keypair must be 64 bytes in length"},
        {"empty", {}, "signature error: Keypair must be 64 bytes in length"},
        {"public-half-differs", mismatched, nullptr},  // invalid point or mismatch, depending on the flipped bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row must throw the same error type. Only rows with a text also check the message,
        // because the flipped-bit row may fail for either of two reasons.
        EXPECT_THROW((void)Keypair::from_bytes(c.bytes), crypto::Ed25519KeypairError);
        if (c.text == nullptr) continue;
        // Calls again only to read the message. If nothing is thrown, EXPECT_THROW above has
        // already recorded the failure.
        try {
            (void)Keypair::from_bytes(c.bytes);
        } catch (const crypto::Ed25519KeypairError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST(Keypair, GeneratedKeypairsRoundTrip) {
    const Keypair first = Keypair::generate();
    const Keypair second = Keypair::generate();
    // Two fresh pairs must differ, so generate must not return the same key on each call.
    EXPECT_NE(first.pubkey(), second.pubkey());
    // A generated pair must survive to_bytes and from_bytes, including the consistency check
    // between its halves.
    const Keypair again = Keypair::from_bytes(first.to_bytes().view());
    EXPECT_EQ(again.pubkey(), first.pubkey());
    const crypto::Bytes message = {1, 2, 3};
    const Signature signature = first.try_sign_message(message);
    EXPECT_EQ(again.try_sign_message(message), signature);  // Ed25519 is deterministic
    EXPECT_TRUE(signature.verify(first.pubkey(), message));
    // The signature is tied to the signing key: verifying it against another pair's public key
    // must fail.
    EXPECT_FALSE(signature.verify(second.pubkey(), message));
}

TEST(Signers, KeysAndSignaturesInSetOrder) {
    const Keypair a = Keypair::generate();
    const Keypair b = Keypair::generate();
    // The set is built as b then a. pubkeys and try_sign_message keep that construction order, not
    // key order, so entry i of each list belongs to the same member.
    const Signers signers{b, a};
    EXPECT_EQ(signers.pubkeys(), (std::vector<Pubkey>{b.pubkey(), a.pubkey()}));
    const crypto::Bytes message = {9};
    EXPECT_EQ(signers.try_sign_message(message), (std::vector<Signature>{b.try_sign_message(message), a.try_sign_message(message)}));
}

TEST(SignerError, DisplayAndDebugForms) {
    struct Case {
        const char* name;
        SignerError error;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {"mismatch", SignerError(SignerError::Kind::KeypairPubkeyMismatch), "keypair-pubkey mismatch", "KeypairPubkeyMismatch"},
        {"not-enough", SignerError(SignerError::Kind::NotEnoughSigners), "not enough signers", "NotEnoughSigners"},
        {"transaction-error", SignerError(TransactionError(TransactionErrorKind::InvalidAccountIndex)), "transaction error",
         "TransactionError(InvalidAccountIndex)"},
        {"custom", SignerError(SignerError::Kind::Custom, "say \"no\""), "custom error: say \"no\"", "Custom(\"say \\\"no\\\"\")"},
        {"presigner", SignerError(PresignerError::VerificationFailure), "presigner error", "PresignerError(VerificationFailure)"},
        {"connection", SignerError(SignerError::Kind::Connection, "down"), "connection error: down", "Connection(\"down\")"},
        {"invalid-input", SignerError(SignerError::Kind::InvalidInput, "x"), "invalid input: x", "InvalidInput(\"x\")"},
        {"no-device", SignerError(SignerError::Kind::NoDeviceFound), "no device found", "NoDeviceFound"},
        {"protocol", SignerError(SignerError::Kind::Protocol, "p"), "p", "Protocol(\"p\")"},
        {"user-cancel", SignerError(SignerError::Kind::UserCancel, "u"), "u", "UserCancel(\"u\")"},
        {"too-many", SignerError(SignerError::Kind::TooManySigners), "too many signers", "TooManySigners"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // what() gives the display text. Protocol and UserCancel show their payload alone with no
        // prefix, while TransactionError and PresignerError show a generic text and leave the
        // inner kind to debug().
        EXPECT_STREQ(c.error.what(), c.display);
        // debug() names the variant and puts any payload in parentheses. String payloads are
        // quoted with inner quotes escaped, so say "no" becomes "say \"no\"" inside quotes.
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

}  // namespace
}  // namespace velmo::ledger
