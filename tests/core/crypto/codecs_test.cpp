// Base58 and hex: vectors in both directions, refusals with their exact texts, random round trips.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/base58.hpp"
#include "core/crypto/hex.hpp"
#include "tests/core/crypto/base58_reference.hpp"

namespace velmo::crypto {
namespace {

using test::reference_decode;
using test::reference_encode;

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
    // Every Base58 digit is below 58, so n characters make a value below 58^n, which never needs
    // more than n bytes. A buffer of text.size() bytes is therefore never refused for size alone,
    // and an empty text gets an empty buffer and a length of zero.
    Bytes out(text.size());
    const auto len = base58_decode_into(text, out);
    if (!len) return std::nullopt;
    // The decoder writes the value at the front of out and returns its length, so resizing drops
    // the unused tail; for "2g" the buffer starts at two bytes and shrinks to one.
    out.resize(*len);
    return out;
}

// Each row is checked both ways. Hex goes to Base58 through base58_encode, and Base58 comes back
// to the same bytes through the decode helper. Worked row: 0x61 is 97 = 1·58 + 39, and alphabet
// digits 1 and 39 are '2' and 'g', which gives "2g".
TEST(Base58, VectorsBothWays) {
    for (const auto& c : BASE58_CASES) {
        SCOPED_TRACE(c.name);
        // Empty hex gives empty bytes, so the "empty" row checks that each direction maps nothing
        // to nothing.
        const Bytes bytes = hex_decode(c.hex);
        EXPECT_EQ(base58_encode(bytes), c.base58);
        // Comparing the optional with bytes fails when decoding refused, because an empty optional
        // never equals a value.
        EXPECT_EQ(decode(c.base58), bytes);
    }
}

TEST(Base58, DecodeRefusesCharactersOutsideTheAlphabet) {
    // '0', 'O', 'I' and 'l' are left out of the alphabet. The other texts place a blank, a
    // newline, a two-byte non-ASCII sequence, a late '0' or a '+' among or after valid digits, so
    // a refusal must come from any position, not just the first.
    for (const char* text : {"0", "O", "I", "l", "1 1", "2g\n", "\xc3\xa9", "abc0", "+"}) {
        SCOPED_TRACE(text);
        // Thirty-two bytes is room enough for every text here, so a refusal can only come from the
        // characters.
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
    // The largest 32-byte value, 2^256 − 1, encodes to the first text. Raising its last digit from
    // 'G' (15) to 'H' (16) adds one and gives 2^256, which needs a 33rd byte. Each leading '1'
    // stands for one zero byte, so 32 of them fill the buffer exactly and 33 overflow it.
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
    // A separate call checks placement: the decoded byte lands at index 0, not at the end of the
    // buffer.
    std::array<Byte, 32> out{};
    ASSERT_EQ(base58_decode_into("2g", out), 1U);
    EXPECT_EQ(out[0], 0x61);  // written at the front
}

// Random inputs are checked against the reference codec from test::. This covers encoding, and
// decoding into buffers of random capacity, including capacities too small for the text.
TEST(Base58, AgreesWithTheSchoolbookAlgorithm) {
    // A fixed seed keeps every run on the same inputs, so a failure reported with its round number
    // can be reproduced.
    std::mt19937 rng(1958);
    for (int round = 0; round < 5000; ++round) {
        Bytes bytes(rng() % 90);
        // About one byte in four is forced to zero, so leading and inner zero bytes, which Base58
        // treats differently, turn up often.
        for (auto& b : bytes) b = static_cast<Byte>(rng() % 4 == 0 ? 0 : rng());
        ASSERT_EQ(base58_encode(bytes), reference_encode(bytes)) << round;

        std::string text(rng() % 100, '1');
        // A third of the characters are '1', so runs of leading zeros appear. The rest are drawn
        // from the alphabet, so every text is well formed and any refusal here has to be a size
        // refusal.
        for (auto& ch : text) ch = rng() % 3 == 0 ? '1' : BASE58_ALPHABET[rng() % 58];
        // Capacities run from 0 to 69 while texts run up to 99 characters, so many texts do not
        // fit, and both decoders must agree on refusing those too.
        const std::size_t capacity = rng() % 70;
        Bytes out(capacity);
        const auto length = base58_decode_into(text, out);
        const auto expected = reference_decode(text, capacity);
        ASSERT_EQ(length.has_value(), expected.has_value()) << text << " into " << capacity;
        if (expected) {
            // Only the first *length bytes are compared; what lies past them in the buffer is not
            // part of the result.
            ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*length)), *expected) << text;
        }
    }
}

