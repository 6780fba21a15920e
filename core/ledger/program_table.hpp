#pragma once
// The RexWasmV1 loader's multi-program payload: a u32 count, one 40-byte entry per program (offset, length,
// BLAKE3 hash of the program's bytes), then the programs' bytes in entry order. All integers u32 little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/crypto/blake3.hpp"
#include "core/crypto/bytes.hpp"

namespace velmo::ledger::rex_wasm_v1_loader::state {

inline constexpr std::size_t PROGRAM_TABLE_COUNT_BYTES = 4;
/// Offset (u32), length (u32), hash (32 bytes).
inline constexpr std::size_t PROGRAM_TABLE_ENTRY_BYTES = 40;
/// The largest payload the u32 fields can describe: every offset and length, and every offset plus length,
/// stays within it.
inline constexpr std::uint64_t MAX_PROGRAM_TABLE_PAYLOAD_BYTES = UINT32_MAX;

struct ProgramTableEntry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    crypto::Blake3Digest hash{};

    friend bool operator==(const ProgramTableEntry&, const ProgramTableEntry&) = default;
};

struct ProgramTable {
    std::uint32_t count = 0;
    std::vector<ProgramTableEntry> entries;

    friend bool operator==(const ProgramTable&, const ProgramTable&) = default;
};

/// The payload holding `programs` in order; exactly 4 + 40 x count + the sum of the lengths bytes. Throws Panic
/// ("program table payload exceeds 4294967295 bytes") when that total exceeds MAX_PROGRAM_TABLE_PAYLOAD_BYTES:
/// its u32 fields could not describe it, and a truncated offset or length would point at the wrong bytes.
crypto::Bytes create_multi_program_payload(std::span<const crypto::ByteView> programs);

/// The payload holding exactly `program`: 44 bytes longer than it. Throws Panic as above.
crypto::Bytes create_single_program_payload(crypto::ByteView program);

/// The count and entries of a candidate payload, or nullopt when it holds fewer than 4 bytes or fewer than
/// 4 + 40 x count. Offsets, lengths and hashes are not checked against the rest of the bytes.
[[nodiscard]] std::optional<ProgramTable> parse_program_table(crypto::ByteView bytes);

}  // namespace velmo::ledger::rex_wasm_v1_loader::state
