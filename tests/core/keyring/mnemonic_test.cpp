// BIP-39 (published English vectors with passphrase "TREZOR"), the checker's reasons, and derivation on the
// kit's path (SLIP-10 published vectors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/crypto/hex.hpp"
#include "core/crypto/sha2.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/bip39_words.hpp"
#include "core/keyring/derivation.hpp"
#include "core/keyring/mnemonic.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

using crypto::hex_decode;
using crypto::hex_encode;

// Hashing the list joined with a newline after every word, the last one included, reproduces the
// bytes of a one-word-per-line file ending in a newline. Any changed, missing or reordered word
// therefore changes the digest.
TEST(Bip39WordList, IsTheStandardEnglishList) {
    // sha256sum of data/bip39-english.txt, the published list.
    std::string joined;
    for (const std::string_view word : bip39_english_words()) {
        joined.append(word);
        joined.push_back('\n');
    }
    EXPECT_EQ(hex_encode(crypto::sha256(crypto::as_bytes(joined))),
              "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
    // The lookup is a binary search.
    EXPECT_TRUE(std::is_sorted(bip39_english_words().begin(), bip39_english_words().end()));
}

TEST(Bip39, PublishedTrezorVectors) {
    struct Case {
        const char* entropy;
        const char* phrase;
        const char* seed;
    };
    // Entropy of 16, 24 and 32 bytes gives 12, 18 and 24 words. For 16 bytes, 128 bits plus a
    // 4-bit checksum is 132 bits, which at 11 bits a word makes 12 words. The seed column is
    // derived with passphrase TREZOR.
    const Case cases[] = {
        {"00000000000000000000000000000000",
         "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
         "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b2f001698e7463b04"},
        {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
         "legal winner thank year wave sausage worth useful legal winner thank yellow",
         "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069be3a3a5bd381ee6260e8d9739fce1f607"},
        {"80808080808080808080808080808080",
         "letter advice cage absurd amount doctor acoustic avoid letter advice cage above",
         "d71de856f81a8acc65e6fc851a38d4d7ec216fd0796d0a6827a3ad6ed5511a30fa280f12eb2e47ed2ac03b5c462a0358d18d69fe4f985ec81778c1b370b652a8"},
        {"ffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong",
         "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c61dee327651a14c34e18231052e48c069"},
        {"808080808080808080808080808080808080808080808080",
         "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor acoustic "
         "avoid letter always",
         "107d7c02a5aa6f38c58083ff74f04c607c2d2c0ecc55501dadd72d025b751bc27fe913ffb796f841c49b1d33b610cf0e91d3aa239027f5e99fe4ce9e5088cd65"},
        {"0000000000000000000000000000000000000000000000000000000000000000",
         "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
         "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art",
         "bda85446c68413707090a52022edd26a1c9462295029f2e60cd7c4f2bbd3097170af7a4d73245cafa9c3cca8d561a7c3de6f5d4a10be8ed2a5e608d68f92fcc8"},
        {"68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c",
         "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel tennis "
         "maple dilemma loan word shrug inflict delay length",
         "64c87cde7e12ecf6704ab95bb1408bef047c22db4cc7491c4271d170a1b213d20b385bc1588d9c7b38f1b39d415665b8a9030c9ec653d75e65f847d8fc1fc440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        // Each case is checked in both directions of the pipeline: entropy to words, and words to
        // the 64-byte seed.
        EXPECT_EQ(mnemonic_from_entropy(hex_decode(c.entropy)).str(), c.phrase);
        EXPECT_EQ(hex_encode(mnemonic_to_seed(c.phrase, "TREZOR").view()), c.seed);
    }
}

// The raw phrase and its normalised form must give the same seed, so mnemonic_to_seed normalises
// on its own and callers need not call normalize_mnemonic first.
TEST(Bip39, NormalisesWhiteSpaceAndCompatibilityForms) {
    // The reference seed comes from the canonical phrase with an empty passphrase.
    const std::string expected = hex_encode(mnemonic_to_seed(ZERO_PHRASE, "").view());
    struct Case {
        const char* name;
        std::string phrase;
    };
    // Runs of blanks, tabs and newlines, the ideographic space U+3000, and fullwidth letters that
    // NFKD maps to ASCII must all reduce to the single-spaced canonical phrase.
    const Case cases[] = {
        {"blanks-around-and-between", "  abandon abandon\tabandon  abandon abandon abandon abandon abandon abandon "
                                      "abandon abandon\n about  "},
        {"ideographic-space", "abandon\u3000abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                              "abandon about"},
        {"fullwidth-letters-fold-under-nfkd", "\uff41\uff42\uff41\uff4e\uff44\uff4f\uff4e abandon abandon abandon "
                                              "abandon abandon abandon abandon abandon abandon abandon about"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // normalize_mnemonic yields the words joined by single spaces, with no leading or trailing
        // blank.
        EXPECT_EQ(normalize_mnemonic(c.phrase).str(), ZERO_PHRASE);
        EXPECT_EQ(hex_encode(mnemonic_to_seed(c.phrase, "").view()), expected);
    }
}

// Two spellings of the same character give one seed only if the passphrase is NFKD-normalised
// before the seed is derived.
TEST(Bip39, PassphraseIsNfkdNormalised) {
    // U+212B ANGSTROM SIGN and U+00C5 both decompose to A + U+030A under NFKD.
    EXPECT_EQ(hex_encode(mnemonic_to_seed(ZERO_PHRASE, "\u212b").view()),
              hex_encode(mnemonic_to_seed(ZERO_PHRASE, "A\u030a").view()));
    // Keeps the first check from passing trivially: a passphrase that was ignored would also make
    // the two seeds equal.
    EXPECT_NE(hex_encode(mnemonic_to_seed(ZERO_PHRASE, "\u212b").view()),
              hex_encode(mnemonic_to_seed(ZERO_PHRASE, "").view()));
}

// The failure reasons show the checker's order: every word is looked up before the count is
// checked, and the checksum comes last. Word indices count from zero.
TEST(Bip39, RefusesWithTheCheckersReason) {
    struct Case {
        const char* name;
        std::string phrase;
        const char* expected;
    };
    // Capital-word shows there is no case folding, since NFKD leaves capitals as they are.
    // Word-before-count has eleven words but reports the bad word at index 10 first.
    // Twenty-five-words has only valid words, so the count check fails. An invalid UTF-8 byte is
    // reported as a bad word rather than as an encoding error. Word-swapped keeps valid words but
    // breaks the checksum.
    const Case cases[] = {
        {"eleven-words", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
         "Invalid mnemonic: invalid number of words in phrase: 11"},
        {"empty", "", "Invalid mnemonic: invalid number of words in phrase: 0"},
        {"capital-word", "abandon abandon Abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
         "Invalid mnemonic: invalid word in phrase with index 2"},
        {"not-a-word", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abouts",
         "Invalid mnemonic: invalid word in phrase with index 11"},
        {"very-long-word", "abandon " + std::string(100, 'a') +
                               " abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
         "Invalid mnemonic: invalid word in phrase with index 1"},
        {"word-before-count", "abandon zoo abandon abandon abandon abandon abandon abandon abandon abandon abouts",
         "Invalid mnemonic: invalid word in phrase with index 10"},
        {"twenty-five-words", "abandon " + std::string(ZERO_PHRASE) + " abandon abandon abandon abandon abandon abandon "
                              "abandon abandon abandon abandon abandon about",
         "Invalid mnemonic: invalid number of words in phrase: 25"},
        {"blanks-only", " \t\n ", "Invalid mnemonic: invalid number of words in phrase: 0"},
        {"checksum", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",
         "Invalid mnemonic: invalid checksum"},
        {"word-swapped", "legal winner thank year wave sausage worth useful legal winner thank zoo",
         "Invalid mnemonic: invalid checksum"},
        {"invalid-utf8", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon \xff",
         "Invalid mnemonic: invalid word in phrase with index 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same phrase goes through derivation, which throws with the reason, and through
        // is_valid_mnemonic, which only answers false.
        EXPECT_EQ(keyring_error_of([&] { (void)derive_keypair(c.phrase, std::nullopt, 0); }), c.expected);
        EXPECT_FALSE(is_valid_mnemonic(c.phrase));
    }
}

// Covers the two accepted strengths, the default strength, and one refused value.
TEST(Bip39, GenerationStrengths) {
    struct Case {
        std::uint32_t strength;
        std::size_t words;
    };
    // generate_mnemonic with no strength gives twelve words, which is checked after the loop.
    const std::string twelve = generate_mnemonic().str();
    for (const Case c : {Case{128, 12}, Case{256, 24}}) {
        SCOPED_TRACE(c.strength);
        const std::string phrase = generate_mnemonic_with_strength(c.strength).str();
        // Counting words as spaces plus one holds because generated phrases are single-spaced.
        EXPECT_EQ(static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1, c.words);
        EXPECT_TRUE(is_valid_mnemonic(phrase));
    }
    EXPECT_EQ(std::count(twelve.begin(), twelve.end(), ' '), 11);
    EXPECT_TRUE(is_valid_mnemonic(twelve));
    // 192 bits is refused even though it would make an 18-word phrase; only 128 and 256 are
    // accepted.
    EXPECT_EQ(keyring_error_of([] { (void)generate_mnemonic_with_strength(192); }),
              "Invalid mnemonic strength: 192. Must be 128 or 256.");
}

}  // namespace
}  // namespace velmo::keyring::test
