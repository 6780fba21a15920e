// Known answers for the hash, MAC, KDF and AEAD wrappers that keyrings and mnemonics stand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/crypto/aes_gcm.hpp"
#include "core/crypto/hex.hpp"
#include "core/crypto/pbkdf2.hpp"
#include "core/crypto/sha2.hpp"

namespace velmo::crypto {
namespace {

// Every expectation in this file is lowercase hex, so results are compared as text and a mismatch
// prints readably.
std::string hex_of(ByteView bytes) {
    return hex_encode(bytes);
}

TEST(Sha2, Fips180Abc) {
    EXPECT_EQ(hex_of(sha256(as_bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex_of(sha512(as_bytes("abc"))),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

TEST(HmacSha512, Rfc4231) {
    struct Case {
        const char* name;
        std::string key_hex;
        std::string message;
        const char* expected;
    };
    const Case cases[] = {
        {"case-1", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "Hi There",
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
         "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
        {"case-2", "4a656665", "what do ya want for nothing?",
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes key = hex_decode(c.key_hex);
        // hmac_sha512 takes the message first and the key second; swapping them would still
        // compile and would give a different digest.
        EXPECT_EQ(hex_of(hmac_sha512(as_bytes(c.message), key).view()), c.expected);
    }
}

TEST(Pbkdf2, PublishedVectors) {
    // RFC 7914 section 11 (SHA-256) and the widely published SHA-512 row of the same shape.
    struct Case {
        const char* name;
        bool sha512;
        const char* password;
        const char* salt;
        std::uint32_t iterations;
        const char* expected;
    };
    const Case cases[] = {
        {"sha256-1-round", false, "passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"sha256-80000-rounds", false, "Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        {"sha512-1-round", true, "password", "salt", 1,
         "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252"
         "c02d470a285a0501bad999bfe943c08f050235d7d68b1da55e63f73b60a57fce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variants take the output length (64 bytes here), the salt, the iteration count and
        // the password, in that order, and return an optional that is empty on failure.
        const auto out = c.sha512 ? pbkdf2_hmac_sha512(64, as_bytes(c.salt), c.iterations, as_bytes(c.password))
                                  : pbkdf2_hmac_sha256(64, as_bytes(c.salt), c.iterations, as_bytes(c.password));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(hex_of(out->view()), c.expected);
    }
    // A count of zero iterations gives no key at all rather than an empty or unhashed one.
    EXPECT_FALSE(pbkdf2_hmac_sha256(32, as_bytes("salt"), 0, as_bytes("pw")).has_value());
}

TEST(Aes256Gcm, NistGcmSpecVectors) {
    // McGrew and Viega's GCM test cases 13, 14 and 16 (256-bit keys); sealed = ciphertext then tag.
    struct Case {
        const char* name;
        const char* key;
        const char* nonce;
        const char* plaintext;
        const char* associated_data;
        const char* sealed;
    };
    const Case cases[] = {
        {"case-13-empty", "0000000000000000000000000000000000000000000000000000000000000000",
         "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"case-14-one-block", "0000000000000000000000000000000000000000000000000000000000000000",
         "000000000000000000000000", "00000000000000000000000000000000", "",
         "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        {"case-16-with-ad", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
         "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
         "feedfacedeadbeeffeedfacedeadbeefabaddad2",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Aes256GcmKey key(hex_decode(c.key));
        AesGcmNonce nonce{};
        const Bytes nonce_bytes = hex_decode(c.nonce);
        // The copy writes as many bytes as the text holds, so each nonce text must be no longer
        // than the array. Each one here is 24 hex digits, 12 bytes.
        std::copy(nonce_bytes.begin(), nonce_bytes.end(), nonce.begin());
        const Bytes plaintext = hex_decode(c.plaintext);
        const Bytes ad = hex_decode(c.associated_data);

        // The argument order is plaintext, associated data, nonce and key. For case-13 the
        // plaintext is empty, so the sealed bytes are the tag alone: 32 hex digits, 16 bytes.
        const auto sealed = aes256_gcm_encrypt(plaintext, ad, nonce, key);
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(hex_of(*sealed), c.sealed);

        const auto opened = aes256_gcm_decrypt(*sealed, ad, nonce, key);
        ASSERT_TRUE(opened.has_value());
        // The case's own plaintext text is the expectation, so an empty plaintext must open to an
        // empty result, not fail.
        EXPECT_EQ(hex_of(opened->view()), c.plaintext);

        // Every single-bit change of the sealed bytes fails authentication.
        for (std::size_t i = 0; i < sealed->size(); ++i) {
            Bytes altered = *sealed;
            altered[i] ^= 0x01;
            EXPECT_FALSE(aes256_gcm_decrypt(altered, ad, nonce, key).has_value()) << "byte " << i;
        }
        // Input one byte shorter than a tag must be refused rather than read as an empty
        // ciphertext with a short tag; for case-13 this passes the first 15 of its 16 bytes.
        EXPECT_FALSE(aes256_gcm_decrypt(ByteView(*sealed).first(AES_GCM_TAG_BYTES - 1), ad, nonce, key).has_value());
    }
}

}  // namespace
}  // namespace velmo::crypto
