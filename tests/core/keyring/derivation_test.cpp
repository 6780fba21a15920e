// SLIP-10 Ed25519 (published test vector 1), path text, and derivation on the kit's path.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/crypto/ed25519.hpp"
#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/derivation.hpp"
#include "core/keyring/mnemonic.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

using crypto::hex_decode;
using crypto::hex_encode;

TEST(Slip10Ed25519, PublishedVector1) {
    // SLIP-0010 test vector 1 for ed25519, seed 000102030405060708090a0b0c0d0e0f; public keys without the
    // 00 prefix byte that the published table adds.
    struct Case {
        const char* chain;
        const char* private_key;
        const char* public_key;
    };
    const Case cases[] = {
        {"m", "2b4be7f19ee27bbf30c667b642d5f4aa69fd169872f8fc3059c08ebae2eb19e7",
         "a4b2856bfec510abab89753fac1ac0e1112364e7d250545963f135f2a33188ed"},
        {"m/0'", "68e0fe46dfb67e368c75379acec591dad19df3cde26e63b93a8e704f1dade7a3",
         "8c8a13df77a28f3445213a0f432fde644acaa215fc72dcdf300d5efaa85d350c"},
        {"m/0'/1'", "b1d0bad404bf35da785a64ca1ac54b2617211d2777696fbffaf208f746ae84f2",
         "1932a5270f335bed617d5b935c80aedb1a35bd9fc1e31acafd5372c30f5c1187"},
        {"m/0'/1'/2'", "92a5b23c0b8a99e37d07df3fb9966917f5d06e02ddbd909c7e184371463e9fc9",
         "ae98736566d30ed0e9d2f4486a64bc95740d89c7db33f52121f8ea8f76ff0fc1"},
        {"m/0'/1'/2'/2'", "30d1dc7e5fc04c31219ab25a27ae00b50f6fd66622f6e9c913253d6511d1e662",
         "8abae2d66361c879b900d204ad2cc4984fa2aa344dd7ddc46007329ac76c429c"},
        {"m/0'/1'/2'/2'/1000000000'", "8f94d394a8e8fd6b1bc2f3f49f5c47e385281d5c17e65324b0f62483e37e8793",
         "3c24da049451555d51a7014a37337aa4e12d41e485abccfa46b47dfb2af54b7a"},
    };
    const crypto::Bytes seed = hex_decode("000102030405060708090a0b0c0d0e0f");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        // The text path is parsed into components first and then walked from the seed; each row
        // goes one level deeper than the row before.
        SecretKey key = slip10_ed25519_derive(seed, parse_derivation_path(c.chain));
        EXPECT_EQ(hex_encode(key.view()), c.private_key);
        // The public key is computed by using the derived private key as the Ed25519 seed, so this
        // row also checks that the 32-byte private key is fed in unchanged.
        EXPECT_EQ(hex_encode(crypto::ed25519_keypair_from_seed(key.span()).public_key), c.public_key);
    }
}

TEST(DerivationPath, ParsesTheKitsPaths) {
    EXPECT_EQ(kit_derivation_path(0), "m/44'/756'/0'/0'");
    // The kit path text is built for any 32-bit index, even those the parser later refuses. Index
    // 4294967295 is printed here, but derive_keypair refuses it below with "Cannot parse path".
    EXPECT_EQ(kit_derivation_path(4294967295U), "m/44'/756'/4294967295'/0'");
    const DerivationPath path = parse_derivation_path("m/44'/756'/2147483647'/0'");
    // A trailing apostrophe sets the hardened flag, and 2147483647 is the largest index the parser
    // takes.
    EXPECT_EQ(path, (DerivationPath{{44, true}, {756, true}, {2147483647, true}, {0, true}}));
    EXPECT_TRUE(validate_path(path));
    // validate_path accepts the kit's shape and refuses a different second number, an unhardened
    // last component and a path with only three components.
    EXPECT_FALSE(validate_path(parse_derivation_path("m/44'/501'/0'/0'")));
    EXPECT_FALSE(validate_path(parse_derivation_path("m/44'/756'/0'/0")));
    EXPECT_FALSE(validate_path(parse_derivation_path("m/44'/756'/0'")));
}

TEST(DerivationPath, RefusesWhatIsNotAPath) {
    // Each text fails in a different way: empty, wrong root, empty component, indexes past
    // 2147483647 (the largest accepted above), a sign, a doubled apostrophe, a space and a hex
    // prefix. All of them give the same message.
    const char* const cases[] = {
        "",   "x/0'", "m/", "m//0'", "m/2147483648'", "m/4294967296'", "m/-1'", "m/+1'", "m/1''", "m/ 1'", "m/0x1'",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The lambda discards the parsed path, so only the error text is checked.
        EXPECT_EQ(keyring_error_of([&] { (void)parse_derivation_path(text); }), "Cannot parse path");
    }
}

