#pragma once
// The kit's transaction builder: compiles a payer, a valid-from time, a configuration hash prefix, an OCC flag
// and instructions into the ledger's message bytes, and signs them with one key pair of a keyring. For every
// message the ledger layer can write, the bytes are the same as its Message for the same input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/transaction/instruction.hpp"

namespace velmo::transaction {

/// The builder writes every sequence length as compact-u16 but never past 15 bits.
inline constexpr std::size_t MAX_SEQUENCE_LEN = 32767;

/// A plain value: setters change it, `build` and the sign operations only read it and may be repeated.
class TransactionBuilder {
public:
    TransactionBuilder(const ledger::Pubkey& payer, std::int64_t valid_from, std::uint64_t config_hash_prefix);

    TransactionBuilder& with_occ(bool occ);
    /// The key-pair index `sign` uses instead of the keyring's active pair.
    TransactionBuilder& with_account_index(std::uint64_t account_index);
    /// Appends the instruction; no checks.
    TransactionBuilder& add_instruction(instruction::Instruction instruction);
    /// Appends transfer_instruction(from, to, kelvins); the source is `from`, not the payer.
    TransactionBuilder& add_transfer_instruction(const ledger::Pubkey& from, const ledger::Pubkey& to,
                                                 std::uint64_t kelvins);

    /// The message bytes: the payer first, then writable signers, read-only signers, writable non-signers and
    /// read-only non-signers, each group in key order. Throws VelmoError Transaction: messages::ARRAY_TOO_LARGE for
    /// a sequence of 32768 or more, or messages::ACCOUNT_KEYS_TOO_LARGE for more than 255 signer keys or 256 keys
    /// in all.
    crypto::Bytes build() const;

    /// Builds and signs with the pair at the account index when set, else with the keyring's active pair; the
    /// transaction carries that one signature. Throws the errors of `build`, and VelmoError Keyring
    /// keyring::messages::KEYPAIR_INDEX_NOT_FOUND for an index the keyring lacks (every index past 32 bits among
    /// them).
    crypto::Bytes sign(const keyring::Keyring& keyring) const;
    /// Builds and signs with the pair at `keypair_index`, whatever the account index holds. Throws as `sign`.
    crypto::Bytes sign_with_keypair(const keyring::Keyring& keyring, keyring::KeypairIndex keypair_index) const;
    /// The same as sign_with_keypair.
    crypto::Bytes sign_with_account(const keyring::Keyring& keyring, keyring::KeypairIndex account_index) const;

private:
    std::optional<std::uint64_t> m_account_index;
    std::vector<instruction::Instruction> m_instructions;
    ledger::Pubkey m_payer;
    std::int64_t m_valid_from;
    std::uint64_t m_config_hash_prefix;
    bool m_occ = false;
};

/// The signed transaction bytes: the number of signatures as a compact length, each signature, then the
/// message bytes unchanged. Throws VelmoError Transaction messages::ARRAY_TOO_LARGE for 32768 signatures or
/// more, messages::INVALID_SIGNATURE_LENGTH for a signature that is not 64 bytes.
crypto::Bytes serialize_transaction(std::span<const crypto::Bytes> signatures, crypto::ByteView message);

}  // namespace velmo::transaction
