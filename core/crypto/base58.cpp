#include "core/crypto/base58.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmo::crypto {
namespace {

constexpr std::int8_t NOT_BASE58 = -1;

constexpr std::array<std::int8_t, 256> make_digit_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(NOT_BASE58);
    for (std::size_t i = 0; i < BASE58_ALPHABET.size(); ++i) {
        table[static_cast<unsigned char>(BASE58_ALPHABET[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr auto DIGIT_VALUE = make_digit_table();

// Both directions work on big numbers in wide limbs rather than one digit or byte at a time, so a 32-byte key
// costs a few dozen 64-bit steps instead of ~1,400 byte steps. A base-58 limb holds five digits (58^5 < 2^30)
// and a binary limb four bytes; a limb times either radix plus a carry stays below 2^63.
constexpr std::size_t DIGITS_PER_LIMB = 5;
constexpr std::uint64_t BASE58_LIMB_RADIX = 58ULL * 58 * 58 * 58 * 58;
constexpr std::size_t BYTES_PER_LIMB = 4;
constexpr std::uint64_t BINARY_LIMB_RADIX = std::uint64_t{1} << 32;

constexpr std::uint64_t power(std::uint64_t base, std::size_t exponent) {
    std::uint64_t result = 1;
    for (std::size_t i = 0; i < exponent; ++i) result *= base;
    return result;
}

/// The limbs of one number, least significant first, in room for `capacity` of them that the caller has worked
/// out: in place for the keys, hashes and signatures that make up nearly every use, on the heap beyond.
class Limbs {
public:
    explicit Limbs(std::size_t capacity) {
        if (capacity > INLINE_LIMBS) m_heap.resize(capacity);
    }

    std::uint32_t* begin() noexcept { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    std::uint32_t* end() noexcept { return begin() + m_size; }
    std::size_t size() const noexcept { return m_size; }
    std::uint32_t back() noexcept { return begin()[m_size - 1]; }
    void push_back(std::uint32_t limb) noexcept { begin()[m_size++] = limb; }

private:
    // 64 bytes take 18 base-58 limbs or 17 binary ones (with a limb of slack while decoding).
    static constexpr std::size_t INLINE_LIMBS = 20;

    std::array<std::uint32_t, INLINE_LIMBS> m_inline;  // only the first m_size are ever read
    std::vector<std::uint32_t> m_heap;
    std::size_t m_size = 0;
};

/// limbs = limbs * multiplier + addend, little-endian limbs of `Radix`; grows by whole limbs. The radix is a
/// constant so that its divisions compile to multiplications.
template <std::uint64_t Radix>
void multiply_add(Limbs& limbs, std::uint64_t multiplier, std::uint64_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs) {
        const std::uint64_t t = limb * multiplier + carry;
        limb = static_cast<std::uint32_t>(t % Radix);
        carry = t / Radix;
    }
    while (carry > 0) {
        limbs.push_back(static_cast<std::uint32_t>(carry % Radix));
        carry /= Radix;
    }
}

std::size_t leading(ByteView bytes) {
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    return zeros;
}

/// Keys and hashes (32 bytes) and signatures (64) have a fixed number of limbs either way, so converting one is a
/// product with a table of the powers of one radix written in the other, worked out at compile time, and one
/// carry pass: no division by a growing number, no loop over a growing length. Base-58 limbs hold four digits
/// here (58^4 < 2^24), so that every sum of products (below 2^32 * 2^24 each, at most 22 of them) stays below
/// 2^64 uncarried.
template <std::size_t Bytes>
struct FixedSize {
    static constexpr std::size_t DIGITS_PER_SHORT_LIMB = 4;
    static constexpr std::uint64_t SHORT_LIMB_RADIX = 58ULL * 58 * 58 * 58;
    static constexpr std::size_t WORDS = Bytes / BYTES_PER_LIMB;
    // 58^(1.37 * Bytes) > 256^Bytes: enough digits for any value, in whole limbs.
    static constexpr std::size_t DIGITS = Bytes * 138 / 100;
    static constexpr std::size_t LIMBS = (DIGITS + DIGITS_PER_SHORT_LIMB - 1) / DIGITS_PER_SHORT_LIMB;
    static constexpr std::size_t ROOM = LIMBS * DIGITS_PER_SHORT_LIMB;

    /// POWERS[i] is FromRadix^(From-1-i) in `To` limbs of ToRadix, most significant first.
    template <std::size_t From, std::uint64_t FromRadix, std::size_t To, std::uint64_t ToRadix>
    static constexpr std::array<std::array<std::uint64_t, To>, From> powers() {
        std::array<std::array<std::uint64_t, To>, From> table{};
        std::array<std::uint64_t, To> power{};
        power[To - 1] = 1;
        for (std::size_t i = From; i-- > 0;) {
            table[i] = power;
            std::uint64_t carry = 0;
            for (std::size_t j = To; j-- > 0;) {
                const std::uint64_t t = power[j] * FromRadix + carry;  // below 2^32 * 2^32
                power[j] = t % ToRadix;
                carry = t / ToRadix;
            }
        }
        return table;
    }
    static constexpr auto TO_BASE58 = powers<WORDS, BINARY_LIMB_RADIX, LIMBS, SHORT_LIMB_RADIX>();
    static constexpr auto TO_BINARY = powers<LIMBS, SHORT_LIMB_RADIX, WORDS, BINARY_LIMB_RADIX>();

    /// limbs += Σ values[i] * Table[i], written out in full with the table's entries as constants, so that the
    /// compiler drops the products by zero (the lower powers are short).
    template <const auto& Table, std::size_t Row, std::size_t... Column, std::size_t Columns>
    static void multiply_add_row(std::array<std::uint64_t, Columns>& limbs, std::uint64_t value,
                                 std::index_sequence<Column...>) {
        ((limbs[Column] += value * Table[Row][Column]), ...);
    }
    template <const auto& Table, std::size_t... Row, std::size_t Rows, std::size_t Columns>
    static void multiply_add_rows(std::array<std::uint64_t, Columns>& limbs,
                                  const std::array<std::uint64_t, Rows>& values, std::index_sequence<Row...>) {
        (multiply_add_row<Table, Row>(limbs, values[Row], std::make_index_sequence<Columns>{}), ...);
    }
    template <const auto& Table, std::size_t Rows, std::size_t Columns>
    static void multiply_add_rows(std::array<std::uint64_t, Columns>& limbs,
                                  const std::array<std::uint64_t, Rows>& values) {
        multiply_add_rows<Table>(limbs, values, std::make_index_sequence<Rows>{});
    }

    /// Carries every limb but the first into the one before it.
    template <std::uint64_t Radix, std::size_t N>
    static void carry(std::array<std::uint64_t, N>& limbs) {
        for (std::size_t j = N - 1; j > 0; --j) {
            limbs[j - 1] += limbs[j] / Radix;
            limbs[j] %= Radix;
        }
    }

    static std::size_t encode(ByteView bytes, std::span<char> out) {
        std::array<std::uint64_t, WORDS> words;
        for (std::size_t i = 0; i < WORDS; ++i) {
            const Byte* word = &bytes[i * BYTES_PER_LIMB];
            words[i] = std::uint64_t{word[0]} << 24 | std::uint64_t{word[1]} << 16 | std::uint64_t{word[2]} << 8 |
                       word[3];
        }
        std::array<std::uint64_t, LIMBS> limbs{};
        multiply_add_rows<TO_BASE58>(limbs, words);
        carry<SHORT_LIMB_RADIX>(limbs);  // the value is below 58^ROOM, so the first limb needs no carry

        std::array<char, ROOM> text;
        for (std::size_t j = 0; j < LIMBS; ++j) {
            auto limb = static_cast<std::uint32_t>(limbs[j]);
            for (std::size_t k = DIGITS_PER_SHORT_LIMB; k-- > 0; limb /= 58) {
                text[j * DIGITS_PER_SHORT_LIMB + k] = BASE58_ALPHABET[limb % 58];
            }
        }
        // The number's own digits follow one "1" per leading zero byte.
        std::size_t first = 0;
        while (first < ROOM && text[first] == BASE58_ALPHABET[0]) ++first;
        const std::size_t zeros = leading(bytes);
        std::fill_n(out.begin(), zeros, BASE58_ALPHABET[0]);
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(zeros));
        return zeros + ROOM - first;
    }

    /// The bytes of `text` when it is a value of exactly `Bytes` bytes in canonical form; false for anything else
    /// (a character outside the alphabet, a value of another size), which the general decoder then answers.
    static bool decode(std::string_view text, std::span<Byte> out) {
        std::size_t ones = 0;
        while (ones < text.size() && text[ones] == BASE58_ALPHABET[0]) ++ones;
        const std::string_view number = text.substr(ones);
        if (number.size() > ROOM) return false;

        std::array<std::uint8_t, ROOM> digits{};
        const std::size_t padding = ROOM - number.size();
        for (std::size_t k = 0; k < number.size(); ++k) {
            const std::int8_t digit = DIGIT_VALUE[static_cast<unsigned char>(number[k])];
            if (digit == NOT_BASE58) return false;
            digits[padding + k] = static_cast<std::uint8_t>(digit);
        }
        std::array<std::uint64_t, LIMBS> limbs;
        for (std::size_t j = 0; j < LIMBS; ++j) {
            const std::uint8_t* digit = &digits[j * DIGITS_PER_SHORT_LIMB];
            limbs[j] = ((std::uint64_t{digit[0]} * 58 + digit[1]) * 58 + digit[2]) * 58 + digit[3];
        }
        std::array<std::uint64_t, WORDS> words{};
        multiply_add_rows<TO_BINARY>(words, limbs);
        carry<BINARY_LIMB_RADIX>(words);
        if (words[0] >= BINARY_LIMB_RADIX) return false;  // more than `Bytes` bytes

        for (std::size_t i = 0; i < WORDS; ++i) {
            for (std::size_t k = 0; k < BYTES_PER_LIMB; ++k) {
                out[i * BYTES_PER_LIMB + k] = static_cast<Byte>(words[i] >> (8 * (BYTES_PER_LIMB - 1 - k)));
            }
        }
        // A value of Bytes bytes has one "1" per leading zero byte, no more and no fewer.
        return leading(out.first(Bytes)) == ones;
    }
};

using KeySize = FixedSize<32>;
using SignatureSize = FixedSize<64>;

}  // namespace

std::size_t base58_encode_to(ByteView bytes, std::span<char> out) {
    if (bytes.size() == 32) return KeySize::encode(bytes, out);
    if (bytes.size() == 64) return SignatureSize::encode(bytes, out);
    const std::size_t zeros = leading(bytes);
    const ByteView number = bytes.subspan(zeros);
    Limbs limbs(number.size() * 138 / 100 / DIGITS_PER_LIMB + 2);
    // The first chunk takes the bytes that do not fill a whole binary limb, so the rest come four at a time.
    std::size_t chunk = number.size() % BYTES_PER_LIMB;
    if (chunk == 0) chunk = BYTES_PER_LIMB;
    for (std::size_t i = 0; i < number.size(); i += chunk, chunk = BYTES_PER_LIMB) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < chunk; ++k) value = value << 8 | number[i + k];
        multiply_add<BASE58_LIMB_RADIX>(limbs, std::uint64_t{1} << (8 * chunk), value);
    }

    // Every limb gives five digits, least significant last in the text; the top limb's leading zero digits are
    // padding, and they are the only "1"s between the zero bytes' "1"s and the first real digit.
    const std::size_t length = zeros + limbs.size() * DIGITS_PER_LIMB;
    std::fill_n(out.begin(), zeros, BASE58_ALPHABET[0]);
    std::size_t position = length;
    for (std::uint32_t limb : limbs) {
        for (std::size_t k = 0; k < DIGITS_PER_LIMB; ++k, limb /= 58) out[--position] = BASE58_ALPHABET[limb % 58];
    }
    std::size_t padding = 0;
    while (zeros + padding < length && out[zeros + padding] == BASE58_ALPHABET[0]) ++padding;
    std::copy(out.begin() + static_cast<std::ptrdiff_t>(zeros + padding), out.begin() + static_cast<std::ptrdiff_t>(length),
              out.begin() + static_cast<std::ptrdiff_t>(zeros));
    return length - padding;
}

std::string base58_encode(ByteView bytes) {
    std::string text(base58_room(bytes.size()), '\0');
    text.resize(base58_encode_to(bytes, text));
    return text;
}

std::optional<std::size_t> base58_decode_into(std::string_view text, std::span<Byte> out) {
    if (out.size() == 32 && KeySize::decode(text, out)) return out.size();
    if (out.size() == 64 && SignatureSize::decode(text, out)) return out.size();
    std::size_t ones = 0;
    while (ones < text.size() && text[ones] == BASE58_ALPHABET[0]) ++ones;
    if (ones > out.size()) return std::nullopt;
    const std::string_view number = text.substr(ones);

    // A number that outgrows this many limbs cannot fit `out`; stopping there bounds the work for long texts.
    const std::size_t limb_capacity = (out.size() - ones) / BYTES_PER_LIMB + 1;
    // One step adds at most two limbs (a carry below 2^63) before the capacity is checked.
    Limbs limbs(limb_capacity + 2);
    std::size_t chunk = number.size() % DIGITS_PER_LIMB;
    if (chunk == 0) chunk = DIGITS_PER_LIMB;
    for (std::size_t i = 0; i < number.size(); i += chunk, chunk = DIGITS_PER_LIMB) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < chunk; ++k) {
            const std::int8_t digit = DIGIT_VALUE[static_cast<unsigned char>(number[i + k])];
            if (digit == NOT_BASE58) return std::nullopt;
            value = value * 58 + static_cast<std::uint64_t>(digit);
        }
        multiply_add<BINARY_LIMB_RADIX>(limbs, power(58, chunk), value);
        if (limbs.size() > limb_capacity) return std::nullopt;
    }

    // The top limb is never zero; its leading zero bytes are not part of the value.
    std::size_t length = limbs.size() * BYTES_PER_LIMB;
    if (limbs.size() != 0) {
        for (std::uint32_t top = limbs.back(); top != 0 && top < (std::uint32_t{1} << 24); top <<= 8) --length;
    }
    if (ones + length > out.size()) return std::nullopt;
    // Least significant byte last: write backwards from the end of the value.
    const auto value = out.subspan(ones, length);
    for (std::size_t i = 0; i < ones; ++i) out[i] = 0;
    std::size_t position = length;
    for (std::uint32_t limb : limbs) {
        for (std::size_t k = 0; k < BYTES_PER_LIMB && position > 0; ++k, limb >>= 8) {
            value[--position] = static_cast<Byte>(limb);
        }
    }
    return ones + length;
}

}  // namespace velmo::crypto
