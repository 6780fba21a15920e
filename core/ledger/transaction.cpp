/*
 * Creates, signs and checks transactions. new_signed_with_payer compiles a message and makes a
 * transaction with one zero slot per required signer. sign_transaction then maps each signer's key
 * to its slot, clears the slots if valid_from changes the message, signs the message bytes and
 * confirms no slot stayed zero. Signing failures travel as SignerError inside and become Panic at
 * the public entry point.
 */
#include "core/ledger/transaction.hpp"

#include <algorithm>

#include "core/ledger/wire.hpp"
#include "core/panic.hpp"

namespace velmo::ledger {
namespace {

// Steps 2 to 5 of new_signed_with_payer; every failure is a SignerError for the caller to turn into Panic.
void sign_transaction(Transaction& transaction, const Signers& signers, std::int64_t valid_from) {
    const std::vector<Pubkey> keys = signers.pubkeys();
    const auto positions = transaction.get_signing_keypair_positions(keys);
    // A single unknown key stops signing before any slot is written.
    if (std::any_of(positions.begin(), positions.end(), [](const auto& p) { return !p.has_value(); })) {
        throw SignerError(SignerError::Kind::KeypairPubkeyMismatch);
    }
    if (transaction.message.valid_from != valid_from) {
        // Signatures over the old bytes would no longer verify.
        transaction.message.valid_from = valid_from;
        std::fill(transaction.signatures.begin(), transaction.signatures.end(), Signature());
    }
    // The message is serialized once, after valid_from is final, so every signer signs identical
    // bytes.
    const std::vector<Signature> signatures = signers.try_sign_message(transaction.message_data());
    // Every positions[i] holds a value after the check above. A key listed twice in the set maps
    // to the same slot, and the later signature overwrites the earlier.
    for (std::size_t i = 0; i < signatures.size(); ++i) transaction.signatures[*positions[i]] = signatures[i];
    // Example: a message needing two signatures, signed by a one-key set, fills one slot and
    // leaves the other zero, so it fails here.
    if (!transaction.is_signed()) throw SignerError(SignerError::Kind::NotEnoughSigners);
}

}  // namespace

Transaction Transaction::new_unsigned(Message message) {
    Transaction transaction;
    // The slot count comes from the header, not from the number of account keys.
    transaction.signatures.assign(message.header.num_required_signatures, Signature());
    transaction.message = std::move(message);
    return transaction;
}

Transaction Transaction::new_signed_with_payer(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer,
                                               const Signers& signers, std::int64_t valid_from,
                                               ConfigHashPrefix config_hash_prefix, bool occ) {
    Transaction transaction = new_unsigned(Message::new_with_current_time(instructions, payer, config_hash_prefix, occ));
    try {
        sign_transaction(transaction, signers, valid_from);
    } catch (const SignerError& error) {
        throw Panic("Transaction::sign failed with error " + error.debug());
    }
    return transaction;
}

std::vector<std::optional<std::size_t>> Transaction::get_signing_keypair_positions(std::span<const Pubkey> pubkeys) const {
    const std::size_t signer_count = message.header.num_required_signatures;
    // Guards the first() call below, which needs the signer count to be no more than the number of
    // keys.
    if (message.account_keys.size() < signer_count) {
        throw SignerError(TransactionError(TransactionErrorKind::InvalidAccountIndex));
    }
    const auto signer_keys = std::span<const Pubkey>(message.account_keys).first(signer_count);
    std::vector<std::optional<std::size_t>> positions;
    positions.reserve(pubkeys.size());
    for (const Pubkey& key : pubkeys) {
        const auto found = std::find(signer_keys.begin(), signer_keys.end(), key);
        // Example: signer keys [A, B] and queried keys [B, C] give [1, none]. A key repeated among
        // the signer keys resolves to its first position.
        positions.push_back(found == signer_keys.end() ? std::nullopt
                                                       : std::optional<std::size_t>(found - signer_keys.begin()));
    }
    return positions;
}

bool Transaction::is_signed() const noexcept {
    // A transaction with no slots counts as signed.
    return std::none_of(signatures.begin(), signatures.end(), [](const Signature& s) { return s.is_zero(); });
}

crypto::Bytes serialize_transaction_bytes(const Transaction& transaction) { return wire::serialize(transaction); }

}  // namespace velmo::ledger
