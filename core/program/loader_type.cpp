/*
 * Keeps one constant table per loader, pairing the loader's id and display name with its ledger
 * instruction builders, and returns the one a LoaderType selects, so deployment code calls through
 * these function pointers instead of branching on the loader.
 */
#include "core/program/loader_type.hpp"

#include "core/ledger/loader_instruction.hpp"

namespace velmo::program {

namespace {

namespace rex = ledger::rex_wasm_v1_loader;
using RiscV = ledger::risc_v_loader::RiscVLoaderInstruction;

constexpr LoaderProgram RISC_V{ledger::risc_v_loader::ID, "RISC-V Loader",     &RiscV::create_buffer,
                               &RiscV::set_program_length, &RiscV::write,       &RiscV::deploy,
                               &RiscV::retract};
constexpr LoaderProgram REX_WASM_V1{rex::ID,
                                    "RexWasmV1 Loader",
                                    &rex::instruction::create_buffer,
                                    &rex::instruction::set_program_length,
                                    &rex::instruction::write,
                                    &rex::instruction::deploy,
                                    &rex::instruction::retract};

}  // namespace

const LoaderProgram& loader_program(LoaderType type) noexcept {
    // Only RexWasmV1 picks its own table; any other value, including one outside both enumerators,
    // gets the RISC-V table.
    return type == LoaderType::RexWasmV1 ? REX_WASM_V1 : RISC_V;
}

}  // namespace velmo::program
