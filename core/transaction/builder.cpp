/*
 * Turns a payer, validity and config values and a list of instructions into a serialized message,
 * and wraps that message with one signature into a transaction. build collects each instruction's
 * accounts plus its program id and lets the ledger order them into a header and key list. It then
 * maps each key to its byte position, compiles each instruction into those positions, checks every
 * sequence against MAX_SEQUENCE_LEN, and serializes. The with_ and add_ methods only store
 * settings and return the builder for chaining. build and the sign methods are const, so one
 * builder can be built or signed repeatedly.
 */
#include "core/transaction/builder.hpp"

#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"
#include "core/ledger/compiled_keys.hpp"
#include "core/ledger/message.hpp"
#include "core/ledger/short_vec.hpp"
#include "core/ledger/signature.hpp"
#include "core/transaction/messages.hpp"

namespace velmo::transaction {
namespace {

// The ledger's compact-u16 reaches 65535; the builder stops at 32767.
void check_sequence_len(std::size_t length) {
    // A length above MAX_SEQUENCE_LEN is refused as a transaction error.
    if (length > MAX_SEQUENCE_LEN) throw error::VelmoError::transaction(std::string(messages::ARRAY_TOO_LARGE));
}

// The reservation counts each account plus one program id per instruction. Instructions with 2 and
// 3 accounts reserve 2 + 1 + 3 + 1 = 7 metas.
ledger::MessageComponents ordered_keys(const ledger::Pubkey& payer,
                                       const std::vector<instruction::Instruction>& instructions) {
    std::size_t meta_count = 0;
    for (const auto& instruction : instructions) meta_count += instruction.accounts.size() + 1;
    // A program id that is no account of any instruction is a read-only non-signer; one that is keeps the
    // account's flags, since flags only ever OR together.
    std::vector<ledger::AccountMeta> metas;
    metas.reserve(meta_count);
    for (const auto& instruction : instructions) {
        metas.insert(metas.end(), instruction.accounts.begin(), instruction.accounts.end());
        metas.push_back(ledger::AccountMeta::new_readonly(instruction.program_id, false));
    }
    try {
        return ledger::order_message_keys(payer, metas);
    } catch (const ledger::CompileError&) {
        throw error::VelmoError::transaction(std::string(messages::ACCOUNT_KEYS_TOO_LARGE));
    }
}

using Positions = std::unordered_map<ledger::Pubkey, std::uint8_t>;

// Replaces each key of the instruction by its position in the ordered key list. A program id or
// account missing from positions throws a transaction error naming that key.
ledger::CompiledInstruction compile(const instruction::Instruction& instruction, const Positions& positions) {
    ledger::CompiledInstruction compiled;
    const auto program = positions.find(instruction.program_id);
    if (program == positions.end()) {
        throw error::VelmoError::transaction(messages::program_id_not_found(instruction.program_id.to_string()));
    }
    compiled.program_id_index = program->second;
    compiled.accounts.reserve(instruction.accounts.size());
    for (const auto& meta : instruction.accounts) {
        const auto account = positions.find(meta.pubkey);
        if (account == positions.end()) {
            throw error::VelmoError::transaction(messages::account_not_found(meta.pubkey.to_string()));
        }
        compiled.accounts.push_back(account->second);
    }
    compiled.data = instruction.data;
    return compiled;
}

// Wraps the single signature as the only entry of the signature list.
crypto::Bytes signed_transaction(const ledger::Signature& signature, const crypto::Bytes& message) {
    const crypto::Bytes signatures[] = {crypto::Bytes(signature.bytes().begin(), signature.bytes().end())};
    return serialize_transaction(signatures, message);
}

}  // namespace

TransactionBuilder::TransactionBuilder(const ledger::Pubkey& payer, std::int64_t valid_from,
                                       std::uint64_t config_hash_prefix)
    : m_payer(payer), m_valid_from(valid_from), m_config_hash_prefix(config_hash_prefix) {}

TransactionBuilder& TransactionBuilder::with_occ(bool occ) {
    m_occ = occ;
    return *this;
}

// Stored as given. The range check against KeypairIndex happens only in sign.
TransactionBuilder& TransactionBuilder::with_account_index(std::uint64_t account_index) {
    m_account_index = account_index;
    return *this;
}

TransactionBuilder& TransactionBuilder::add_instruction(instruction::Instruction instruction) {
    m_instructions.push_back(std::move(instruction));
    return *this;
}

TransactionBuilder& TransactionBuilder::add_transfer_instruction(const ledger::Pubkey& from, const ledger::Pubkey& to,
                                                                 std::uint64_t kelvins) {
    return add_instruction(transfer_instruction(from, to, kelvins));
}

crypto::Bytes TransactionBuilder::build() const {
    ledger::MessageComponents components = ordered_keys(m_payer, m_instructions);

    // At most 256 keys, so every position fits its byte.
    Positions positions;
    positions.reserve(components.account_keys.size());
    for (std::size_t i = 0; i < components.account_keys.size(); ++i) {
        positions.emplace(components.account_keys[i], static_cast<std::uint8_t>(i));
    }

    // positions is filled before account_keys is moved into the message, because the moved-from
    // list can no longer be relied on.
    ledger::Message message{components.header, std::move(components.account_keys), m_valid_from,
                            m_config_hash_prefix, m_occ, {}};
    message.instructions.reserve(m_instructions.size());
    for (const auto& instruction : m_instructions) message.instructions.push_back(compile(instruction, positions));

    // Every sequence is checked against the builder's limit before the ledger's writer sees it.
    check_sequence_len(message.account_keys.size());
    check_sequence_len(message.instructions.size());
    for (const auto& compiled : message.instructions) {
        check_sequence_len(compiled.accounts.size());
        check_sequence_len(compiled.data.size());
    }
    return message.serialize();
}

crypto::Bytes TransactionBuilder::sign(const keyring::Keyring& keyring) const {
    const crypto::Bytes message = build();
    // Without an account index set, the message is signed by keyring.sign with no pair index.
    if (!m_account_index) return signed_transaction(keyring.sign(message), message);
    // Key-pair indexes are 32-bit: a wider index names no pair, so it is refused as one rather than truncated
    // into an index that might exist.
    if (*m_account_index > std::numeric_limits<keyring::KeypairIndex>::max()) {
        throw error::VelmoError::keyring(
            keyring::messages::fill(keyring::messages::KEYPAIR_INDEX_NOT_FOUND, {std::to_string(*m_account_index)}));
    }
    // The check above makes this cast exact: an index of 2^32 is refused rather than turning into
    // 0.
    const auto index = static_cast<keyring::KeypairIndex>(*m_account_index);
    return signed_transaction(keyring.sign_with_keypair(message, index), message);
}

crypto::Bytes TransactionBuilder::sign_with_keypair(const keyring::Keyring& keyring,
                                                    keyring::KeypairIndex keypair_index) const {
    const crypto::Bytes message = build();
    return signed_transaction(keyring.sign_with_keypair(message, keypair_index), message);
}

// Same as sign_with_keypair, with the account index used unchanged as the key-pair index.
crypto::Bytes TransactionBuilder::sign_with_account(const keyring::Keyring& keyring,
                                                    keyring::KeypairIndex account_index) const {
    return sign_with_keypair(keyring, account_index);
}

// The layout is the compact-u16 signature count, each signature as it is, then the message. Two
// signatures give encode_compact_u16(2), then both signatures, then the message bytes.
crypto::Bytes serialize_transaction(std::span<const crypto::Bytes> signatures, crypto::ByteView message) {
    check_sequence_len(signatures.size());
    for (const auto& signature : signatures) {
        if (signature.size() != ledger::SIGNATURE_BYTES) {
            throw error::VelmoError::transaction(std::string(messages::INVALID_SIGNATURE_LENGTH));
        }
    }
    // The cast cannot wrap, because the count has just been checked against MAX_SEQUENCE_LEN.
    const auto count = static_cast<std::uint16_t>(signatures.size());
    crypto::Bytes out;
    // Reserves the exact size: the count's encoded length plus every signature plus the message,
    // so the buffer is allocated once.
    out.reserve(ledger::compact_u16_len(count) + signatures.size() * ledger::SIGNATURE_BYTES + message.size());
    ledger::encode_compact_u16(count, out);
    for (const auto& signature : signatures) out.insert(out.end(), signature.begin(), signature.end());
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

}  // namespace velmo::transaction
