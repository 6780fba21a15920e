// Known answers for the Ristretto255, HKDF-SHA256 and ChaCha20-Poly1305 wrappers, from their RFCs.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "core/crypto/hex.hpp"
#include "core/crypto/chacha20poly1305.hpp"
#include "core/crypto/hkdf.hpp"
#include "core/crypto/ristretto255.hpp"

namespace {

using velmo::crypto::Byte;
using velmo::crypto::Bytes;
using velmo::crypto::hex_decode;

// Decodes the hex and copies it into a zeroed array of N bytes, so a text shorter than 2·N digits
// leaves the tail zero; the 32-byte calls here pass 64 digits.
template <std::size_t N>
std::array<Byte, N> array_from_hex(std::string_view text) {
    const Bytes bytes = hex_decode(text);
    std::array<Byte, N> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// Copies a view into owned bytes so wrapper results can be compared with hex_decode output by
// EXPECT_EQ, which also prints both sides on failure.
Bytes bytes_of(velmo::crypto::ByteView view) { return {view.begin(), view.end()}; }

TEST(Ristretto255, BaseMultiplesMatchRfc9496) {
    // RFC 9496 appendix A.1: encodings of 0·B, 1·B, 2·B, 3·B.
    struct Case {
        const char* name;
        // Written into byte 0 of the scalar, the least significant byte in its little-endian
        // encoding.
        Byte scalar;
        const char* expected;
    };
    const Case cases[] = {
        {"one", 1, "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76"},
        {"two", 2, "6a493210f7499cd17fecb510ae0cea23a110e8d5b901f8acadd3095c73a3b919"},
        {"three", 3, "94741f5d5d52755ece4f23f044ee27d5d1ea1e2bd196b462166b16152a9d0259"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velmo::crypto::Ristretto255Scalar scalar;
        scalar[0] = c.scalar;
        const auto point = velmo::crypto::ristretto255_scalarmult_base(scalar);
        // ASSERT returns from the whole test, so an absent point ends the loop before the
        // dereference below.
        ASSERT_TRUE(point.has_value());
        EXPECT_EQ(Bytes(point->begin(), point->end()), hex_decode(c.expected));
    }
    // A zero scalar would give the identity element, which the wrapper reports as no value rather
    // than as an encoding.
    EXPECT_FALSE(velmo::crypto::ristretto255_scalarmult_base(velmo::crypto::Ristretto255Scalar{}).has_value());
}

TEST(Ristretto255, ScalarMultOfPointMatchesBaseMultiple) {
    velmo::crypto::Ristretto255Scalar three;
    three[0] = 3;
    // The same encoding as the 1·B row above, so multiplying it by 3 must give the 3·B row, and
    // the variable-base path must agree with the base-point one.
    const auto base = array_from_hex<32>("e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76");
    const auto product = velmo::crypto::ristretto255_scalarmult(base, three);
    ASSERT_TRUE(product.has_value());
    EXPECT_EQ(bytes_of(product->view()), hex_decode("94741f5d5d52755ece4f23f044ee27d5d1ea1e2bd196b462166b16152a9d0259"));
}

TEST(Ristretto255, PointValidity) {
    struct Case {
        const char* name;
        const char* encoding;
        bool valid;
        // Checked apart from validity: the valid base point is not the identity, and every invalid
        // row expects false here too.
        bool identity;
    };
    // Invalid rows from RFC 9496 appendix A.2 (non-canonical field element, negative s).
    const Case cases[] = {
        {"base-point", "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76", true, false},
        {"identity", "0000000000000000000000000000000000000000000000000000000000000000", true, true},
        {"all-ff", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", false, false},
        {"non-canonical", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, false},
        {"negative-s", "0100000000000000000000000000000000000000000000000000000000000000", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point = array_from_hex<32>(c.encoding);
        EXPECT_EQ(velmo::crypto::ristretto255_is_valid_point(point), c.valid);
        EXPECT_EQ(velmo::crypto::ristretto255_is_identity(point), c.identity);
    }
}

TEST(Ristretto255, RandomScalarsDiffer) {
    const auto first = velmo::crypto::ristretto255_scalar_random();
    const auto second = velmo::crypto::ristretto255_scalar_random();
    // Two independent 32-byte draws match only with negligible chance, so equality means the draws
    // are not independent.
    EXPECT_NE(bytes_of(first.view()), bytes_of(second.view()));
    // Reduced: below the group order, whose top byte is 0x10.
    EXPECT_LE(first[31], 0x10);
}

TEST(HkdfSha256, Rfc5869Vectors) {
    struct Case {
        const char* name;
        const char* ikm;
        const char* salt;
        const char* info;
        // Output bytes asked for; 42 is one full 32-byte block plus 10 bytes of a second, so both
        // rows also cover a truncated last block.
        std::size_t length;
        const char* okm;
    };
    const Case cases[] = {
        {"test-case-1", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c",
         "f0f1f2f3f4f5f6f7f8f9", 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"test-case-3-empty-salt-and-info", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "", 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes ikm = hex_decode(c.ikm), salt = hex_decode(c.salt), info = hex_decode(c.info);
        // Arguments go length, info, salt, key material; the three buffers share one type here, so
        // a swapped order would still compile.
        const auto okm = velmo::crypto::hkdf_sha256(c.length, info, salt, ikm);
        ASSERT_TRUE(okm.has_value());
        EXPECT_EQ(bytes_of(okm->view()), hex_decode(c.okm));
    }
}

TEST(HkdfSha256, RefusesLengthsOutsideTheRfcRange) {
    const Bytes ikm(32, 1);
    // Zero length is refused, and the pair of calls around HKDF_SHA256_OUTPUT_BYTES_MAX pins the
    // upper bound, so an off-by-one on either side fails.
    EXPECT_FALSE(velmo::crypto::hkdf_sha256(0, {}, {}, ikm).has_value());
    EXPECT_FALSE(velmo::crypto::hkdf_sha256(velmo::crypto::HKDF_SHA256_OUTPUT_BYTES_MAX + 1, {}, {}, ikm).has_value());
    EXPECT_TRUE(velmo::crypto::hkdf_sha256(velmo::crypto::HKDF_SHA256_OUTPUT_BYTES_MAX, {}, {}, ikm).has_value());
}

TEST(ChaCha20Poly1305Ietf, Rfc8439AeadVector) {
    // RFC 8439 section 2.8.2.
    const std::string_view plaintext =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
        "would be it.";
    velmo::crypto::ChaCha20Poly1305Key key;
    // Consecutive bytes from 0x80 upward, one per key byte, as the vector's key is written.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<Byte>(0x80 + i);
    const auto nonce = array_from_hex<velmo::crypto::CHACHA20POLY1305_IETF_NONCE_BYTES>("070000004041424344454647");
    const Bytes aad = hex_decode("50515253c0c1c2c3c4c5c6c7");
    // The result is the ciphertext with the 16-byte tag appended, so it is 16 bytes longer than
    // the plaintext; the last hex line below is that tag.
    const auto sealed = velmo::crypto::chacha20poly1305_ietf_encrypt(velmo::crypto::as_bytes(plaintext), aad, nonce, key);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(*sealed, hex_decode("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69"
                                "da92728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675"
                                "945585808b4831d7bc3ff4def08e4b7a9de576d26586cec64b6116"
                                "1ae10b594f09e26a7e902ecbd0600691"));
}

}  // namespace
