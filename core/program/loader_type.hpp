#pragma once
// The loader program that receives a deployment, and the instruction builders of each.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::program {

enum class LoaderType : std::uint8_t {
    RiscV = 0,      ///< the RISC-V loader, the default; every PVM program goes to it
    RexWasmV1 = 1,  ///< the RexWasmV1 loader, for WebAssembly components and program tables of them
};

/// One loader program: its id, its name in messages, and its builders (the ledger layer's, for this loader).
struct LoaderProgram {
    ledger::Pubkey id;
    std::string_view name;
    std::vector<ledger::Instruction> (*create_buffer)(const ledger::Pubkey& payer, const ledger::Pubkey& buffer,
                                                      std::uint64_t kelvins, const ledger::Pubkey& authority,
                                                      std::uint32_t length, const ledger::Pubkey& recipient);
    ledger::Instruction (*set_program_length)(const ledger::Pubkey& buffer, const ledger::Pubkey& authority,
                                              std::uint32_t length, const ledger::Pubkey& recipient);
    ledger::Instruction (*write)(const ledger::Pubkey& buffer, const ledger::Pubkey& authority, std::uint32_t offset,
                                 crypto::ByteView bytes);
    ledger::Instruction (*deploy)(const ledger::Pubkey& buffer, const ledger::Pubkey& authority);
    ledger::Instruction (*retract)(const ledger::Pubkey& buffer, const ledger::Pubkey& authority);
};

/// The loader that `type` selects: RiscV "RISC-V Loader", RexWasmV1 "RexWasmV1 Loader".
const LoaderProgram& loader_program(LoaderType type) noexcept;

}  // namespace velmo::program
