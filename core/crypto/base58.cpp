#include "core/crypto/base58.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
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

}  // namespace

std::size_t base58_encode_to(ByteView bytes, std::span<char> out) {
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
