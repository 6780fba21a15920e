/*
 * Forwards the kit's transfer to the ledger's system-program transfer builder, so both layers
 * return the same instruction for equal arguments.
 */
#include "core/transaction/instruction.hpp"

#include "core/ledger/system_instruction.hpp"

namespace velmo::transaction {

instruction::Instruction transfer_instruction(const ledger::Pubkey& from, const ledger::Pubkey& to,
                                              std::uint64_t kelvins) {
    return ledger::system_program::instruction::transfer(from, to, kelvins);
}

}  // namespace velmo::transaction
