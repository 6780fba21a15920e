/*
 * Converts a Pubkey to and from base58 text and gives it a stream form and a hash. The 32 bytes
 * are the whole state, and every text form comes from crypto::base58_encode.
 */
#include "core/ledger/pubkey.hpp"

#include <algorithm>
#include <cstring>

#include "core/ledger/base58_value.hpp"

namespace velmo::ledger {

// The span's fixed extent guarantees exactly 32 bytes, so the copy fills m_bytes completely.
Pubkey::Pubkey(std::span<const crypto::Byte, PUBKEY_BYTES> bytes) noexcept : m_bytes{} {
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

Pubkey Pubkey::from_str(std::string_view text) {
    return Pubkey(detail::parse_base58_value<ParsePubkeyError, PUBKEY_BYTES, MAX_BASE58_PUBKEY_LEN>(text));
}

std::string Pubkey::to_string() const { return crypto::base58_encode(m_bytes); }

std::ostream& operator<<(std::ostream& out, const Pubkey& key) { return out << key.to_string(); }

}  // namespace velmo::ledger

// The hash is the first sizeof(std::size_t) bytes, read in native byte order. Equal keys always
// give equal hashes because the bytes are the entire value.
std::size_t std::hash<velmo::ledger::Pubkey>::operator()(const velmo::ledger::Pubkey& key) const noexcept {
    // Keys are hashes or curve points, so their first bytes are already well mixed.
    std::size_t value = 0;
    std::memcpy(&value, key.bytes().data(), sizeof value);
    return value;
}
