// Pubkey, Signature and Hash: text forms, the parse rules with their exact error texts, and key order.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <unordered_set>

#include "core/ledger/hash.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::ledger {
namespace {

// A valid 88-character text of a 64-byte value (64 bytes of FF) and the 44-character texts at the 32-byte edge.
const std::string MAX_SIGNATURE_TEXT =
    "67rpwLCuS5DGA8KGZXKsVQ7dnPb9goRLoKfgGbLfQg9WoLUgNY77E2jT11fem3coV9nAkguBACzrU1iyZM4B8roQ";
const std::string MAX_KEY_TEXT = "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG";       // 32 bytes of FF
// Same length as MAX_KEY_TEXT and differing only in its last character, so a length check alone
// cannot reject it. The parse table expects Invalid from both Pubkey and Hash, because the value
// does not fit in 32 bytes.
const std::string OVER_32_BYTES_TEXT = "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFH";  // 2^256, needs 33 bytes
// Likewise one step past MAX_SIGNATURE_TEXT at the same 88 characters. It shows that the signature
// parser reports Invalid, not WrongSize, when the decoded value overflows 64 bytes.
const std::string OVER_64_BYTES_TEXT =
    "67rpwLCuS5DGA8KGZXKsVQ7dnPb9goRLoKfgGbLfQg9WoLUgNY77E2jT11fem3coV9nAkguBACzrU1iyZM4B8roR";  // 2^512

// Selects which of the three from_str functions parse_outcome calls, so one table can mix rows for
// all three types.
enum class Type { Pubkey, Signature, Hash };

// Parses `text` as `type`; returns "ok" or "<debug form>: <display text>" of the parse error.
std::string parse_outcome(Type type, const std::string& text) {
    // Each from_str is called only to see whether it throws, and its value is discarded. Each type
    // throws its own error class, hence one catch per class. Joining debug() and what() lets a
    // single string comparison check both the error kind and its exact message.
    try {
        switch (type) {
            case Type::Pubkey: (void)Pubkey::from_str(text); break;
            case Type::Signature: (void)Signature::from_str(text); break;
            case Type::Hash: (void)Hash::from_str(text); break;
        }
        return "ok";
    } catch (const ParsePubkeyError& e) {
        return std::string(e.debug()) + ": " + e.what();
    } catch (const ParseSignatureError& e) {
        return std::string(e.debug()) + ": " + e.what();
    } catch (const ParseHashError& e) {
        return std::string(e.debug()) + ": " + e.what();
    }
}

// The Pubkey rows fix the order of checks. A text over 44 characters is WrongSize even when every
// character is invalid (45 '0's). Otherwise, a character outside the Base58 alphabet, or a value
// needing more than 32 bytes (33 '1's are 33 zero bytes), is Invalid. A value that decodes to
// fewer than 32 bytes (31 '1's, "1", "") is WrongSize. Signature follows the same pattern at 88
// characters and 64 bytes, and Hash at 44 and 32, each with its own message texts.
TEST(Keys, ParseOutcomes) {
    struct Case {
        const char* name;
        Type type;
        std::string text;
        std::string outcome;
    };
    const Case cases[] = {
        {"pubkey-all-zero", Type::Pubkey, std::string(32, '1'), "ok"},
        {"pubkey-max", Type::Pubkey, MAX_KEY_TEXT, "ok"},
        {"pubkey-empty", Type::Pubkey, "", "WrongSize: String is the wrong size"},
        {"pubkey-one-zero-byte", Type::Pubkey, "1", "WrongSize: String is the wrong size"},
        {"pubkey-31-zero-bytes", Type::Pubkey, std::string(31, '1'), "WrongSize: String is the wrong size"},
        {"pubkey-33-zero-bytes", Type::Pubkey, std::string(33, '1'), "Invalid: Invalid Base58 string"},
        {"pubkey-45-chars", Type::Pubkey, std::string(45, '2'), "WrongSize: String is the wrong size"},
        {"pubkey-45-chars-invalid-too", Type::Pubkey, std::string(45, '0'), "WrongSize: String is the wrong size"},
        {"pubkey-44-chars-over-32-bytes", Type::Pubkey, OVER_32_BYTES_TEXT, "Invalid: Invalid Base58 string"},
        {"pubkey-zero-digit", Type::Pubkey, "0" + std::string(31, '1'), "Invalid: Invalid Base58 string"},
        {"pubkey-capital-o", Type::Pubkey, "O", "Invalid: Invalid Base58 string"},
        {"pubkey-capital-i", Type::Pubkey, "I", "Invalid: Invalid Base58 string"},
        {"pubkey-lower-l", Type::Pubkey, "l", "Invalid: Invalid Base58 string"},
        {"pubkey-blank", Type::Pubkey, std::string(31, '1') + " ", "Invalid: Invalid Base58 string"},
        {"pubkey-non-ascii", Type::Pubkey, "\xc3\xa9", "Invalid: Invalid Base58 string"},
        {"signature-all-zero", Type::Signature, std::string(64, '1'), "ok"},
        {"signature-max-88", Type::Signature, MAX_SIGNATURE_TEXT, "ok"},
        {"signature-empty", Type::Signature, "", "WrongSize: string decoded to wrong size for signature"},
        {"signature-89-chars", Type::Signature, std::string(89, '1'), "WrongSize: string decoded to wrong size for signature"},
        {"signature-32-bytes", Type::Signature, MAX_KEY_TEXT, "WrongSize: string decoded to wrong size for signature"},
        {"signature-88-chars-over-64-bytes", Type::Signature, OVER_64_BYTES_TEXT, "Invalid: failed to decode string to signature"},
        {"signature-zero-digit", Type::Signature, "0", "Invalid: failed to decode string to signature"},
        {"hash-all-zero", Type::Hash, std::string(32, '1'), "ok"},
        {"hash-empty", Type::Hash, "", "WrongSize: string decoded to wrong size for hash"},
        {"hash-45-chars", Type::Hash, std::string(45, '1'), "WrongSize: string decoded to wrong size for hash"},
        {"hash-invalid-char", Type::Hash, "l", "Invalid: failed to decoded string to hash"},
        {"hash-44-chars-over-32-bytes", Type::Hash, OVER_32_BYTES_TEXT, "Invalid: failed to decoded string to hash"},
    };
    for (const auto& c : cases) {
        // Tags any failure with the row name. EXPECT_EQ rather than ASSERT keeps the loop going,
        // so every failing row is reported.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_outcome(c.type, c.text), c.outcome);
    }
}

// Checks kind() directly instead of the debug text. An empty text is WrongSize, while the single
// character "0" is Invalid, because an invalid character is reported before the decoded size is
// checked.
TEST(Keys, ParseErrorKinds) {
    try {
        (void)Pubkey::from_str("");
        // Reached only if from_str returns normally; a throw skips straight to the catch.
        FAIL();
    } catch (const ParsePubkeyError& e) {
        EXPECT_EQ(e.kind(), ParseErrorKind::WrongSize);
    }
    try {
        (void)Pubkey::from_str("0");
        FAIL();
    } catch (const ParsePubkeyError& e) {
        EXPECT_EQ(e.kind(), ParseErrorKind::Invalid);
    }
}

// In Base58 each leading zero byte becomes one '1', so an all-zero value of n bytes is n '1's: 32
// for Pubkey and Hash, 64 for Signature. Streaming a Pubkey with << must give the same text as
// to_string().
TEST(Keys, AllZeroTexts) {
    EXPECT_EQ(Pubkey().to_string(), "11111111111111111111111111111111");
    EXPECT_EQ(Pubkey::from_str("11111111111111111111111111111111"), Pubkey());
    EXPECT_EQ(Signature().to_string(), std::string(64, '1'));
    EXPECT_TRUE(Signature().is_zero());
    EXPECT_EQ(Hash().to_string(), std::string(32, '1'));
    std::ostringstream display;
    display << Pubkey();
    EXPECT_EQ(display.str(), "11111111111111111111111111111111");
}

TEST(Keys, KnownText) {
    // The public key of RFC 8032 test 1 (hex d75a9801...511a).
    const Pubkey key = Pubkey::from_str("FVen3X669xLzsi6N2V91DoiyzHzg1uAgqiT8jZ9nS96Z");
    // Byte 0 holds the first byte of the hex form and byte 31 the last, so decoding keeps the
    // bytes in text order rather than reversing them.
    EXPECT_EQ(key.bytes()[0], 0xd7);
    EXPECT_EQ(key.bytes()[31], 0x1a);
    EXPECT_EQ(key.to_string(), "FVen3X669xLzsi6N2V91DoiyzHzg1uAgqiT8jZ9nS96Z");
}

TEST(Keys, RandomRoundTrips) {
    // The fixed seed makes every run draw the same 500 values, so any failure repeats.
    std::mt19937 rng(1101);
    for (int round = 0; round < 500; ++round) {
        Signature::Array sig_bytes{};
        // The cast keeps the low 8 bits of each 32-bit draw.
        for (auto& b : sig_bytes) b = static_cast<crypto::Byte>(rng());
        const std::size_t zeros = rng() % 3;  // keep some leading zero bytes in the mix
        // Zeroes the first 0, 1 or 2 bytes. Each leading zero adds a '1' to the text, so the round
        // trips cover texts shorter than the maximum length and texts starting with '1'.
        for (std::size_t i = 0; i < zeros; ++i) sig_bytes[i] = 0;
        Pubkey::Array key_bytes{};
        // The key and hash reuse the first 32 signature bytes, so they share the same leading
        // zeros.
        std::copy_n(sig_bytes.begin(), key_bytes.size(), key_bytes.begin());

        const Pubkey key(key_bytes);
        const std::string key_text = key.to_string();
        // ASSERT ends the test at the first failing round rather than reporting up to 500 repeats.
        ASSERT_LE(key_text.size(), MAX_BASE58_PUBKEY_LEN);
        ASSERT_EQ(Pubkey::from_str(key_text), key);
        const Hash hash(key_bytes);
        ASSERT_EQ(Hash::from_str(hash.to_string()), hash);
        const Signature signature(sig_bytes);
        const std::string sig_text = signature.to_string();
        ASSERT_LE(sig_text.size(), MAX_BASE58_SIGNATURE_LEN);
        ASSERT_EQ(Signature::from_str(sig_text), signature);
    }
}

// Byte 0 alone decides between low and high. last_byte matches low in byte 0, so that comparison
// must reach byte 31. The default all-zero key sorts below any key with a nonzero byte.
TEST(Keys, OrderIsUnsignedByteOrder) {
    Pubkey::Array low{}, high{}, last_byte{};
    low[0] = 0x01;
    high[0] = 0xF0;  // would sort first if bytes were compared signed
    last_byte[0] = 0x01;
    last_byte[31] = 0x01;
    EXPECT_LT(Pubkey(low), Pubkey(high));
    EXPECT_LT(Pubkey(low), Pubkey(last_byte));
    EXPECT_LT(Pubkey(), Pubkey(low));
    EXPECT_NE(Pubkey(low), Pubkey(last_byte));
    // Relies on a std::hash specialization for Pubkey. The two Pubkey(low) entries must hash and
    // compare equal to collapse into one, leaving 2.
    std::unordered_set<Pubkey> set = {Pubkey(low), Pubkey(high), Pubkey(low)};
    EXPECT_EQ(set.size(), 2U);
}

}  // namespace
}  // namespace velmo::ledger
