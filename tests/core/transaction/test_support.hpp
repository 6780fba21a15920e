#pragma once
// Small helpers shared by the builder tests: keys with chosen leading bytes and byte-string assembly.
#include <cstdint>
#include <initializer_list>

#include "core/crypto/bytes.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::transaction::test {

using crypto::Byte;
using crypto::Bytes;

/// A key whose first byte is `first` and whose other bytes are `fill`, so that the order of keys is plain.
inline ledger::Pubkey key(Byte first, Byte fill = 0x77) {
    ledger::Pubkey::Array bytes{};
    bytes.fill(fill);
    bytes[0] = first;
    return ledger::Pubkey(bytes);
}

inline Bytes key_bytes(const ledger::Pubkey& pubkey) { return {pubkey.bytes().begin(), pubkey.bytes().end()}; }

inline Bytes le64(std::uint64_t value) {
    Bytes out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<Byte>(value >> (8 * i)));
    return out;
}

/// The pieces one after another.
inline Bytes concat(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

}  // namespace velmo::transaction::test
