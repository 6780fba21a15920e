#include "core/program/program_data.hpp"

#include "core/error/velmo_error.hpp"
#include "core/ledger/program_table.hpp"
#include "core/program/messages.hpp"
#include "core/program/program_format.hpp"

namespace velmo::program {

namespace {

namespace state = ledger::rex_wasm_v1_loader::state;

/// What wrapping one program adds in front of it: the count and one entry.
constexpr std::uint64_t SINGLE_PROGRAM_TABLE_BYTES =
    state::PROGRAM_TABLE_COUNT_BYTES + state::PROGRAM_TABLE_ENTRY_BYTES;

}  // namespace

AdaptedProgram adapt_program_to_loader(crypto::Bytes program, LoaderType chosen) {
    if (starts_with_pvm_magic(program)) return {std::move(program), LoaderType::RiscV};
    if (chosen != LoaderType::RexWasmV1 || !starts_with_wasm_component_header(program)) {
        return {std::move(program), chosen};
    }
    // A file just under the limit would pass it once wrapped: refuse it here as input, before the table writer
    // would meet it as a broken invariant.
    const std::uint64_t wrapped_size = program.size() + SINGLE_PROGRAM_TABLE_BYTES;
    if (wrapped_size > MAX_PROGRAM_BYTES) {
        throw error::VelmoError::invalid_input(messages::program_too_large(wrapped_size, MAX_PROGRAM_BYTES));
    }
    return {state::create_single_program_payload(program), LoaderType::RexWasmV1};
}

}  // namespace velmo::program
