// Base58 and hex: vectors in both directions, refusals with their exact texts, random round trips.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string_view>

#include "core/crypto/base58.hpp"
#include "core/crypto/hex.hpp"

namespace velmo::crypto {
namespace {

// Columns: name, bytes in hex, base58 text. Bitcoin Core's base58 vectors plus the edges we rely on.
struct Base58Case {
    const char* name;
    const char* hex;
    const char* base58;
};
const Base58Case BASE58_CASES[] = {
    {"empty", "", ""},
    {"one-byte", "61", "2g"},
    {"three-bytes", "626262", "a3gV"},
    {"text", "73696d706c792061206c6f6e6720737472696e67", "2cFupjhnEsSn59qHXstmK2ffpLv2"},
    {"address-leading-zero", "00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
    {"inner-zero", "bf4f89001e670274dd", "3SEo3LWLoPntC"},
    {"ten-zero-bytes", "00000000000000000000", "1111111111"},
    {"whole-alphabet",
     "000111d38e5fc9071ffcd20b4a763cc9ae4f252bb4e48fd66a835e252ada93ff480d6dd43dc62a641155a5",
     "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"},
    {"max-32-bytes", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG"},
};

// Decodes into a buffer with room for any value of the text (each character adds at most one byte).
std::optional<Bytes> decode(std::string_view text) {
    Bytes out(text.size());
    const auto len = base58_decode_into(text, out);
    if (!len) return std::nullopt;
    out.resize(*len);
    return out;
}

TEST(Base58, VectorsBothWays) {
    for (const auto& c : BASE58_CASES) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = hex_decode(c.hex);
        EXPECT_EQ(base58_encode(bytes), c.base58);
        EXPECT_EQ(decode(c.base58), bytes);
    }
}

TEST(Base58, DecodeRefusesCharactersOutsideTheAlphabet) {
    for (const char* text : {"0", "O", "I", "l", "1 1", "2g\n", "\xc3\xa9", "abc0", "+"}) {
        SCOPED_TRACE(text);
        std::array<Byte, 32> out{};
        EXPECT_EQ(base58_decode_into(text, out), std::nullopt);
    }
}

TEST(Base58, DecodeIntoBoundedBuffer) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::size_t> decoded;
    };
    const Case cases[] = {
        {"max-value-fits", "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG", 32},
        {"2-pow-256-too-large", "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFH", std::nullopt},
        {"32-ones-fit", std::string(32, '1'), 32},
        {"33-ones-too-many-zeros", std::string(33, '1'), std::nullopt},
        {"short-value", "2g", 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Byte, 32> out{};
        EXPECT_EQ(base58_decode_into(c.text, out), c.decoded);
    }
    std::array<Byte, 32> out{};
    ASSERT_EQ(base58_decode_into("2g", out), 1U);
    EXPECT_EQ(out[0], 0x61);  // written at the front
}

// The schoolbook algorithm, one digit or byte at a time: slow but plainly right, the oracle for the limb code.
std::string reference_encode(const Bytes& bytes) {
    std::vector<unsigned> digits;  // least significant first
    for (const Byte byte : bytes) {
        unsigned carry = byte;
        for (unsigned& digit : digits) {
            carry += digit * 256;
            digit = carry % 58;
            carry /= 58;
        }
        for (; carry > 0; carry /= 58) digits.push_back(carry % 58);
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] == 0; ++i) text += '1';
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += BASE58_ALPHABET[*it];
    return text;
}

std::optional<Bytes> reference_decode(const std::string& text, std::size_t capacity) {
    Bytes bytes;  // least significant first
    for (const char ch : text) {
        const std::size_t digit = BASE58_ALPHABET.find(ch);
        if (digit == std::string_view::npos) return std::nullopt;
        unsigned carry = static_cast<unsigned>(digit);
        for (Byte& byte : bytes) {
            carry += byte * 58U;
            byte = static_cast<Byte>(carry);
            carry >>= 8;
        }
        for (; carry > 0; carry >>= 8) bytes.push_back(static_cast<Byte>(carry));
    }
    for (std::size_t i = 0; i < text.size() && text[i] == '1'; ++i) bytes.push_back(0);
    if (bytes.size() > capacity) return std::nullopt;
    return Bytes(bytes.rbegin(), bytes.rend());
}

TEST(Base58, AgreesWithTheSchoolbookAlgorithm) {
    std::mt19937 rng(1958);
    for (int round = 0; round < 5000; ++round) {
        Bytes bytes(rng() % 90);
        for (auto& b : bytes) b = static_cast<Byte>(rng() % 4 == 0 ? 0 : rng());
        ASSERT_EQ(base58_encode(bytes), reference_encode(bytes)) << round;

        std::string text(rng() % 100, '1');
        for (auto& ch : text) ch = rng() % 3 == 0 ? '1' : BASE58_ALPHABET[rng() % 58];
        const std::size_t capacity = rng() % 70;
        Bytes out(capacity);
        const auto length = base58_decode_into(text, out);
        const auto expected = reference_decode(text, capacity);
        ASSERT_EQ(length.has_value(), expected.has_value()) << text << " into " << capacity;
        if (expected) {
            ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*length)), *expected) << text;
        }
    }
}

TEST(Base58, RandomRoundTrip) {
    std::mt19937 rng(58);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes(rng() % 80);
        for (auto& b : bytes) b = static_cast<Byte>(rng());
        const std::size_t zeros = rng() % 4;  // some leading zero bytes
        for (std::size_t i = 0; i < zeros && i < bytes.size(); ++i) bytes[i] = 0;
        const std::string text = base58_encode(bytes);
        ASSERT_EQ(decode(text), bytes) << text;
    }
}

TEST(Hex, EncodeLowerDecodeEitherCase) {
    const Bytes bytes = {0x00, 0x9f, 0xAB, 0xff};
    EXPECT_EQ(hex_encode(bytes), "009fabff");
    EXPECT_EQ(hex_decode("009fabff"), bytes);
    EXPECT_EQ(hex_decode("009FABFF"), bytes);
    EXPECT_EQ(hex_decode("009fAbFf"), bytes);
    EXPECT_EQ(hex_decode(""), Bytes{});
}

TEST(Hex, DecodeRefusesWithExactText) {
    struct Case {
        const char* name;
        std::string text;
        HexDecodeError::Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {"odd-length", "abc", HexDecodeError::Kind::OddLength, "Odd number of digits"},
        {"odd-length-first", "zzz", HexDecodeError::Kind::OddLength, "Odd number of digits"},
        {"letter-g", "0g", HexDecodeError::Kind::InvalidCharacter, "Invalid character 'g' at position 1"},
        {"first-position", "zz", HexDecodeError::Kind::InvalidCharacter, "Invalid character 'z' at position 0"},
        {"blank", "00 0", HexDecodeError::Kind::InvalidCharacter, "Invalid character ' ' at position 2"},
        {"newline", "\n0", HexDecodeError::Kind::InvalidCharacter, "Invalid character '\\n' at position 0"},
        {"single-quote", "0'", HexDecodeError::Kind::InvalidCharacter, "Invalid character '\\'' at position 1"},
        {"double-quote", "\"0", HexDecodeError::Kind::InvalidCharacter, "Invalid character '\"' at position 0"},
        {"delete", "\x7f" "0", HexDecodeError::Kind::InvalidCharacter, "Invalid character '\\u{7f}' at position 0"},
        {"non-ascii-byte", "\xc3\xa9", HexDecodeError::Kind::InvalidCharacter, "Invalid character '\xc3\x83' at position 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)hex_decode(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const HexDecodeError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace velmo::crypto
