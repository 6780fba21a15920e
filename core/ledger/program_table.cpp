/*
 * Builds and reads the program table payload. The layout is a u32 count, then one entry per
 * program (u32 offset from the payload's start, u32 length, BLAKE3 hash of the bytes), then every
 * program's bytes in the same order. Building checks the total size against the limit before
 * writing anything. Parsing reads only the count and the entries.
 */
#include "core/ledger/program_table.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/crypto/little_endian.hpp"
#include "core/ledger/catalogue_messages.hpp"
#include "core/ledger/instruction_data.hpp"
#include "core/panic.hpp"

namespace velmo::ledger::rex_wasm_v1_loader::state {

static_assert(PROGRAM_TABLE_ENTRY_BYTES == 2 * U32_BYTES + crypto::BLAKE3_OUT_BYTES);

namespace {

// The caller must ensure that at + 4 lies within `bytes`; no bounds are checked here.
std::uint32_t read_u32(crypto::ByteView bytes, std::size_t at) {
    return static_cast<std::uint32_t>(crypto::load_little_endian(bytes.data() + at, U32_BYTES));
}

}  // namespace

// Worked example with programs of 10 and 20 bytes: the header is 4 + 2 × 40 = 84, the entries hold
// offsets 84 and 94, and the total is 114.
crypto::Bytes create_multi_program_payload(std::span<const crypto::ByteView> programs) {
    // Sizes in 64 bits, where programs held in memory cannot overflow them. The total is checked before anything
    // is written, so a table never carries a silently truncated offset or length.
    const std::uint64_t header =
        PROGRAM_TABLE_COUNT_BYTES + std::uint64_t{PROGRAM_TABLE_ENTRY_BYTES} * programs.size();
    std::uint64_t total = header;
    for (const crypto::ByteView program : programs) total += program.size();
    if (total > MAX_PROGRAM_TABLE_PAYLOAD_BYTES) throw Panic(std::string(PROGRAM_TABLE_TOO_LARGE));

    InstructionDataWriter payload(static_cast<std::size_t>(total));
    payload.u32(static_cast<std::uint32_t>(programs.size()));
    std::uint64_t offset = header;
    for (const crypto::ByteView program : programs) {
        payload.u32(static_cast<std::uint32_t>(offset))
            .u32(static_cast<std::uint32_t>(program.size()))
            .raw(crypto::blake3_hash(program));
        offset += program.size();
    }
    // The program bytes come after all the entries, in entry order, so each entry's offset points
    // at the start of its program.
    for (const crypto::ByteView program : programs) payload.raw(program);
    return std::move(payload).finish();
}

// A single program is a table with one entry, so its payload begins with count 1 and an offset
// equal to the 44-byte header.
crypto::Bytes create_single_program_payload(crypto::ByteView program) {
    const std::array<crypto::ByteView, 1> programs{program};
    return create_multi_program_payload(programs);
}

std::optional<ProgramTable> parse_program_table(crypto::ByteView bytes) {
    // Input too short to hold the count yields no table rather than an error.
    if (bytes.size() < PROGRAM_TABLE_COUNT_BYTES) return std::nullopt;
    const std::uint32_t count = read_u32(bytes, 0);
    // 64-bit arithmetic: 4 + 40 x (2^32 - 1) cannot overflow it, even where size_t is 32 bits wide.
    const std::uint64_t table_bytes = PROGRAM_TABLE_COUNT_BYTES + std::uint64_t{PROGRAM_TABLE_ENTRY_BYTES} * count;
    // Only the presence of every entry is checked. Offsets, lengths and hashes are not compared
    // with the bytes after the table, and trailing bytes are not inspected.
    if (bytes.size() < table_bytes) return std::nullopt;

    // The count is stored alongside the entries exactly as read.
    ProgramTable table{count, {}};
    table.entries.reserve(count);  // bounded: the bytes for every entry are present
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = PROGRAM_TABLE_COUNT_BYTES + PROGRAM_TABLE_ENTRY_BYTES * i;
        ProgramTableEntry entry{read_u32(bytes, at), read_u32(bytes, at + U32_BYTES), {}};
        const auto hash = bytes.subspan(at + 2 * U32_BYTES, crypto::BLAKE3_OUT_BYTES);
        std::copy(hash.begin(), hash.end(), entry.hash.begin());
        table.entries.push_back(entry);
    }
    return table;
}

}  // namespace velmo::ledger::rex_wasm_v1_loader::state
