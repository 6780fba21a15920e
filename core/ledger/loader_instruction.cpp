/*
 * Builds the instructions of both loaders. Each public builder, whether in the RexWasmV1 namespace
 * or on RiscVLoaderInstruction, forwards to a shared helper in the anonymous namespace with its
 * own loader id. The two loaders therefore get identical data layouts and account lists. Each
 * helper sizes an InstructionDataWriter with the header's constants, writes a u32 tag and then the
 * tag's fields, and pairs the data with the buffer and authority metas. create_buffer returns two
 * instructions that must be sent in the order given.
 */
#include "core/ledger/loader_instruction.hpp"

#include <utility>

#include "core/ledger/instruction_data.hpp"
#include "core/ledger/system_instruction.hpp"

namespace velmo::ledger {

// Ties the header's hard-coded sizes to the field widths. If a layout changes but its constant
// does not, compilation fails instead of the writer reserving the wrong amount. For Write the
// sizes are 4 + 4 + 8 = 16.
static_assert(LOADER_WRITE_HEADER_BYTES == INSTRUCTION_TAG_BYTES + U32_BYTES + BYTES_LENGTH_PREFIX_BYTES);
static_assert(LOADER_SET_PROGRAM_LENGTH_DATA_BYTES == INSTRUCTION_TAG_BYTES + U32_BYTES);
static_assert(LOADER_TAG_ONLY_DATA_BYTES == INSTRUCTION_TAG_BYTES);

namespace {

// The two loaders differ only in their id, so each public builder forwards here with its own.

std::uint32_t tag(LoaderInstructionTag value) { return static_cast<std::uint32_t>(value); }

// Each builder lists the buffer first, as writable and not a signer, and the authority second, as
// read-only and a signer. set_program_length appends the recipient as a third account.
std::vector<AccountMeta> buffer_and_authority(const Pubkey& buffer, const Pubkey& authority) {
    return {AccountMeta::new_writable(buffer, false), AccountMeta::new_readonly(authority, true)};
}

Instruction set_program_length_for(const Pubkey& loader, const Pubkey& buffer, const Pubkey& authority,
                                   std::uint32_t length, const Pubkey& recipient) {
    // The data is 8 bytes, tag then length, both little-endian: a length of 1000 gives 02 00 00 00
    // e8 03 00 00.
    InstructionDataWriter data(LOADER_SET_PROGRAM_LENGTH_DATA_BYTES);
    data.u32(tag(LoaderInstructionTag::SetProgramLength)).u32(length);
    auto accounts = buffer_and_authority(buffer, authority);
    accounts.push_back(AccountMeta::new_writable(recipient, false));
    return {loader, std::move(accounts), std::move(data).finish()};
}

// The vector holds exactly two instructions, reserved up front.
std::vector<Instruction> create_buffer_for(const Pubkey& loader, const Pubkey& payer, const Pubkey& buffer,
                                           std::uint64_t kelvins, const Pubkey& authority, std::uint32_t length,
                                           const Pubkey& recipient) {
    std::vector<Instruction> instructions;
    instructions.reserve(2);
    // The account is created with no data space and with `loader` as its owner. The next
    // instruction is addressed to the same loader and names the same buffer.
    instructions.push_back(system_program::instruction::create_account(payer, buffer, kelvins, 0, loader));
    instructions.push_back(set_program_length_for(loader, buffer, authority, length, recipient));
    return instructions;
}

Instruction write_for(const Pubkey& loader, const Pubkey& buffer, const Pubkey& authority, std::uint32_t offset,
                      crypto::ByteView bytes) {
    // The data is 16 header bytes plus the payload. 100 bytes at offset 512 give 116 bytes: tag 0,
    // offset 512 as a u32, length 100 as a u64, then the 100 bytes. Empty `bytes` give 16 bytes
    // with a zero length.
    InstructionDataWriter data(LOADER_WRITE_HEADER_BYTES + bytes.size());
    data.u32(tag(LoaderInstructionTag::Write)).u32(offset).length_prefixed(bytes);
    return {loader, buffer_and_authority(buffer, authority), std::move(data).finish()};
}

Instruction tag_only_for(const Pubkey& loader, LoaderInstructionTag value, const Pubkey& buffer,
                         const Pubkey& authority) {
    // Deploy and retract carry no fields: the data is only the 4-byte tag, 3 or 4.
    InstructionDataWriter data(LOADER_TAG_ONLY_DATA_BYTES);
    data.u32(tag(value));
    return {loader, buffer_and_authority(buffer, authority), std::move(data).finish()};
}

}  // namespace

namespace rex_wasm_v1_loader::instruction {

// Each RexWasmV1 builder passes this namespace's ID to the shared helper and adds nothing of its
// own.
std::vector<Instruction> create_buffer(const Pubkey& payer, const Pubkey& buffer, std::uint64_t kelvins,
                                       const Pubkey& authority, std::uint32_t length, const Pubkey& recipient) {
    return create_buffer_for(ID, payer, buffer, kelvins, authority, length, recipient);
}

Instruction set_program_length(const Pubkey& buffer, const Pubkey& authority, std::uint32_t length,
                               const Pubkey& recipient) {
    return set_program_length_for(ID, buffer, authority, length, recipient);
}

Instruction write(const Pubkey& buffer, const Pubkey& authority, std::uint32_t offset, crypto::ByteView bytes) {
    return write_for(ID, buffer, authority, offset, bytes);
}

Instruction deploy(const Pubkey& buffer, const Pubkey& authority) {
    return tag_only_for(ID, LoaderInstructionTag::Deploy, buffer, authority);
}

Instruction retract(const Pubkey& buffer, const Pubkey& authority) {
    return tag_only_for(ID, LoaderInstructionTag::Retract, buffer, authority);
}

}  // namespace rex_wasm_v1_loader::instruction

namespace risc_v_loader {

// Each RISC-V builder matches its RexWasmV1 counterpart byte for byte, except that the program id
// is risc_v_loader::ID.
std::vector<Instruction> RiscVLoaderInstruction::create_buffer(const Pubkey& payer, const Pubkey& buffer,
                                                               std::uint64_t kelvins, const Pubkey& authority,
                                                               std::uint32_t length, const Pubkey& recipient) {
    return create_buffer_for(ID, payer, buffer, kelvins, authority, length, recipient);
}

Instruction RiscVLoaderInstruction::set_program_length(const Pubkey& buffer, const Pubkey& authority,
                                                       std::uint32_t length, const Pubkey& recipient) {
    return set_program_length_for(ID, buffer, authority, length, recipient);
}

Instruction RiscVLoaderInstruction::write(const Pubkey& buffer, const Pubkey& authority, std::uint32_t offset,
                                          crypto::ByteView bytes) {
    return write_for(ID, buffer, authority, offset, bytes);
}

Instruction RiscVLoaderInstruction::deploy(const Pubkey& buffer, const Pubkey& authority) {
    return tag_only_for(ID, LoaderInstructionTag::Deploy, buffer, authority);
}

Instruction RiscVLoaderInstruction::retract(const Pubkey& buffer, const Pubkey& authority) {
    return tag_only_for(ID, LoaderInstructionTag::Retract, buffer, authority);
}

}  // namespace risc_v_loader

}  // namespace velmo::ledger
