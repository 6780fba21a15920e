// Secret encryption to the threshold key, checked by an independent decryptor written here from the payload's
// description with libsodium alone (its own scalar multiplication, HMAC-SHA256 for HKDF, and AEAD open).
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/velmo_error.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/secret/encryption.hpp"
#include "core/secret/secret_sharing_pubkey.hpp"

namespace {

using velmo::crypto::Byte;
using velmo::crypto::Bytes;
using velmo::error::ErrorKind;
using velmo::error::VelmoError;

// The protocol labels, written out here rather than taken from the code under test.
constexpr std::string_view HKDF_SALT = "velmo-dkg-hkdf-salt-v1";
// Sixteen bytes; followed by the 32-byte creator key, it fills the 48-byte acl at the payload's
// end, as OneByteSecretLayout checks.
constexpr std::string_view ACL_TAG = "velmo-dkg-acl-v1";

// Offsets of the payload for a secret of n bytes.
constexpr std::size_t EPOCH_AT = 1;
// Byte 0 is a single leading byte and bytes 1 to 8 hold the epoch as a little-endian u64, so the
// 32-byte ephemeral point starts at 9.
constexpr std::size_t EPHEMERAL_AT = 9;
// The ciphertext length, a little-endian u32, follows the point: 9 + 32 = 41.
constexpr std::size_t CIPHERTEXT_LENGTH_AT = 41;
// The ciphertext, the secret's n bytes plus the 16-byte tag, runs from 45; then come a 12-byte
// nonce at 61 + n, a 4-byte acl length and the 48-byte acl.
constexpr std::size_t CIPHERTEXT_AT = 45;
constexpr std::size_t TAG_BYTES = 16;
constexpr std::size_t POINT_BYTES = 32;
constexpr std::size_t NONCE_BYTES = 12;
constexpr std::size_t ACL_BYTES = 48;
// Everything but the secret: 1 + 8 + 32 + 4 + 16 + 12 + 4 + 48 = 125, so a one-byte secret gives a
// 126-byte payload.
constexpr std::size_t PAYLOAD_OVERHEAD = 125;

// Reads width bytes starting at the given offset as a little-endian unsigned value, first byte
// lowest; widths up to 8 fit the result.
std::uint64_t read_le(const Bytes& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

std::string to_hex(const Byte* bytes, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, so the buffer takes one extra byte, which pop_back
    // then drops; the digits come out in lower case.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

// A random scalar and its point, scalar × B; tests encrypt to the point and decrypt with the
// scalar.
struct ThresholdKey {
    std::array<Byte, crypto_core_ristretto255_SCALARBYTES> scalar{};
    std::array<Byte, crypto_core_ristretto255_BYTES> point{};
};

ThresholdKey make_threshold_key() {
    ThresholdKey key;
    crypto_core_ristretto255_scalar_random(key.scalar.data());
    // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
    // returning void; libsodium returns nonzero only when the product is the identity.
    EXPECT_EQ(crypto_scalarmult_ristretto255_base(key.point.data(), key.scalar.data()), 0);
    return key;
}

velmo::ledger::Pubkey creator_key(Byte fill) {
    velmo::ledger::Pubkey::Array bytes{};
    // Consecutive byte values from fill, wrapping past 0xFF as Byte, so each fill gives a
    // distinct, recognisable key.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<Byte>(fill + i);
    return velmo::ledger::Pubkey(bytes);
}

// HKDF-SHA256 with one expand block (32 bytes), from RFC 5869 over libsodium's HMAC-SHA256.
std::array<Byte, 32> hkdf_sha256_32(const Bytes& salt, const Byte* ikm, std::size_t ikm_size, const Bytes& info) {
    // Extract step: the pseudorandom key is HMAC-SHA256 keyed by the salt over the input key
    // material.
    std::array<Byte, crypto_auth_hmacsha256_BYTES> prk{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, salt.data(), salt.size());
    crypto_auth_hmacsha256_update(&state, ikm, ikm_size);
    crypto_auth_hmacsha256_final(&state, prk.data());
    std::array<Byte, 32> okm{};
    // Expand step for one block only: HMAC keyed by the pseudorandom key over info followed by the
    // counter byte 1, giving exactly the 32 bytes a ChaCha20-Poly1305 key needs.
    const Byte counter = 1;
    crypto_auth_hmacsha256_init(&state, prk.data(), prk.size());
    crypto_auth_hmacsha256_update(&state, info.data(), info.size());
    crypto_auth_hmacsha256_update(&state, &counter, 1);
    crypto_auth_hmacsha256_final(&state, okm.data());
    return okm;
}

// Decrypts a payload with the threshold scalar k: shared = k × R, then the same key derivation and the acl as
// additional data. Absent when authentication fails.
std::optional<Bytes> decrypt(const Bytes& payload, const ThresholdKey& key) {
    const std::size_t ciphertext_size = read_le(payload, CIPHERTEXT_LENGTH_AT, 4);
    const std::size_t nonce_at = CIPHERTEXT_AT + ciphertext_size;
    // Skips the nonce and the 4-byte acl length that follows it; for a one-byte secret, a
    // ciphertext of 17 gives nonce_at 62 and acl_at 78.
    const std::size_t acl_at = nonce_at + NONCE_BYTES + 4;
    std::array<Byte, POINT_BYTES> shared{};
    // libsodium returns nonzero when the product is the identity, which is treated like a failed
    // authentication.
    if (crypto_scalarmult_ristretto255(shared.data(), key.scalar.data(), &payload[EPHEMERAL_AT]) != 0) {
        return std::nullopt;
    }
    // The HKDF info is bytes 1 to 40 (epoch and ephemeral point) followed by the 48-byte acl, 88
    // bytes in all; the leading byte and the length field are not bound here.
    Bytes info(payload.begin() + EPOCH_AT, payload.begin() + EPHEMERAL_AT + POINT_BYTES);
    info.insert(info.end(), payload.begin() + acl_at, payload.begin() + acl_at + ACL_BYTES);
    const Bytes salt(HKDF_SALT.begin(), HKDF_SALT.end());
    const auto session_key = hkdf_sha256_32(salt, shared.data(), shared.size(), info);
    // Room for the plaintext alone: the AEAD call checks the 16-byte tag at the ciphertext's end
    // and writes only what precedes it.
    Bytes plain(ciphertext_size - TAG_BYTES);
    unsigned long long plain_size = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &plain_size, nullptr, &payload[CIPHERTEXT_AT],
                                                  ciphertext_size, &payload[acl_at], ACL_BYTES, &payload[nonce_at],
                                                  session_key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

Bytes text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

class SecretEncryption : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(SecretEncryption, IndependentDecryptorRecoversSecret) {
    struct Case {
        const char* name;
        Bytes secret;
        std::uint64_t epoch;
        bool upper_case_hex;
    };
    const Case cases[] = {
        {"one-byte", Bytes{0x42}, 0, false},
        {"text-upper-case-key", text_bytes("a secret for the validators"), 7, true},
        {"max-epoch", Bytes(1000, 0xA5), UINT64_MAX, false},
        {"max-length", Bytes(65536, 0x5A), 1234567890123ULL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ThresholdKey key = make_threshold_key();
        std::string hex = to_hex(key.point.data(), key.point.size());
        // An upper-case key must parse to the same point, so decryption with the same scalar still
        // succeeds.
        if (c.upper_case_hex) {
            for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        const velmo::ledger::Pubkey creator = creator_key(9);
        // The rows cover the extremes the encoder allows: a one-byte secret, a 65536-byte one (the
        // largest accepted, per RefusesBadKeysAndSecretsInOrder) and an epoch of UINT64_MAX
        // filling all 8 bytes.
        const Bytes payload = velmo::secret::encrypt_secret(c.secret, creator, {hex, c.epoch});

        ASSERT_EQ(payload.size(), c.secret.size() + PAYLOAD_OVERHEAD);
        EXPECT_EQ(read_le(payload, EPOCH_AT, 8), c.epoch);
        const auto plain = decrypt(payload, key);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, c.secret);

        // Any change to the bound data (epoch, acl) fails authentication.
        Bytes other_epoch = payload;
        // The epoch is not additional data but is part of the HKDF info, so flipping a bit changes
        // the session key and the tag check fails.
        other_epoch[EPOCH_AT] ^= 1;
        EXPECT_FALSE(decrypt(other_epoch, key).has_value());
        Bytes other_creator = payload;
        // The last byte belongs to the creator key inside the acl, which is both the additional
        // data and part of the info.
        other_creator.back() ^= 1;
        EXPECT_FALSE(decrypt(other_creator, key).has_value());
    }
}

TEST_F(SecretEncryption, OneByteSecretLayout) {
    const ThresholdKey key = make_threshold_key();
    const velmo::ledger::Pubkey creator = creator_key(0xE0);
    const Bytes payload = velmo::secret::encrypt_secret_bytes_with_epoch(Bytes{0x01}, creator, 0x0102030405060708ULL,
                                                                         key.point);
    ASSERT_EQ(payload.size(), 126U);
    EXPECT_EQ(payload[0], 0x02);
    // 0x0102030405060708 written little-endian: the lowest byte, 0x08, comes first.
    EXPECT_EQ(Bytes(payload.begin() + 1, payload.begin() + 9), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // A ciphertext length of 17 is one secret byte plus the 16-byte tag; below, 0x30 = 48 is the
    // acl length at 74, after the nonce at 62 to 73.
    EXPECT_EQ(Bytes(payload.begin() + 41, payload.begin() + 45), (Bytes{0x11, 0, 0, 0}));
    EXPECT_EQ(Bytes(payload.begin() + 74, payload.begin() + 78), (Bytes{0x30, 0, 0, 0}));
    EXPECT_EQ(Bytes(payload.begin() + 78, payload.begin() + 94), text_bytes(ACL_TAG));
    EXPECT_EQ(Bytes(payload.end() - 32, payload.end()), Bytes(creator.bytes().begin(), creator.bytes().end()));
    // The ephemeral key is a valid point, not the identity.
    EXPECT_EQ(crypto_core_ristretto255_is_valid_point(&payload[EPHEMERAL_AT]), 1);
    EXPECT_EQ(sodium_is_zero(&payload[EPHEMERAL_AT], POINT_BYTES), 0);
}

TEST_F(SecretEncryption, FreshRandomnessPerPayloadAndStableAcl) {
    const ThresholdKey key = make_threshold_key();
    const velmo::ledger::Pubkey creator = creator_key(1);
    const Bytes secret = text_bytes("same secret");
    const Bytes first = velmo::secret::encrypt_secret_bytes_with_epoch(secret, creator, 3, key.point);
    const Bytes second = velmo::secret::encrypt_secret_bytes_with_epoch(secret, creator, 3, key.point);
    const Bytes other = velmo::secret::encrypt_secret_bytes_with_epoch(text_bytes("other"), creator, 3, key.point);
    const auto field = [](const Bytes& payload, std::size_t at, std::size_t size) {
        return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    const std::size_t n = secret.size();
    // A fresh ephemeral point per call gives a fresh session key, so even the same secret encrypts
    // differently.
    EXPECT_NE(field(first, EPHEMERAL_AT, POINT_BYTES), field(second, EPHEMERAL_AT, POINT_BYTES));
    EXPECT_NE(field(first, CIPHERTEXT_AT, n + TAG_BYTES), field(second, CIPHERTEXT_AT, n + TAG_BYTES));
    // The nonce starts at 45 + n + 16 = 61 + n; with the 11-byte secret, that is 72.
    EXPECT_NE(field(first, 61 + n, NONCE_BYTES), field(second, 61 + n, NONCE_BYTES));
    // The acl depends only on the tag and the creator, so payloads for different secrets from one
    // creator end in the same 48 bytes.
    EXPECT_EQ(Bytes(first.end() - ACL_BYTES, first.end()), Bytes(other.end() - ACL_BYTES, other.end()));
}

TEST_F(SecretEncryption, RefusesBadKeysAndSecretsInOrder) {
    const ThresholdKey key = make_threshold_key();
    const std::string good_hex = to_hex(key.point.data(), key.point.size());
    struct Case {
        const char* name;
        std::string public_key;
        std::size_t secret_size;
        ErrorKind kind;
        std::string detail;
    };
    // The rows fix the order of checks: hex form first, with odd length reported before any bad
    // character, then the 32-byte length, then the secret's size, and only then whether the key is
    // a usable point; rows that fail two checks show which wins. Positions count from 0, so the g
    // at the 64th digit is position 63.
    const Case cases[] = {
        {"odd-length", "abc", 1, ErrorKind::InvalidInput,
         "Threshold public key is not valid hex: Odd number of digits"},
        {"odd-length-before-bad-character", std::string(63, 'z'), 1, ErrorKind::InvalidInput,
         "Threshold public key is not valid hex: Odd number of digits"},
        {"bad-character", "00" + std::string(61, '0') + "g", 1, ErrorKind::InvalidInput,
         "Threshold public key is not valid hex: Invalid character 'g' at position 63"},
        {"31-bytes", std::string(62, 'a'), 1, ErrorKind::InvalidInput, "Threshold public key must be 32 bytes, got 31"},
        {"empty-key", "", 1, ErrorKind::InvalidInput, "Threshold public key must be 32 bytes, got 0"},
        {"key-checked-before-secret", "abc", 0, ErrorKind::InvalidInput,
         "Threshold public key is not valid hex: Odd number of digits"},
        {"empty-secret", good_hex, 0, ErrorKind::InvalidInput, "Secret cannot be empty"},
        {"secret-too-long", good_hex, 65537, ErrorKind::InvalidInput,
         "Secret exceeds maximum length of 65536 bytes (got 65537 bytes)"},
        {"not-a-point", std::string(64, 'F'), 1, ErrorKind::InvalidInput, "Invalid threshold public key"},
        {"identity", std::string(64, '0'), 1, ErrorKind::InvalidInput, "Invalid threshold public key"},
        {"secret-checked-before-point", std::string(64, 'f'), 0, ErrorKind::InvalidInput, "Secret cannot be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes secret(c.secret_size, 0x33);
        try {
            (void)velmo::secret::encrypt_secret(secret, creator_key(0), {c.public_key, 1});
            // Reached only if encrypt_secret returned; any exception other than VelmoError escapes
            // and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const VelmoError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.detail(), c.detail);
        }
    }
}

TEST_F(SecretEncryption, ParsedPubkeyAcceptsEitherCase) {
    const ThresholdKey key = make_threshold_key();
    std::string hex = to_hex(key.point.data(), key.point.size());
    // Both cases of the same hex digits parse to the same 32 bytes.
    EXPECT_EQ((velmo::secret::SecretSharingPubkey{hex, 0}.parsed_pubkey()), key.point);
    for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ((velmo::secret::SecretSharingPubkey{hex, 0}.parsed_pubkey()), key.point);
}

}  // namespace
