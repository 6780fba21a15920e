// The conversion helpers every family shares: the text of an error value built by hand, and the base58 texts of a
// request's keys and signatures.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_test_support.hpp"
#include "core/rpc/conversions.hpp"

namespace velmo::rpc::test {
namespace {

TEST(ClientConversions, ErrorTextOfAValueBuiltByHandReplacesIllFormedText) {
    EXPECT_EQ(transaction_error_text(nlohmann::ordered_json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

TEST(ClientConversions, RequestTextsAreBase58InOrder) {
    const ledger::Pubkey first = fresh_key();
    const std::vector<ledger::Pubkey> keys{first, ledger::Pubkey()};
    EXPECT_EQ(base58_texts(std::span(keys)), (std::vector<std::string>{first.to_string(), SYSTEM_PROGRAM}));
    const std::vector<ledger::Signature> signatures{ledger::Signature()};
    EXPECT_EQ(base58_texts(std::span(signatures)), std::vector<std::string>{ZERO_SIGNATURE});
    EXPECT_TRUE(base58_texts(std::span<const ledger::Signature>()).empty());
}

}  // namespace
}  // namespace velmo::rpc::test
