#pragma once
// Shared by the ledger tests: readable keys, and the expected bytes of a message's fixed fields.
#include <cstdint>
#include <string>

#include "core/crypto/hex.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger::testing {

/// A key whose 32 bytes all equal `fill`, so that key order is the order of `fill`.
inline Pubkey key(crypto::Byte fill) {
    Pubkey::Array bytes{};
    bytes.fill(fill);
    return Pubkey(bytes);
}

inline std::string hex(const Pubkey& key) { return crypto::hex_encode(key.bytes()); }

constexpr std::int64_t VALID_FROM = 1700000000000;               // 00 68 e5 cf 8b 01 00 00 little-endian
constexpr std::uint64_t CONFIG_HASH_PREFIX = 0x0102030405060708;  // 08 07 06 05 04 03 02 01
/// valid_from, config_hash_prefix and occ = true: the 17 fixed bytes of the message.
inline const std::string FIXED_FIELDS_HEX = "0068e5cf8b010000" "0807060504030201" "01";

/// The system program's transfer, written out by hand: tag 2 as u32, then the amount as u64.
inline Instruction transfer(const Pubkey& from, const Pubkey& to, std::uint64_t kelvins) {
    crypto::Bytes data = {2, 0, 0, 0};
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<crypto::Byte>(kelvins >> (8 * i)));
    return Instruction{Pubkey(), {AccountMeta::new_writable(from, true), AccountMeta::new_writable(to, false)}, data};
}

}  // namespace velmo::ledger::testing