TEST(DeriveKeypair, OnTheKitsPath) {
    // Independent oracle: PyPI mnemonic (seed, NFKD of the passphrase), hmac/hashlib (SLIP-10) and PyNaCl
    // (public key).
    const std::string twenty_four_words =
        "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel tennis "
        "maple dilemma loan word shrug inflict delay length";
    struct Case {
        const char* name;
        std::string phrase;
        std::optional<std::string_view> passphrase;
        KeypairIndex index;
        const char* secret;
        const char* public_key;
    };
    // index 2147483647 is the largest one that derives. "passphrase-nfkd" uses characters that
    // change under NFKD, so it matches only if the passphrase is normalized before the seed is
    // made. index-5 and index-0 differ only in the third path component.
    const Case cases[] = {
        {"index-0", std::string(ZERO_PHRASE), std::nullopt, 0,
         "5145381d1d8949c4932ed1ec86c1500b7f675deca0c14195240bb540adda929b",
         "32440c9ddbe809c1b36db17972f4a321bd09850126356077cb117107cfa6d124"},
        {"index-5", std::string(ZERO_PHRASE), std::nullopt, 5,
         "307a1c5e214626e14393aeee73f0d6afc0098854d4e108c3b9876de3a205f7a5",
         "23a3a00ae284306c3f09e34821c72352efebc1f6ae228dc1730fbcc5c4658fbe"},
        {"highest-hardened-index", std::string(ZERO_PHRASE), std::nullopt, 2147483647,
         "e42f1c083351c949365163e0ad0a84ecfeb255ac078ec97bf35b179c8836b94c",
         "aa027265dca74e0acbbfcc783c6f26e0c9af1d12def7b97b14f4afa757767384"},
        {"passphrase", std::string(ZERO_PHRASE), "TREZOR", 0,
         "c98ec25a7ce64b191d1e73e1a9c83ce8544c2fed25c525466eea2e427ba6c661",
         "fd736cd45838b6a1e6a578c50cec69d3ddd38c9405966a6925b17b9dd52cd76c"},
        {"passphrase-nfkd", std::string(ZERO_PHRASE), "\u212bngstr\u00f6m", 3,
         "ec54da1dd0ac4e1521a91ca5bf34f6259363abbf76860b13f6aed946b9446a5d",
         "64bcfd798ae29721fa9e26d07e08a1fb1a0bc5ab47f253abbd96937881d8736f"},
        {"twenty-four-words", twenty_four_words, std::nullopt, 1,
         "1cf5bd8aa3d059f9e60923bf268508ae55fa340dc70a0d239ebcad2bbc2c56f8",
         "6e8c5f4fa0ca3b5cbb933f5997289b65063f5b0c483a0752e96e082a54233927"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // derive_keypair goes from phrase and passphrase to a seed, and from the seed and the kit
        // path for the index to a keypair. The secret is compared as the 32 bytes the derivation
        // produced.
        const ledger::Keypair derived = derive_keypair(c.phrase, c.passphrase, c.index);
        EXPECT_EQ(hex_encode(derived.secret()), c.secret);
        EXPECT_EQ(hex_encode(derived.pubkey().view()), c.public_key);
    }
    // A missing passphrase and an empty one give the same seed, so callers may use either.
    EXPECT_EQ(derive_keypair(ZERO_PHRASE, std::nullopt, 0).pubkey(), derive_keypair(ZERO_PHRASE, "", 0).pubkey());
    // keypair_from_mnemonic gives the same key as index 0 with no passphrase.
    EXPECT_EQ(keypair_from_mnemonic(ZERO_PHRASE, std::nullopt).pubkey(),
              derive_keypair(ZERO_PHRASE, std::nullopt, 0).pubkey());
    // Any non-empty passphrase or a different index must change the key; equal keys would mean the
    // input was ignored.
    EXPECT_NE(derive_keypair(ZERO_PHRASE, "x", 0).pubkey(), derive_keypair(ZERO_PHRASE, std::nullopt, 0).pubkey());
    EXPECT_NE(derive_keypair(ZERO_PHRASE, std::nullopt, 1).pubkey(),
              derive_keypair(ZERO_PHRASE, std::nullopt, 0).pubkey());
    // Indexes at or above 2147483648 cannot be hardened components, so they fail with the path
    // parser's message, not a range error of their own.
    EXPECT_EQ(keyring_error_of([] { (void)derive_keypair(ZERO_PHRASE, std::nullopt, 2147483648U); }),
              "Cannot parse path");
    EXPECT_EQ(keyring_error_of([] { (void)derive_keypair(ZERO_PHRASE, std::nullopt, 4294967295U); }),
              "Cannot parse path");
    // The phrase is checked before the path.
    EXPECT_EQ(keyring_error_of([] { (void)derive_keypair("abandon", std::nullopt, 2147483648U); }),
              "Invalid mnemonic: invalid number of words in phrase: 1");
}

}  // namespace
}  // namespace velmo::keyring::test
