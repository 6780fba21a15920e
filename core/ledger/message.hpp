#pragma once
// Message: instructions compiled against one ordered list of distinct account keys. Its bytes are
// what every signer signs.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/message_header.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

/// The unsigned 64-bit prefix of the chain's configuration hash, as the node reports it.
using ConfigHashPrefix = std::uint64_t;

struct CompiledInstruction {
    /// Position of the program id in the message's keys.
    std::uint8_t program_id_index = 0;
    /// Position of each account in the message's keys, in account-meta order.
    std::vector<std::uint8_t> accounts;
    crypto::Bytes data;

    static void fields(auto& self, auto& io) { io(self.program_id_index, self.accounts, self.data); }
    friend bool operator==(const CompiledInstruction&, const CompiledInstruction&) = default;
};

/// The instruction with each key replaced by its position in `account_keys` (the first match). Throws Panic
/// when a key is missing or its position does not fit one byte; a message compiled from the same instructions
/// never has either.
CompiledInstruction compile_instruction(const Instruction& instruction, std::span<const Pubkey> account_keys);

/// Whole milliseconds since the Unix epoch, truncated. Throws Panic ("Failed to get current time") for a clock before the epoch.
std::int64_t current_time_millis();

struct Message {
    MessageHeader header;
    std::vector<Pubkey> account_keys;
    /// Milliseconds since the Unix epoch.
    std::int64_t valid_from = 0;
    ConfigHashPrefix config_hash_prefix = 0;
    bool occ = false;
    std::vector<CompiledInstruction> instructions;

    /// `Message::new`: new_with_valid_from with the current time (current_time_millis).
    static Message new_with_current_time(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                         ConfigHashPrefix config_hash_prefix, bool occ);
    /// Compiles and orders the keys (CompiledKeys), then compiles each instruction in order. A key ordering
    /// that overflows stops with Panic "overflow when compiling message keys".
    static Message new_with_valid_from(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                       std::int64_t valid_from, ConfigHashPrefix config_hash_prefix, bool occ);

    /// The message bytes. A sequence of more than 65535 elements is a broken invariant here and throws Panic
    /// ("length larger than u16"); serialize_transaction_bytes reports it as an error instead.
    crypto::Bytes serialize() const;

    static void fields(auto& self, auto& io) {
        io(self.header, self.account_keys, self.valid_from, self.config_hash_prefix, self.occ, self.instructions);
    }
    friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace velmo::ledger
