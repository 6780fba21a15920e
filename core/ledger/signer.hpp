#pragma once
// Signers and their errors. The `Signer` interface has one implementation, Keypair, so it is not a virtual
// interface here: a Signers set is an ordered list of key pairs.
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/ledger/transaction_error.hpp"

namespace velmo::ledger {

/// One unit variant; debug form "VerificationFailure".
enum class PresignerError : std::uint8_t { VerificationFailure };

/// The error of signing a message or a transaction: 11 variants in this order.
class SignerError : public std::exception {
public:
    enum class Kind : std::uint8_t {
        KeypairPubkeyMismatch,
        NotEnoughSigners,
        TransactionError,  // payload: a TransactionError
        Custom,            // payload: text
        PresignerError,    // payload: a PresignerError
        Connection,        // payload: text
        InvalidInput,      // payload: text
        NoDeviceFound,
        Protocol,  // payload: text
        UserCancel,  // payload: text
        TooManySigners,
    };

    /// A variant without payload; throws Panic for a kind that needs one.
    explicit SignerError(Kind kind);
    /// A variant with a text payload (Custom, Connection, InvalidInput, Protocol, UserCancel); throws Panic for
    /// any other kind.
    SignerError(Kind kind, std::string text);
    explicit SignerError(TransactionError error);
    explicit SignerError(PresignerError error);

    Kind kind() const noexcept { return m_kind; }
    /// The text payload; empty for variants without one.
    const std::string& text() const noexcept { return m_text; }
    /// Present exactly for the TransactionError variant.
    const std::optional<TransactionError>& transaction_error() const noexcept { return m_transaction_error; }

    /// The debug form: the variant name, then the payload's debug form in parentheses, a text in double quotes:
    /// KeypairPubkeyMismatch, TransactionError(InvalidAccountIndex), Custom("no").
    const std::string& debug() const noexcept { return m_debug; }
    /// The debug form too: it is the only text the catalogue gives these errors.
    const char* what() const noexcept override { return m_debug.c_str(); }

private:
    Kind m_kind;
    std::string m_text;
    std::optional<TransactionError> m_transaction_error;
    std::string m_debug;
};

/// An ordered set of key pairs, borrowed: the key pairs must outlive the set. The system uses sets of exactly
/// one and exactly two.
class Signers {
public:
    Signers(std::initializer_list<std::reference_wrapper<const Keypair>> keypairs) : m_keypairs(keypairs) {}
    explicit Signers(std::vector<std::reference_wrapper<const Keypair>> keypairs) : m_keypairs(std::move(keypairs)) {}

    /// The public keys in set order.
    std::vector<Pubkey> pubkeys() const;
    /// Each key pair's signature of the same bytes, in set order. Key pairs never fail to sign, so neither does
    /// this (there is never a first SignerError to report).
    std::vector<Signature> try_sign_message(crypto::ByteView message) const;
    std::size_t size() const noexcept { return m_keypairs.size(); }

private:
    std::vector<std::reference_wrapper<const Keypair>> m_keypairs;
};

}  // namespace velmo::ledger
