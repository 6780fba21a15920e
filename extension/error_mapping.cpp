/*
 * Turns a VelmoError into the code Python sees, chosen by the error's kind and, for six kinds, by
 * the first rule whose text occurs in the error's detail. Five ordered rule tables each pair with
 * a fallback code, with Keyring and Wallet sharing one; every other kind maps to INTERNAL with the
 * detail flag off.
 */
#include "extension/error_mapping.hpp"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/error/error_codes.hpp"

namespace velmo::extension {

namespace {

namespace codes = error::codes;
using error::ErrorKind;

/// One substring test: any of the texts → the code.
struct Rule {
    // One text occurring anywhere in the detail is enough; the test is case-sensitive, so a detail
    // saying "Timeout" does not match "timeout".
    std::initializer_list<std::string_view> any_of;
    std::uint16_t code;
};

struct Mapping {
    std::span<const Rule> rules;
    std::uint16_t otherwise;
};

// Table order is match order: a detail containing both "not found" and "password" yields
// WALLET_NOT_FOUND.
const std::array<Rule, 4> KEYRING_RULES{{
    {{"not found"}, codes::WALLET_NOT_FOUND},
    {{"password"}, codes::WALLET_PASSWORD},
    {{"exists"}, codes::WALLET_ALREADY_EXISTS},
    {{"funds"}, codes::WALLET_FUNDS},
}};
const std::array<Rule, 3> RPC_RULES{{
    {{"timeout", "connection"}, codes::NETWORK_TIMEOUT},
    {{"method"}, codes::NETWORK_METHOD},
    {{"rate"}, codes::NETWORK_RATE_LIMIT},
}};
const std::array<Rule, 2> CONFIG_RULES{{
    {{"not found"}, codes::CONFIG_NOT_FOUND},
    {{"permission"}, codes::CONFIG_PERMISSION},
}};
const std::array<Rule, 4> TRANSACTION_RULES{{
    {{"too large", "size"}, codes::TRANSACTION_TOO_LARGE},
    {{"simulation"}, codes::TRANSACTION_SIMULATION},
    {{"blockhash"}, codes::TRANSACTION_BLOCKHASH},
    {{"fee"}, codes::TRANSACTION_FEE},
}};
const std::array<Rule, 4> INVALID_INPUT_RULES{{
    {{"bytes", "length"}, codes::INVALID_BYTES},
    {{"base58"}, codes::INVALID_BASE58},
    {{"mnemonic"}, codes::INVALID_MNEMONIC},
    {{"empty", "null"}, codes::INVALID_EMPTY},
}};

// Scans rules in order, then each rule's texts in order, and returns on the first hit; an empty
// detail matches no text and gets the fallback.
std::uint16_t code_for(std::string_view text, const Mapping& mapping) {
    for (const Rule& rule : mapping.rules) {
        for (std::string_view needle : rule.any_of) {
            if (text.find(needle) != std::string_view::npos) return rule.code;
        }
    }
    return mapping.otherwise;
}

}  // namespace

ErrorMapping map_velmo_error(const error::VelmoError& error) {
    const std::string_view detail = error.detail();
    switch (error.kind()) {
        case ErrorKind::Keyring:
        // Keyring and Wallet fall through to one table and the same WALLET_OTHER fallback.
        case ErrorKind::Wallet: return {code_for(detail, {KEYRING_RULES, codes::WALLET_OTHER}), true};
        case ErrorKind::Rpc: return {code_for(detail, {RPC_RULES, codes::NETWORK_OTHER}), true};
        case ErrorKind::Config: return {code_for(detail, {CONFIG_RULES, codes::CONFIG_OTHER}), true};
        case ErrorKind::Transaction: return {code_for(detail, {TRANSACTION_RULES, codes::TRANSACTION_OTHER}), true};
        case ErrorKind::InvalidInput: return {code_for(detail, {INVALID_INPUT_RULES, codes::INVALID_OTHER}), true};
        // No substring tests run for these kinds, whatever their text says.
        default: return {codes::INTERNAL, false};
    }
}

}  // namespace velmo::extension
