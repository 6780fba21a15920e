#pragma once
// The base58 parse rules shared by Pubkey, Signature and Hash: three steps, each throwing the value type's own
// parse error.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/crypto/base58.hpp"

namespace velmo::ledger::detail {

/// Parses base58 text into exactly N bytes. Throws Error::wrong_size() for a text longer than MaxText (checked
/// before decoding) or a decoded length other than N, Error::invalid() for a character outside the alphabet or
/// a value that needs more than N bytes.
template <class Error, std::size_t N, std::size_t MaxText>
std::array<crypto::Byte, N> parse_base58_value(std::string_view text) {
    if (text.size() > MaxText) throw Error::wrong_size();
    std::array<crypto::Byte, N> bytes{};
    const auto decoded = crypto::base58_decode_into(text, bytes);
    if (!decoded) throw Error::invalid();
    if (*decoded != N) throw Error::wrong_size();
    return bytes;
}

}  // namespace velmo::ledger::detail
