// The mapping from the kit's errors to the code, category and message of their bracketed text, row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error/error_info.hpp"
#include "extension/error_mapping.hpp"

namespace velmo::extension {
namespace {

using error::RpcErrorDetails;
using error::VelmoError;

struct Case {
    const char* name;
    VelmoError error;
    std::uint16_t code;
    std::string message;
    const char* category;
};

// Builds an Rpc error whose details hold only the given message, the other two fields left empty
// and zero, since the RPC rows here are told apart by message alone.
VelmoError rpc(std::string message) { return VelmoError::rpc(RpcErrorDetails{std::nullopt, 0, std::move(message)}); }

// The rows fix the rules by example: matching is on the message, case-sensitive ("Not Found" falls
// to 3006, "Rate limited" gives 2003 where "rate limited" gives 2004), and the first rule that
// matches wins ("password not found" is 3001, not 3002; "empty bytes" is 1001, not 1004). Wallet
// errors share the keyring codes, and the kinds with no rules of their own all give 9001 with
// their whole text.
TEST(MapVelmoError, Table) {
    const std::vector<Case> cases = {
        {"keyring-not-found", VelmoError::keyring("Keypair index 5 not found"), 3001, "Keypair index 5 not found", "Wallet"},
        {"keyring-password", VelmoError::keyring("wrong password"), 3002, "wrong password", "Wallet"},
        {"keyring-exists", VelmoError::keyring("Keyring 'a' already exists"), 3003, "Keyring 'a' already exists", "Wallet"},
        {"keyring-funds", VelmoError::keyring("insufficient funds"), 3005, "insufficient funds", "Wallet"},
        {"keyring-other", VelmoError::keyring("Invalid mnemonic strength: 64. Must be 128 or 256."), 3006,
         "Invalid mnemonic strength: 64. Must be 128 or 256.", "Wallet"},
        {"keyring-first-rule-wins", VelmoError::keyring("password not found"), 3001, "password not found", "Wallet"},
        {"wallet-like-keyring", VelmoError::wallet("Wallet exists"), 3003, "Wallet exists", "Wallet"},
        {"keyring-case-kept", VelmoError::keyring("Not Found"), 3006, "Not Found", "Wallet"},
        {"rpc-connection", rpc("connection refused"), 2001, "connection refused", "Network"},
        {"rpc-timeout", rpc("request timeout"), 2001, "request timeout", "Network"},
        {"rpc-method", rpc("method not found"), 2002, "method not found", "Network"},
        {"rpc-rate-lower", rpc("rate limited"), 2004, "rate limited", "Network"},
        {"rpc-rate-capital", rpc("Rate limited"), 2003, "Rate limited", "Network"},
        {"rpc-other", rpc("boom"), 2003, "boom", "Network"},
        {"config-not-found", VelmoError::config("key not found"), 6001, "key not found", "Config"},
        {"config-permission", VelmoError::config("permission denied"), 6003, "permission denied", "Config"},
        {"config-other", VelmoError::config("bad value"), 6002, "bad value", "Config"},
        {"transaction-too-large", VelmoError::transaction("Array too large (max 32767 items)"), 4001,
         "Array too large (max 32767 items)", "Transaction"},
        {"transaction-size", VelmoError::transaction("bad size"), 4001, "bad size", "Transaction"},
        {"transaction-simulation", VelmoError::transaction("simulation failed"), 4003, "simulation failed", "Transaction"},
        {"transaction-blockhash", VelmoError::transaction("blockhash expired"), 4004, "blockhash expired", "Transaction"},
        {"transaction-fee", VelmoError::transaction("fee too low"), 4005, "fee too low", "Transaction"},
        {"transaction-other", VelmoError::transaction("failed"), 4002, "failed", "Transaction"},
        {"input-empty", VelmoError::invalid_input("Secret cannot be empty"), 1004, "Secret cannot be empty", "InvalidInput"},
        {"input-bytes", VelmoError::invalid_input("Threshold public key must be 32 bytes, got 31"), 1001,
         "Threshold public key must be 32 bytes, got 31", "InvalidInput"},
        {"input-bytes-before-empty", VelmoError::invalid_input("empty bytes"), 1001, "empty bytes", "InvalidInput"},
        {"input-length", VelmoError::invalid_input("bad length"), 1001, "bad length", "InvalidInput"},
        {"input-base58", VelmoError::invalid_input("not base58"), 1002, "not base58", "InvalidInput"},
        {"input-mnemonic", VelmoError::invalid_input("bad mnemonic"), 1003, "bad mnemonic", "InvalidInput"},
        {"input-null", VelmoError::invalid_input("null value"), 1004, "null value", "InvalidInput"},
        {"input-other", VelmoError::invalid_input("Threshold public key is not valid hex: Odd number of digits"), 1005,
         "Threshold public key is not valid hex: Odd number of digits", "InvalidInput"},
        {"password-whole-text", VelmoError::password("Invalid password"), 9001, "Password error: Invalid password",
         "Internal"},
        {"timeout-whole-text", VelmoError::transaction_timeout(), 9001, "Transaction confirmation timeout", "Internal"},
        {"network-whole-text", VelmoError::network("connection refused"), 9001, "Network error: connection refused",
         "Internal"},
        {"io-whole-text", VelmoError::io("not found"), 9001, "I/O error: not found", "Internal"},
        {"encryption-whole-text", VelmoError::encryption("bad"), 9001, "Encryption error: bad", "Internal"},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message below, since all rows run in one test.
        SCOPED_TRACE(c.name);
        const ErrorMapping mapping = map_velmo_error(c.error);
        EXPECT_EQ(mapping.code, c.code);
        // For a row whose mapping uses the detail, the expected message is the bare detail;
        // otherwise it is the whole text, e.g. "Password error: Invalid password" for a password
        // error.
        EXPECT_EQ(mapping.message_is_detail ? c.error.detail() : std::string_view(c.error.text()), c.message);
        // The category is read back from the code alone, so a row passes only if its code lies in
        // the range of the named category, e.g. 3001 in Wallet.
        EXPECT_EQ(error::category_name(error::category_of_code(mapping.code)), c.category);
    }
}

}  // namespace
}  // namespace velmo::extension
