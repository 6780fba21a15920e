// The program table payload, both ways. Invariants: a candidate payload reads as a table exactly when its count
// and entries are all there, with one entry per count; a payload whose entries describe its programs exactly
// (back to back after the table, each hash the program's BLAKE3) is what the writer makes of those programs; and
// the writer's payload for any programs reads back to entries that point at each program and hash it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/crypto/blake3.hpp"
#include "core/ledger/program_table.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
namespace state = ledger::rex_wasm_v1_loader::state;

// Enough programs to see every entry position pattern, few enough to keep runs fast.
constexpr std::size_t MAX_SPLIT_PROGRAMS = 4;

std::uint32_t count_field(crypto::ByteView bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

/// The programs a table describes when it describes `payload` exactly, as the writer lays it out.
std::optional<std::vector<crypto::ByteView>> programs_described(const state::ProgramTable& table,
                                                                crypto::ByteView payload) {
    std::vector<crypto::ByteView> programs;
    std::uint64_t offset =
        state::PROGRAM_TABLE_COUNT_BYTES + std::uint64_t{state::PROGRAM_TABLE_ENTRY_BYTES} * table.count;
    for (const state::ProgramTableEntry& entry : table.entries) {
        if (entry.offset != offset || offset + entry.length > payload.size()) return std::nullopt;
        const crypto::ByteView program = payload.subspan(entry.offset, entry.length);
        if (entry.hash != crypto::blake3_hash(program)) return std::nullopt;
        programs.push_back(program);
        offset += entry.length;
    }
    if (offset != payload.size()) return std::nullopt;
    return programs;
}

void check_candidate_payload(crypto::ByteView bytes) {
    const std::optional<state::ProgramTable> table = state::parse_program_table(bytes);
    const bool complete = bytes.size() >= state::PROGRAM_TABLE_COUNT_BYTES &&
                          bytes.size() - state::PROGRAM_TABLE_COUNT_BYTES >=
                              std::uint64_t{state::PROGRAM_TABLE_ENTRY_BYTES} * count_field(bytes);
    require(table.has_value() == complete, "a table read from too few bytes, or refused with all of them");
    if (!table) return;
    require(table->entries.size() == table->count, "entries and count differ");
    if (const auto programs = programs_described(*table, bytes)) {
        const crypto::Bytes written = state::create_multi_program_payload(*programs);
        require(fuzz::same_bytes(written, bytes), "an exact payload is not what the writer makes");
    }
}

/// The input cut into up to MAX_SPLIT_PROGRAMS programs; its first byte chooses how many.
std::vector<crypto::ByteView> split_into_programs(crypto::ByteView bytes) {
    std::vector<crypto::ByteView> programs;
    if (bytes.empty()) return programs;
    const std::size_t count = bytes[0] % (MAX_SPLIT_PROGRAMS + 1);
    const crypto::ByteView rest = bytes.subspan(1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t begin = rest.size() * i / count;
        const std::size_t end = rest.size() * (i + 1) / count;
        programs.push_back(rest.subspan(begin, end - begin));
    }
    return programs;
}

void check_written_payload(const std::vector<crypto::ByteView>& programs) {
    const crypto::Bytes payload = state::create_multi_program_payload(programs);
    const std::optional<state::ProgramTable> table = state::parse_program_table(payload);
    require(table && table->count == programs.size(), "a written payload does not read back");
    const auto described = programs_described(*table, payload);
    require(described && described->size() == programs.size(), "a written payload does not describe its programs");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        require(fuzz::same_bytes(programs[i], (*described)[i]), "a written payload holds other programs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const crypto::ByteView bytes = fuzz::bytes_of(data, size);
    check_candidate_payload(bytes);
    check_written_payload(split_into_programs(bytes));
    return 0;
}
