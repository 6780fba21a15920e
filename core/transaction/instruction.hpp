#pragma once
// The kit's instructions. They hold exactly what the ledger layer's instructions hold, so they are the same
// types: an instruction built here compiles through either writer without conversion.
#include <cstdint>

#include "core/ledger/instruction.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::transaction {

namespace instruction {
using AccountMeta = ledger::AccountMeta;
using Instruction = ledger::Instruction;
}  // namespace instruction

/// The system program's transfer of `kelvins` from `from` (signer, writable) to `to` (writable): program id the
/// all-zero key, data the u32 tag 2 then `kelvins`, both little-endian.
instruction::Instruction transfer_instruction(const ledger::Pubkey& from, const ledger::Pubkey& to,
                                              std::uint64_t kelvins);

}  // namespace velmo::transaction
