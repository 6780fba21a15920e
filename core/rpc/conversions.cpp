#include "core/rpc/conversions.hpp"

#include "core/ledger/parse_error.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

template <class Value, class ParseError>
Value parse_base58(std::string_view text, std::string_view lead_in) {
    try {
        return Value::from_str(text);
    } catch (const ParseError& error) {
        std::string message(lead_in);
        message += error.what();
        throw client_error(std::move(message));
    }
}

}  // namespace

error::VelmoError client_error(std::string message) {
    return error::VelmoError::rpc({std::nullopt, 0, std::move(message)});
}

ledger::Pubkey parse_pubkey(std::string_view text, std::string_view lead_in) {
    return parse_base58<ledger::Pubkey, ledger::ParsePubkeyError>(text, lead_in);
}

ledger::Signature parse_signature(std::string_view text, std::string_view lead_in) {
    return parse_base58<ledger::Signature, ledger::ParseSignatureError>(text, lead_in);
}

std::string transaction_error_text(const nlohmann::ordered_json& err) {
    // Replacing ill-formed UTF-8 instead of throwing: a reply's texts are well-formed already, and the text of an
    // error must not be what fails.
    return err.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace velmo::rpc
