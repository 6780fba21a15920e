/*
 * Base58 text and byte conversions for Hash, plus a std::hash that reuses the value's own leading
 * bytes.
 */
#include "core/ledger/hash.hpp"

#include <algorithm>
#include <cstring>

#include "core/ledger/base58_value.hpp"

namespace velmo::ledger {

Hash::Hash(std::span<const crypto::Byte, HASH_BYTES> bytes) noexcept : m_bytes{} {
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

Hash Hash::from_str(std::string_view text) {
    return Hash(detail::parse_base58_value<ParseHashError, HASH_BYTES, MAX_BASE58_HASH_LEN>(text));
}

std::string Hash::to_string() const { return crypto::base58_encode(m_bytes); }

std::ostream& operator<<(std::ostream& out, const Hash& hash) { return out << hash.to_string(); }

}  // namespace velmo::ledger

std::size_t std::hash<velmo::ledger::Hash>::operator()(const velmo::ledger::Hash& value_hash) const noexcept {
    std::size_t value = 0;
    // Takes the first sizeof(std::size_t) bytes in host byte order. memcpy avoids the alignment
    // and aliasing problems of casting the byte pointer.
    std::memcpy(&value, value_hash.bytes().data(), sizeof value);
    return value;
}
