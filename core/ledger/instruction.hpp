#pragma once
// Instruction and AccountMeta: a program id, the accounts it touches with their flags, and opaque data.
// Plain data; the message compiler turns them into CompiledInstruction.
#include <utility>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

struct AccountMeta {
    Pubkey pubkey;
    bool is_signer = false;
    bool is_writable = false;

    /// A writable account; `is_signer` says whether it must sign.
    static AccountMeta new_writable(const Pubkey& key, bool is_signer) { return {key, is_signer, true}; }
    /// A read-only account; `is_signer` says whether it must sign.
    static AccountMeta new_readonly(const Pubkey& key, bool is_signer) { return {key, is_signer, false}; }

    friend bool operator==(const AccountMeta&, const AccountMeta&) = default;
};

struct Instruction {
    Pubkey program_id;
    std::vector<AccountMeta> accounts;
    crypto::Bytes data;

    /// The instruction with its data bytes as given (no encoding applied).
    static Instruction new_with_bytes(const Pubkey& program_id, crypto::ByteView data, std::vector<AccountMeta> accounts) {
        return {program_id, std::move(accounts), crypto::Bytes(data.begin(), data.end())};
    }

    friend bool operator==(const Instruction&, const Instruction&) = default;
};

}  // namespace velmo::ledger
