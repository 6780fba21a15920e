#pragma once
// The fixed byte layout of system and loader instruction data: little-endian fixed-width integers, an
// enumeration as its variant index in a u32, a byte string as a u64 length then the bytes, a Pubkey as its 32
// bytes. The writer is sized up front so that building the data allocates once.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/crypto/bytes.hpp"
#include "core/crypto/little_endian.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

inline constexpr std::size_t INSTRUCTION_TAG_BYTES = 4;
inline constexpr std::size_t U32_BYTES = 4;
inline constexpr std::size_t U64_BYTES = 8;
/// A byte string's length prefix inside instruction data.
inline constexpr std::size_t BYTES_LENGTH_PREFIX_BYTES = U64_BYTES;

class InstructionDataWriter {
public:
    /// `size` is the exact length of the data about to be written.
    explicit InstructionDataWriter(std::size_t size) { m_bytes.reserve(size); }

    InstructionDataWriter& u32(std::uint32_t value) { return little_endian(value, U32_BYTES); }
    InstructionDataWriter& u64(std::uint64_t value) { return little_endian(value, U64_BYTES); }
    InstructionDataWriter& pubkey(const Pubkey& key) { return raw(key.view()); }
    /// The bytes as they are, without a length.
    InstructionDataWriter& raw(crypto::ByteView bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    /// A byte string: its u64 length, then the bytes.
    InstructionDataWriter& length_prefixed(crypto::ByteView bytes) { return u64(bytes.size()).raw(bytes); }

    crypto::Bytes finish() && { return std::move(m_bytes); }

private:
    InstructionDataWriter& little_endian(std::uint64_t value, std::size_t width) {
        crypto::append_little_endian(m_bytes, value, width);
        return *this;
    }

    crypto::Bytes m_bytes;
};

}  // namespace velmo::ledger
