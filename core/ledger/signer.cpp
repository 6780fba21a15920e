/*
 * Builds SignerError values and checks that each constructor is used only with kinds whose payload
 * it carries. The debug text is computed once at construction, so what() can return a pointer that
 * stays valid. Signers only walks its borrowed key pairs in set order to collect keys or
 * signatures. The two unnamed-namespace helpers classify kinds and name them for the debug form.
 */
#include "core/ledger/signer.hpp"

#include "core/panic.hpp"
#include "core/text/debug_quoted.hpp"

namespace velmo::ledger {
namespace {

// The five kinds whose payload is free text; the text constructor accepts only these.
bool has_text(SignerError::Kind kind) noexcept {
    using K = SignerError::Kind;
    return kind == K::Custom || kind == K::Connection || kind == K::InvalidInput || kind == K::Protocol || kind == K::UserCancel;
}

std::string_view kind_name(SignerError::Kind kind) noexcept {
    using K = SignerError::Kind;
    switch (kind) {
        case K::KeypairPubkeyMismatch: return "KeypairPubkeyMismatch";
        case K::NotEnoughSigners: return "NotEnoughSigners";
        case K::TransactionError: return "TransactionError";
        case K::Custom: return "Custom";
        case K::PresignerError: return "PresignerError";
        case K::Connection: return "Connection";
        case K::InvalidInput: return "InvalidInput";
        case K::NoDeviceFound: return "NoDeviceFound";
        case K::Protocol: return "Protocol";
        case K::UserCancel: return "UserCancel";
        case K::TooManySigners: return "TooManySigners";
    }
    // Reached only for a value outside the enum; the debug form then starts with an empty name.
    return "";
}

// The variant name, then the payload's debug form in parentheses when there is a payload.
std::string debug_form(SignerError::Kind kind, std::string_view payload = {}) {
    std::string out(kind_name(kind));
    // An empty payload adds no parentheses, so the default argument gives the bare variant name.
    if (!payload.empty()) {
        out.push_back('(');
        out.append(payload);
        out.push_back(')');
    }
    return out;
}

}  // namespace

SignerError::SignerError(Kind kind) : m_kind(kind), m_debug(debug_form(kind)) {
    // Rejects seven kinds, which leaves KeypairPubkeyMismatch, NotEnoughSigners, NoDeviceFound and
    // TooManySigners as the only ones accepted here.
    if (has_text(kind) || kind == Kind::TransactionError || kind == Kind::PresignerError) {
        throw Panic("SignerError variant needs its payload");
    }
}

SignerError::SignerError(Kind kind, std::string text)
    : m_kind(kind), m_text(std::move(text)), m_debug(debug_form(kind, text::debug_quoted(m_text))) {
    if (!has_text(kind)) throw Panic("SignerError variant carries no text");
}

SignerError::SignerError(TransactionError error)
    : m_kind(Kind::TransactionError), m_transaction_error(std::move(error)),
      m_debug(debug_form(Kind::TransactionError, m_transaction_error->debug())) {}

// The enum has a single value, so nothing is stored and its name is written directly.
SignerError::SignerError(PresignerError)
    : m_kind(Kind::PresignerError), m_debug(debug_form(Kind::PresignerError, "VerificationFailure")) {}

std::vector<Pubkey> Signers::pubkeys() const {
    std::vector<Pubkey> keys;
    keys.reserve(m_keypairs.size());
    for (const Keypair& keypair : m_keypairs) keys.push_back(keypair.pubkey());
    return keys;
}

std::vector<Signature> Signers::try_sign_message(crypto::ByteView message) const {
    std::vector<Signature> signatures;
    signatures.reserve(m_keypairs.size());
    // Yields exactly one signature per key pair, in the same order as pubkeys(). sign_transaction
    // relies on this to pair each signature with its slot.
    for (const Keypair& keypair : m_keypairs) signatures.push_back(keypair.try_sign_message(message));
    return signatures;
}

}  // namespace velmo::ledger
