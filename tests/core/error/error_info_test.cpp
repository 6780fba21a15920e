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
        const ErrorInfo info(c.code, "m");
        EXPECT_EQ(info.category(), c.expected);
        EXPECT_EQ(category_name(info.category()), c.text);
    }
}

TEST(ErrorInfoTest, CategoryNamesAndByteValues) {
    EXPECT_EQ(sizeof(ErrorCategory), 1u);
    EXPECT_EQ(static_cast<int>(ErrorCategory::Auth), 6);
    EXPECT_EQ(category_name(ErrorCategory::Auth), "Auth");
    EXPECT_EQ(static_cast<int>(ErrorCategory::NotFound), 7);
    EXPECT_EQ(category_name(ErrorCategory::NotFound), "NotFound");
    EXPECT_EQ(static_cast<int>(ErrorCategory::Internal), 8);
}

TEST(ErrorInfoTest, RetryableExactlyForTimeoutAndRateLimit) {
    struct Case {
        const char* name;
        std::uint16_t code;
        bool expected;
    };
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
    EXPECT_FALSE(ErrorInfo(codes::INTERNAL, "m").details().has_value());
}

}  // namespace
}  // namespace velmo::error
