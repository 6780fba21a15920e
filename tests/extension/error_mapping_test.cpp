// The mapping from the kit's errors to code, category and message, row by row.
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
    bool retryable;
};

VelmoError rpc(std::string message) { return VelmoError::rpc(RpcErrorDetails{std::nullopt, 0, std::move(message)}); }

TEST(MapVelmoErrorToInfo, Table) {
    const std::vector<Case> cases = {
        {"keyring-not-found", VelmoError::keyring("Keypair index 5 not found"), 3001, "Keypair index 5 not found", "Wallet", false},
        {"keyring-password", VelmoError::keyring("wrong password"), 3002, "wrong password", "Wallet", false},
        {"keyring-exists", VelmoError::keyring("Keyring 'a' already exists"), 3003, "Keyring 'a' already exists", "Wallet", false},
        {"keyring-funds", VelmoError::keyring("insufficient funds"), 3005, "insufficient funds", "Wallet", false},
        {"keyring-other", VelmoError::keyring("Invalid mnemonic strength: 64. Must be 128 or 256."), 3006,
         "Invalid mnemonic strength: 64. Must be 128 or 256.", "Wallet", false},
        {"keyring-first-rule-wins", VelmoError::keyring("password not found"), 3001, "password not found", "Wallet", false},
        {"wallet-like-keyring", VelmoError::wallet("Wallet exists"), 3003, "Wallet exists", "Wallet", false},
        {"keyring-case-kept", VelmoError::keyring("Not Found"), 3006, "Not Found", "Wallet", false},
        {"rpc-connection", rpc("connection refused"), 2001, "connection refused", "Network", true},
        {"rpc-timeout", rpc("request timeout"), 2001, "request timeout", "Network", true},
        {"rpc-method", rpc("method not found"), 2002, "method not found", "Network", false},
        {"rpc-rate-lower", rpc("rate limited"), 2004, "rate limited", "Network", true},
        {"rpc-rate-capital", rpc("Rate limited"), 2003, "Rate limited", "Network", false},
        {"rpc-other", rpc("boom"), 2003, "boom", "Network", false},
        {"config-not-found", VelmoError::config("key not found"), 6001, "key not found", "Config", false},
        {"config-permission", VelmoError::config("permission denied"), 6003, "permission denied", "Config", false},
        {"config-other", VelmoError::config("bad value"), 6002, "bad value", "Config", false},
        {"transaction-too-large", VelmoError::transaction("Array too large (max 32767 items)"), 4001,
         "Array too large (max 32767 items)", "Transaction", false},
        {"transaction-size", VelmoError::transaction("bad size"), 4001, "bad size", "Transaction", false},
        {"transaction-simulation", VelmoError::transaction("simulation failed"), 4003, "simulation failed", "Transaction", false},
        {"transaction-blockhash", VelmoError::transaction("blockhash expired"), 4004, "blockhash expired", "Transaction", false},
        {"transaction-fee", VelmoError::transaction("fee too low"), 4005, "fee too low", "Transaction", false},
        {"transaction-other", VelmoError::transaction("failed"), 4002, "failed", "Transaction", false},
        {"input-empty", VelmoError::invalid_input("Secret cannot be empty"), 1004, "Secret cannot be empty", "InvalidInput", false},
        {"input-bytes", VelmoError::invalid_input("Threshold public key must be 32 bytes, got 31"), 1001,
         "Threshold public key must be 32 bytes, got 31", "InvalidInput", false},
        {"input-bytes-before-empty", VelmoError::invalid_input("empty bytes"), 1001, "empty bytes", "InvalidInput", false},
        {"input-length", VelmoError::invalid_input("bad length"), 1001, "bad length", "InvalidInput", false},
        {"input-base58", VelmoError::invalid_input("not base58"), 1002, "not base58", "InvalidInput", false},
        {"input-mnemonic", VelmoError::invalid_input("bad mnemonic"), 1003, "bad mnemonic", "InvalidInput", false},
        {"input-null", VelmoError::invalid_input("null value"), 1004, "null value", "InvalidInput", false},
        {"input-other", VelmoError::invalid_input("Threshold public key is not valid hex: Odd number of digits"), 1005,
         "Threshold public key is not valid hex: Odd number of digits", "InvalidInput", false},
        {"password-whole-text", VelmoError::password("Invalid password"), 9001, "Password error: Invalid password",
         "Internal", false},
        {"timeout-whole-text", VelmoError::transaction_timeout(), 9001, "Transaction confirmation timeout", "Internal", false},
        {"network-whole-text", VelmoError::network("connection refused"), 9001, "Network error: connection refused",
         "Internal", false},
        {"io-whole-text", VelmoError::io("not found"), 9001, "I/O error: not found", "Internal", false},
        {"encryption-whole-text", VelmoError::encryption("bad"), 9001, "Encryption error: bad", "Internal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const error::ErrorInfo info = map_velmo_error_to_info(c.error);
        EXPECT_EQ(info.code(), c.code);
        EXPECT_EQ(info.message(), c.message);
        EXPECT_EQ(error::category_name(info.category()), c.category);
        EXPECT_EQ(info.retryable(), c.retryable);
        EXPECT_FALSE(info.details().has_value());
    }
}

}  // namespace
}  // namespace velmo::extension