// Keys and signatures take a path of their own; every value shape that could trip it, both ways, against the
// schoolbook code: leading zero bytes of every count, a single set byte at every place, runs of 0xff, and texts
// just past the size (a value one above the largest, surplus or missing "1"s, a stray character).
TEST(Base58, KeyAndSignatureSizesAgreeWithTheSchoolbookAlgorithm) {
    std::mt19937 rng(3264);
    // For each size, values are gathered first. Then each value's text and its near-miss variants
    // are decoded into a buffer of exactly that size and checked against reference_decode.
    for (const std::size_t size : {std::size_t{32}, std::size_t{64}}) {
        std::vector<Bytes> values;
        // zeros runs up to size inclusive, so the all-zero value is included. The random value may
        // hold more zero bytes than counted, since a random byte can be zero; the second value is
        // exactly zeros zero bytes followed by 0xff.
        for (std::size_t zeros = 0; zeros <= size; ++zeros) {
            Bytes random(size);
            for (std::size_t i = zeros; i < size; ++i) random[i] = static_cast<Byte>(rng());
            values.push_back(random);
            values.push_back(Bytes(zeros, 0x00));
            values.back().resize(size, 0xff);
        }
        for (std::size_t place = 0; place < size; ++place) {
            values.push_back(Bytes(size, 0x00));
            values.back()[place] = 0x01;
        }
        for (int round = 0; round < 500; ++round) {
            values.push_back(Bytes(size));
            // About a third of the bytes become 0x00 or 0xff (rng() % 2 times 0xff) and the rest
            // are random, which gives long runs of both extremes.
            for (auto& b : values.back()) b = static_cast<Byte>(rng() % 3 == 0 ? rng() % 2 * 0xff : rng());
        }

        std::vector<std::string> texts;
        for (const Bytes& value : values) {
            const std::string text = base58_encode(value);
            ASSERT_EQ(text, reference_encode(value)) << hex_encode(value);
            texts.push_back(text);
            // An extra leading '1' adds a zero byte, so this text needs size + 1 bytes and must be
            // refused.
            texts.push_back("1" + text);
            // Dropping one leading '1' removes one zero byte, which leaves a value that fits with
            // a byte to spare.
            if (text.starts_with('1')) texts.push_back(text.substr(1));
            // Appending a digit multiplies the value by 58 and adds 1, so the result may no longer
            // fit.
            texts.push_back(text + "2");
            // '0' is not in the alphabet, so an otherwise valid text now carries a refused
            // character in its middle.
            texts.push_back(text.substr(0, text.size() / 2) + "0" + text.substr(text.size() / 2));
        }
        // 2^(8·size) is one above the largest value of size bytes, so its text must be refused.
        Bytes one_above(size + 1, 0x00);
        one_above[0] = 0x01;
        texts.push_back(base58_encode(one_above));
        // size '1's decode to size zero bytes and fit, one more '1' does not fit, and the empty
        // text decodes to nothing.
        texts.push_back(std::string(size, '1'));
        texts.push_back(std::string(size + 1, '1'));
        texts.push_back("");

        for (const std::string& text : texts) {
            Bytes out(size);
            const auto length = base58_decode_into(text, out);
            const auto expected = reference_decode(text, size);
            ASSERT_EQ(length.has_value(), expected.has_value()) << text;
            if (expected) {
                ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*length)), *expected) << text;
            }
        }
    }
}

TEST(Base58, RandomRoundTrip) {
    std::mt19937 rng(58);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes(rng() % 80);
        for (auto& b : bytes) b = static_cast<Byte>(rng());
        const std::size_t zeros = rng() % 4;  // some leading zero bytes
        // The i < bytes.size() bound keeps short and empty inputs in range; the round trip must
        // keep these zeros as leading '1's.
        for (std::size_t i = 0; i < zeros && i < bytes.size(); ++i) bytes[i] = 0;
        const std::string text = base58_encode(bytes);
        ASSERT_EQ(decode(text), bytes) << text;
    }
}

// Encoding writes lowercase digits, decoding accepts upper, lower and mixed case, and empty text
// gives no bytes.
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
        // A call that returns is a failure; any exception other than HexDecodeError escapes the
        // loop and fails the test.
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
