#include "core/ledger/system_instruction.hpp"

#include <utility>

#include "core/ledger/instruction_data.hpp"

namespace velmo::ledger::system_program::instruction {

static_assert(CREATE_ACCOUNT_DATA_BYTES == INSTRUCTION_TAG_BYTES + 2 * U64_BYTES + PUBKEY_BYTES);
static_assert(TRANSFER_DATA_BYTES == INSTRUCTION_TAG_BYTES + U64_BYTES);

Instruction create_account(const Pubkey& from, const Pubkey& to, std::uint64_t kelvins, std::uint64_t space,
                           const Pubkey& owner) {
    InstructionDataWriter data(CREATE_ACCOUNT_DATA_BYTES);
    data.u32(static_cast<std::uint32_t>(SystemInstructionTag::CreateAccount)).u64(kelvins).u64(space).pubkey(owner);
    return {ID, {AccountMeta::new_writable(from, true), AccountMeta::new_writable(to, true)}, std::move(data).finish()};
}

Instruction transfer(const Pubkey& from, const Pubkey& to, std::uint64_t kelvins) {
    InstructionDataWriter data(TRANSFER_DATA_BYTES);
    data.u32(static_cast<std::uint32_t>(SystemInstructionTag::Transfer)).u64(kelvins);
    return {ID, {AccountMeta::new_writable(from, true), AccountMeta::new_writable(to, false)}, std::move(data).finish()};
}

}  // namespace velmo::ledger::system_program::instruction
