/*
 * Mirrors Pubkey for the 64-byte signature. It provides base58 conversion, the all-zero test that
 * marks an unsigned slot, and Ed25519 verification passed to crypto::ed25519_verify. Its hash is
 * taken over the leading bytes.
 */
#include "core/ledger/signature.hpp"

#include <algorithm>
#include <cstring>

#include "core/crypto/ed25519.hpp"
#include "core/ledger/base58_value.hpp"

namespace velmo::ledger {

Signature::Signature(std::span<const crypto::Byte, SIGNATURE_BYTES> bytes) noexcept : m_bytes{} {
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

Signature Signature::from_str(std::string_view text) {
    return Signature(detail::parse_base58_value<ParseSignatureError, SIGNATURE_BYTES, MAX_BASE58_SIGNATURE_LEN>(text));
}

std::string Signature::to_string() const { return crypto::base58_encode(m_bytes); }

// Scans all 64 bytes, because a real signature may contain zero bytes. Only the full all-zero
// value counts as unsigned.
bool Signature::is_zero() const noexcept {
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](crypto::Byte b) { return b == 0; });
}

// Passes the raw byte arrays of the signature and the key, not their text forms.
bool Signature::verify(const Pubkey& pubkey, crypto::ByteView message) const {
    return crypto::ed25519_verify(m_bytes, message, pubkey.bytes());
}

std::ostream& operator<<(std::ostream& out, const Signature& signature) { return out << signature.to_string(); }

}  // namespace velmo::ledger

// Like the Pubkey hash, this reads the first sizeof(std::size_t) bytes, and those bytes lie within
// R.
std::size_t std::hash<velmo::ledger::Signature>::operator()(const velmo::ledger::Signature& signature) const noexcept {
    std::size_t value = 0;
    std::memcpy(&value, signature.bytes().data(), sizeof value);
    return value;
}
