// The transaction and signature queries against the local node: each one's exact params, and transactions and
// statuses read back after a real airdrop and a real transfer.
#include <gtest/gtest.h>

#include <string>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

class ClientTransactionsTest : public LocalNodeTest {};

TEST_F(ClientTransactionsTest, SignatureStatusesOfTakenAndUnknownTransactions) {
    const keyring::Keyring payer = fresh_keyring();
    const ledger::Signature airdrop = client().request_airdrop(payer.pubkey(), 1'000'000);
    const ledger::Signature transfer = client().send_transaction(signed_transfer(client(), payer, fresh_key(), 10));
    const std::uint64_t slot = client().get_block_height();

    const types::SignatureStatuses statuses = client().get_signature_statuses({airdrop, transfer});
    EXPECT_EQ(statuses, (types::SignatureStatuses{types::SignatureStatus{slot, true, std::nullopt},
                                                  types::SignatureStatus{slot, true, std::nullopt}}));
    EXPECT_EQ(node().last_params("getSignatureStatuses"),
              R"([{"version":0,"signatures":[")" + airdrop.to_string() + R"(",")" + transfer.to_string() + R"("]}])");

    // The node leaves out what it does not know; the client does not match the list against the request.
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature()}), types::SignatureStatuses{});
    EXPECT_EQ(client().get_signature_statuses({}), types::SignatureStatuses{});
    EXPECT_EQ(node().last_params("getSignatureStatuses"), R"([{"version":0,"signatures":[]}])");
}

TEST_F(ClientTransactionsTest, SignatureStatusOfAFailedTransactionCarriesTheChainsErrorText) {
    node().add_knob({{"kind", "transactionError"},
                     {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const ledger::Signature failed = client().request_airdrop(fresh_key(), 5);
    const types::SignatureStatuses statuses = client().get_signature_statuses({failed});
    ASSERT_EQ(statuses.size(), 1u);
    ASSERT_TRUE(statuses[0].has_value());
    EXPECT_TRUE(statuses[0]->executed);
    EXPECT_EQ(statuses[0]->err, "Error processing Instruction 0: custom program error: 0x1");
}

TEST_F(ClientTransactionsTest, SignatureStatusesTakeTheContextSlotAndRefuseANullEntry) {
    node().add_knob({{"kind", "result"},
                     {"result", Json::parse(R"({"context":{"slot":900},"value":[
                         {"slot":850,"err":null,"executed":true},{"slot":870,"err":"AccountInUse","executed":false}]})")}});
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature(), ledger::Signature()}),
              (types::SignatureStatuses{types::SignatureStatus{900, true, std::nullopt},
                                        types::SignatureStatus{900, false, "Account in use"}}));

    node().add_knob({{"kind", "result"}, {"result", Json::parse(R"({"context":{"slot":1},"value":[null]})")}});
    EXPECT_EQ(failure_of([&] { (void)client().get_signature_statuses({ledger::Signature()}); }),
              client_failure("Failed to parse result: invalid type: null, expected struct GetIndividualSignatureStatus"));
}

}  // namespace
}  // namespace velmo::rpc::test
