/*
 * Turns a list of instructions into a Message. CompiledKeys first orders the distinct keys and
 * yields the header; each instruction's program id and account keys are then replaced by one-byte
 * positions in that key list. Serialization goes through wire::serialize. Failures that a
 * well-formed message cannot have, such as a key-compilation error, a missing key or a serialize
 * error, become Panic.
 */
#include "core/ledger/message.hpp"

#include <algorithm>
#include <chrono>

#include "core/ledger/compiled_keys.hpp"
#include "core/ledger/wire.hpp"
#include "core/panic.hpp"

namespace velmo::ledger {
namespace {

// A linear search that returns the first match, so a key that appears twice in the list always
// maps to the lower position. The position is checked against MAX_MESSAGE_KEYS before it is
// narrowed to one byte.
std::uint8_t position_of(const Pubkey& key, std::span<const Pubkey> account_keys) {
    const auto found = std::find(account_keys.begin(), account_keys.end(), key);
    if (found == account_keys.end()) throw Panic(CompileError::unknown_instruction_key(key).what());
    const auto position = static_cast<std::size_t>(found - account_keys.begin());
    if (position >= MAX_MESSAGE_KEYS) throw Panic("overflow when compiling message keys");
    return static_cast<std::uint8_t>(position);
}

}  // namespace

CompiledInstruction compile_instruction(const Instruction& instruction, std::span<const Pubkey> account_keys) {
    CompiledInstruction compiled;
    compiled.program_id_index = position_of(instruction.program_id, account_keys);
    compiled.accounts.reserve(instruction.accounts.size());
    // Accounts keep their meta order, and the same key listed twice gets the same position twice.
    // The metas' signer and writable flags are not carried into the compiled instruction.
    for (const AccountMeta& meta : instruction.accounts) compiled.accounts.push_back(position_of(meta.pubkey, account_keys));
    compiled.data = instruction.data;
    return compiled;
}

std::int64_t current_time_millis() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A negative duration means the system clock reads before the Unix epoch.
    if (since_epoch.count() < 0) throw Panic("Failed to get current time");
    // The clock counts in a signed 64-bit duration, so its whole milliseconds always fit in 64 signed bits: a
    // fallback for a value too large to store is never needed.
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

Message Message::new_with_current_time(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                       ConfigHashPrefix config_hash_prefix, bool occ) {
    return new_with_valid_from(instructions, payer, current_time_millis(), config_hash_prefix, occ);
}

Message Message::new_with_valid_from(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                     std::int64_t valid_from, ConfigHashPrefix config_hash_prefix, bool occ) {
    MessageComponents components;
    // Any CompileError is reported as the same fixed overflow text, whatever its own message says.
    try {
        components = CompiledKeys::compile(instructions, payer).try_into_message_components();
    } catch (const CompileError&) {
        throw Panic("overflow when compiling message keys");
    }
    Message message;
    message.header = components.header;
    message.account_keys = std::move(components.account_keys);
    message.valid_from = valid_from;
    message.config_hash_prefix = config_hash_prefix;
    message.occ = occ;
    message.instructions.reserve(instructions.size());
    for (const Instruction& instruction : instructions) {
        // Positions refer to the key list after it has been moved into the message. That list was
        // compiled from these same instructions, so position_of finds every key.
        message.instructions.push_back(compile_instruction(instruction, message.account_keys));
    }
    return message;
}

crypto::Bytes Message::serialize() const {
    try {
        // Only SerializeError is turned into Panic, keeping its text; other exceptions pass
        // through unchanged.
        return wire::serialize(*this);
    } catch (const SerializeError& error) {
        throw Panic(error.what());
    }
}

}  // namespace velmo::ledger
