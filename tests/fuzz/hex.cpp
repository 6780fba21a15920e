// Hex text and bytes. Invariants: a decoded text encodes back to itself in lower case; any bytes encode to text
// that decodes back to them; a refusal is HexDecodeError only, OddLength exactly for an odd length, and otherwise
// names the first byte that is not a hex digit.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/crypto/hex.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;

bool is_hex_digit(char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; }

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

void check_decode(std::string_view text) {
    try {
        const crypto::Bytes bytes = crypto::hex_decode(text);
        require(crypto::hex_encode(bytes) == lower_case(text), "decode then encode is not the text in lower case");
    } catch (const crypto::HexDecodeError& error) {
        const bool odd = text.size() % 2 != 0;
        require(odd == (error.kind() == crypto::HexDecodeError::Kind::OddLength), "wrong hex error kind");
        if (odd) return;
        const auto first_bad = std::find_if_not(text.begin(), text.end(), is_hex_digit);
        require(first_bad != text.end(), "hex digits refused");
        const std::string position = " at position " + std::to_string(first_bad - text.begin());
        require(std::string_view(error.what()).ends_with(position), "the error does not name the first bad byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_decode(fuzz::text_of(data, size));
    const crypto::ByteView bytes = fuzz::bytes_of(data, size);
    const crypto::Bytes back = crypto::hex_decode(crypto::hex_encode(bytes));
    require(fuzz::same_bytes(back, bytes), "encode then decode is not the bytes");
    return 0;
}
