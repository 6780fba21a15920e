/*
 * Recognises program bytes by how they begin: PVM programs, WebAssembly modules, WebAssembly
 * components, and program tables whose every entry points at a component. The prefix tests only
 * compare bytes and never throw; check_program_format combines them and throws VelmoError
 * InvalidInput for input that is empty, too short or unrecognised.
 */
#include "core/program/program_format.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/ledger/program_table.hpp"
#include "core/program/messages.hpp"

namespace velmo::program {

namespace {

namespace state = ledger::rex_wasm_v1_loader::state;

template <std::size_t N>
bool starts_with(crypto::ByteView bytes, const std::array<crypto::Byte, N>& prefix) noexcept {
    // The length test comes first, so std::equal never reads past the end of a shorter view.
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

/// Whether `bytes` hold a program table of WebAssembly components. The check stops at the first entry that fails.
bool is_component_table(crypto::ByteView bytes) {
    const std::optional<state::ProgramTable> table = state::parse_program_table(bytes);
    // A table that does not parse, or one with no entries, counts as no table; without the zero
    // check an empty table would pass, since all_of holds on no entries.
    if (!table || table->count == 0) return false;
    return std::all_of(table->entries.begin(), table->entries.end(), [&](const state::ProgramTableEntry& entry) {
        // An offset is a u32 and the size at most 64 bits wide: this sum cannot wrap.
        const std::uint64_t end = std::uint64_t{entry.offset} + WASM_COMPONENT_HEADER.size();
        return end <= bytes.size() && starts_with(bytes.subspan(entry.offset), WASM_COMPONENT_HEADER);
    });
}

}  // namespace

bool starts_with_pvm_magic(crypto::ByteView bytes) noexcept { return starts_with(bytes, PVM_MAGIC); }

bool starts_with_wasm_component_header(crypto::ByteView bytes) noexcept {
    return starts_with(bytes, WASM_COMPONENT_HEADER);
}

void check_program_format(crypto::ByteView bytes) {
    if (bytes.empty()) throw error::VelmoError::invalid_input(std::string(messages::PROGRAM_FILE_EMPTY));
    // Refusing anything shorter than the WASM magic here also means first() below always has that
    // many bytes to hex-encode.
    if (bytes.size() < WASM_MAGIC.size()) {
        throw error::VelmoError::invalid_input(std::string(messages::PROGRAM_FILE_TOO_SMALL));
    }
    if (starts_with(bytes, WASM_MAGIC) || starts_with(bytes, PVM_MAGIC) || is_component_table(bytes)) return;
    const std::string magic = crypto::hex_encode(bytes.first(WASM_MAGIC.size()));
    throw error::VelmoError::invalid_input(messages::invalid_format(magic));
}

}  // namespace velmo::program
