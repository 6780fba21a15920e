#pragma once
// Transaction: a message with one signature slot per required signer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/message.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/ledger/signer.hpp"

namespace velmo::ledger {

struct Transaction {
    /// One slot per required signer, in the order of the signer keys; all-zero marks an unsigned slot.
    std::vector<Signature> signatures;
    Message message;

    /// As many all-zero slots as the header's num_required_signatures.
    static Transaction new_unsigned(Message message);

    /// Compiles the message with the current time (Message::new_with_current_time), then stores `valid_from`
    /// in it and signs its bytes with every signer, each signature going to the slot of that signer's key.
    /// Stops with Panic "Transaction::sign failed with error {}" (the SignerError's debug form) when a signer's
    /// key is not a signer key of the message (KeypairPubkeyMismatch) or a slot stays unsigned
    /// (NotEnoughSigners); and with Panic "overflow when compiling message keys" as the message does.
    static Transaction new_signed_with_payer(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                             const Signers& signers, std::int64_t valid_from,
                                             ConfigHashPrefix config_hash_prefix, bool occ);

    /// The message bytes, which every signer signs (Message::serialize, Panic on an oversized sequence).
    crypto::Bytes message_data() const { return message.serialize(); }

    /// For each key, its position among the first num_required_signatures keys (first match), or none. Throws
    /// SignerError TransactionError(InvalidAccountIndex) when the message has fewer keys than that count: the
    /// TransactionError arrives already wrapped the way signing reports it.
    std::vector<std::optional<std::size_t>> get_signing_keypair_positions(std::span<const Pubkey> pubkeys) const;

    /// True when no signature slot is all-zero.
    bool is_signed() const noexcept;

    static void fields(auto& self, auto& io) { io(self.signatures, self.message); }
    friend bool operator==(const Transaction&, const Transaction&) = default;
};

/// The transaction bytes: the signature count as compact-u16, each signature, then the message bytes. The exact
/// length is computed first and the buffer allocated once. Throws SerializeError ("length larger than u16") for
/// a sequence of more than 65535 elements, before anything is written.
crypto::Bytes serialize_transaction_bytes(const Transaction& transaction);

}  // namespace velmo::ledger
