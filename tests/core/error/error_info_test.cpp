/*
 * Checks the error model that ErrorInfo and the named code constants build on. A 16-bit code fixes
 * its category by thousands bands, each named constant keeps its number, and each category keeps
 * its one-byte value and printed name. Among the codes tried, timeout and rate limit are the ones
 * marked retryable. ErrorInfo is built straight from a code, a message and optional details, and
 * the tests read category(), retryable() and the stored fields back. category_of_code is checked
 * alongside the constructor, and each table row runs under SCOPED_TRACE so that a failure is
 * reported by its name.
 */
#include "core/error/error_info.hpp"

#include <gtest/gtest.h>

#include "core/error/error_codes.hpp"

namespace velmo::error {
namespace {

struct CategoryCase {
    const char* name;
    std::uint16_t code;
    ErrorCategory expected;
    const char* text;
};

// The rows sit on both sides of the band edges (1999/2000, 2999/3000, 6999/7000) and at the ends
// of uint16_t. Everything from 7000 up, including 9001 and 65535, falls into Internal.
TEST(ErrorInfoTest, CategoryFollowsTheThresholds) {
    const CategoryCase cases[] = {
        {"zero", 0, ErrorCategory::InvalidInput, "InvalidInput"},
        {"below-1000", 999, ErrorCategory::InvalidInput, "InvalidInput"},
        {"last-input", 1999, ErrorCategory::InvalidInput, "InvalidInput"},
        {"first-network", 2000, ErrorCategory::Network, "Network"},
        {"last-network", 2999, ErrorCategory::Network, "Network"},
        {"first-wallet", 3000, ErrorCategory::Wallet, "Wallet"},
        {"transaction", 4001, ErrorCategory::Transaction, "Transaction"},
        {"program", 5004, ErrorCategory::Program, "Program"},
        {"first-config", 6000, ErrorCategory::Config, "Config"},
        {"last-config", 6999, ErrorCategory::Config, "Config"},
        {"first-internal", 7000, ErrorCategory::Internal, "Internal"},
        {"internal", 9001, ErrorCategory::Internal, "Internal"},
        {"max", 65535, ErrorCategory::Internal, "Internal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message plays no part in the category; "m" only fills the constructor argument.
        const ErrorInfo info(c.code, "m");
        EXPECT_EQ(info.category(), c.expected);
        EXPECT_EQ(category_name(info.category()), c.text);
    }
}

// Numbers within a band are not contiguous. The network band starts at 2000 itself, and 3004 and
// 4000 are not among the listed constants.
TEST(ErrorInfoTest, EveryCodeInUseHasItsNumberAndCategory) {
    struct Case {
        const char* name;
        std::uint16_t code;
        std::uint16_t number;
        const char* category;
    };
    const Case cases[] = {
        {"bytes", codes::INVALID_BYTES, 1001, "InvalidInput"},
        {"base58", codes::INVALID_BASE58, 1002, "InvalidInput"},
        {"mnemonic", codes::INVALID_MNEMONIC, 1003, "InvalidInput"},
        {"empty", codes::INVALID_EMPTY, 1004, "InvalidInput"},
        {"other-input", codes::INVALID_OTHER, 1005, "InvalidInput"},
        {"signature-length", codes::NETWORK_SIGNATURE_LENGTH, 2000, "Network"},
        {"timeout", codes::NETWORK_TIMEOUT, 2001, "Network"},
        {"method", codes::NETWORK_METHOD, 2002, "Network"},
        {"other-rpc", codes::NETWORK_OTHER, 2003, "Network"},
        {"rate-limit", codes::NETWORK_RATE_LIMIT, 2004, "Network"},
        {"not-found", codes::WALLET_NOT_FOUND, 3001, "Wallet"},
        {"password", codes::WALLET_PASSWORD, 3002, "Wallet"},
        {"already-exists", codes::WALLET_ALREADY_EXISTS, 3003, "Wallet"},
        {"funds", codes::WALLET_FUNDS, 3005, "Wallet"},
        {"other-wallet", codes::WALLET_OTHER, 3006, "Wallet"},
        {"too-large", codes::TRANSACTION_TOO_LARGE, 4001, "Transaction"},
        {"other-transaction", codes::TRANSACTION_OTHER, 4002, "Transaction"},
        {"simulation", codes::TRANSACTION_SIMULATION, 4003, "Transaction"},
        {"blockhash", codes::TRANSACTION_BLOCKHASH, 4004, "Transaction"},
        {"fee", codes::TRANSACTION_FEE, 4005, "Transaction"},
        {"consumed", codes::PROGRAM_CONSUMED, 5004, "Program"},
        {"config-not-found", codes::CONFIG_NOT_FOUND, 6001, "Config"},
        {"other-config", codes::CONFIG_OTHER, 6002, "Config"},
        {"config-permission", codes::CONFIG_PERMISSION, 6003, "Config"},
        {"internal", codes::INTERNAL, 9001, "Internal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, c.number);
        // category_of_code must put each constant in the same band that the constructor-based test
        // expects for its number.
        EXPECT_EQ(category_name(category_of_code(c.code)), c.category);
    }
}

TEST(ErrorInfoTest, CategoryNamesAndByteValues) {
    struct Case {
        ErrorCategory category;
        int value;
        const char* name;
    };
    // Auth and NotFound have byte values and names, yet none of the codes in the threshold test
    // falls into them.
    const Case cases[] = {
        {ErrorCategory::InvalidInput, 0, "InvalidInput"}, {ErrorCategory::Network, 1, "Network"},
        {ErrorCategory::Wallet, 2, "Wallet"},             {ErrorCategory::Transaction, 3, "Transaction"},
        {ErrorCategory::Program, 4, "Program"},           {ErrorCategory::Config, 5, "Config"},
        {ErrorCategory::Auth, 6, "Auth"},                 {ErrorCategory::NotFound, 7, "NotFound"},
        {ErrorCategory::Internal, 8, "Internal"},
    };
    // ErrorCategory must stay one byte wide, and each value must keep its number from 0 to 8 in
    // the listed order.
    EXPECT_EQ(sizeof(ErrorCategory), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.category), c.value);
        EXPECT_EQ(category_name(c.category), c.name);
    }
}

TEST(ErrorInfoTest, RetryableExactlyForTimeoutAndRateLimit) {
    struct Case {
        const char* name;
        std::uint16_t code;
        bool expected;
    };
    // Among these rows, timeout (2001) and rate limit (2004) are retryable. The other Network
    // codes, Internal and zero are not.
    const Case cases[] = {
        {"signature-length", 2000, false}, {"timeout", 2001, true}, {"method", 2002, false},
        {"other-rpc", 2003, false},        {"rate-limit", 2004, true}, {"internal", 9001, false},
        {"zero", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorInfo(c.code, "m").retryable(), c.expected);
    }
}

TEST(ErrorInfoTest, KeepsMessageAndDetails) {
    const ErrorInfo info(codes::PROGRAM_CONSUMED, "Invocation has been consumed", "why");
    EXPECT_EQ(info.code(), 5004);
    EXPECT_EQ(info.message(), "Invocation has been consumed");
    EXPECT_EQ(info.details(), std::optional<std::string>("why"));
    // details() stays empty when the constructor gets no third argument.
    EXPECT_FALSE(ErrorInfo(codes::INTERNAL, "m").details().has_value());
}

}  // namespace
}  // namespace velmo::error
