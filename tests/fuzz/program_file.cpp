// Program files: the format check, then the adaptation to each loader of what it accepts. Invariants: a refusal
// is InvalidInput only; a PVM program goes unchanged to the RISC-V loader whatever was chosen; a WebAssembly
// component bound for the RexWasmV1 loader becomes a one-entry program table that describes it exactly and passes
// the format check itself; anything else goes unchanged to the chosen loader.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/crypto/blake3.hpp"
#include "core/error/velmo_error.hpp"
#include "core/ledger/program_table.hpp"
#include "core/program/program_data.hpp"
#include "core/program/program_format.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
namespace state = ledger::rex_wasm_v1_loader::state;

bool passes_format_check(crypto::ByteView bytes) {
    try {
        program::check_program_format(bytes);
        return true;
    } catch (const error::VelmoError& error) {
        require(error.kind() == error::ErrorKind::InvalidInput, "a program file refused with another error kind");
        return false;
    }
}

void check_wrapped_component(crypto::ByteView program, crypto::ByteView wrapped) {
    const std::optional<state::ProgramTable> table = state::parse_program_table(wrapped);
    require(table && table->count == 1 && table->entries.size() == 1, "a wrapped component is no one-entry table");
    const state::ProgramTableEntry& entry = table->entries.front();
    require(entry.length == program.size() && std::size_t{entry.offset} + entry.length == wrapped.size(),
            "the table entry does not span the component");
    require(fuzz::same_bytes(wrapped.subspan(entry.offset), program), "the table does not hold the component");
    require(entry.hash == crypto::blake3_hash(program), "the table entry's hash is not the component's");
    require(passes_format_check(wrapped), "a wrapped component fails the format check");
}

void check_adaptation(crypto::ByteView program, program::LoaderType chosen) {
    const program::AdaptedProgram adapted =
        program::adapt_program_to_loader(crypto::Bytes(program.begin(), program.end()), chosen);
    if (program::starts_with_pvm_magic(program)) {
        require(adapted.loader_type == program::LoaderType::RiscV, "a PVM program not bound for the RISC-V loader");
        require(fuzz::same_bytes(adapted.bytes, program), "a PVM program changed");
    } else if (chosen == program::LoaderType::RexWasmV1 && program::starts_with_wasm_component_header(program)) {
        require(adapted.loader_type == chosen, "a component left its loader");
        check_wrapped_component(program, adapted.bytes);
    } else {
        require(adapted.loader_type == chosen && fuzz::same_bytes(adapted.bytes, program), "a program changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const crypto::ByteView program = fuzz::bytes_of(data, size);
    if (!passes_format_check(program)) return 0;
    check_adaptation(program, program::LoaderType::RiscV);
    check_adaptation(program, program::LoaderType::RexWasmV1);
    return 0;
}
