// The transaction and signature queries against the local node: each one's exact params, and transactions and
// statuses read back after a real airdrop and a real transfer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_test_support.hpp"
#include "core/crypto/base58.hpp"

namespace velmo::rpc::test {
namespace {

// Each test runs against the local node. `send_transfer` gives a taken transfer whose parts the
// tests compare with what the queries return.
class ClientTransactionsTest : public LocalNodeTest {
protected:
    // A funded payer's transfer, built by the kit's builder and taken by the node.
    struct Sent {
        // Each field's initializer runs when `send_transfer` makes a `Sent`, so every call gets a
        // new payer and recipient.
        keyring::Keyring payer = fresh_keyring();
        ledger::Pubkey recipient = fresh_key();
        // Milliseconds on the system clock, which the node also uses, so the transfer is valid as
        // soon as it is sent.
        std::int64_t valid_from = runtime::system_clock().now_ms();
        std::uint64_t kelvins = 4321;
        crypto::Bytes message;
        ledger::Signature signature;
    };

    // The airdrop comes first: 1,000,000 covers the 4321 sent plus the 5000 fee. The prefix comes
    // from the node, so the builder signs for the configuration the node checks.
    Sent send_transfer() {
        Sent sent;
        (void)client().request_airdrop(sent.payer.pubkey(), 1'000'000);
        const ledger::ConfigHashPrefix prefix = client().get_config_hash_prefix();
        transaction::TransactionBuilder builder(sent.payer.pubkey(), sent.valid_from, prefix);
        builder.add_transfer_instruction(sent.payer.pubkey(), sent.recipient, sent.kelvins);
        // The unsigned message from `build()` is kept for `get_fee_for_message`. The signed bytes
        // from `sign()` are what gets sent.
        sent.message = builder.build();
        sent.signature = client().send_transaction(builder.sign(sent.payer));
        return sent;
    }
};

// The system program's transfer data: tag 2 as u32, then the amount as u64, both little-endian.
crypto::Bytes transfer_data(std::uint64_t kelvins) {
    // Example: 4321 is 0x10E1, so the data is 2,0,0,0 then 0xE1,0x10 and six zero bytes. The cast
    // keeps only the low byte of each shift.
    crypto::Bytes data{2, 0, 0, 0};
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<crypto::Byte>(kelvins >> (8 * i)));
    return data;
}

TEST_F(ClientTransactionsTest, ATransferIsReadBackAsItWasBuilt) {
    const Sent sent = send_transfer();
    const types::TransactionResponse fetched = client().get_transaction(sent.signature);
    // The test expects no new block between the send and this query, so the transaction's height
    // is the current one.
    EXPECT_EQ(fetched.block_height, client().get_block_height());
    EXPECT_TRUE(fetched.block_time.has_value());
    // The header reads as one required signature, no read-only signed account and one read-only
    // unsigned account. The account keys are payer, recipient and the default-made key, and the
    // one instruction calls account 2 with accounts 0 and 1.
    const types::TransactionData expected{
        {sent.signature},
        {{1, 0, 1},
         {sent.payer.pubkey(), sent.recipient, ledger::Pubkey()},
         {{2, {0, 1}, crypto::base58_encode(transfer_data(sent.kelvins))}}},
        sent.valid_from};
    EXPECT_EQ(fetched.transaction, expected);
    EXPECT_EQ(fetched.meta.fee, 5000u);
    EXPECT_EQ(fetched.meta.err, std::nullopt);

    // A transaction the node does not have is null, which no transaction record reads.
    EXPECT_EQ(failure_of([&] { (void)client().get_transaction(ledger::Signature()); }),
              client_failure("Failed to parse result: invalid type: null, expected struct GetTransactionResponse"));
}

TEST_F(ClientTransactionsTest, AFetchedTransactionWithTextsThatDoNotParseFails) {
    // The reply's only account key is "0OIl", which is no base58. Only the signatures change from
    // row to row.
    auto reply = [](const std::string& signatures) {
        return R"({"context":{"slot":1},"block_height":1,"transaction":{"signatures":[)" + signatures +
               R"(],"message":{"accountKeys":["0OIl"],"header":{"numRequiredSignatures":1,)"
               R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},"instructions":[]},)"
               R"("validFrom":0},"meta":{"fee":0}})";
    };
    struct Case {
        const char* name;
        std::string signatures;
        std::string message;
    };
    // The first row shows that signatures are read before keys: 89 characters decode to too many
    // bytes. In the second row, 64 '1's decode to a signature of the right size, so reading
    // reaches the bad key.
    const Case cases[] = {
        {"long-signature-before-bad-key", Json(std::string(89, '2')).dump(),
         "Invalid transaction signature: string decoded to wrong size for signature"},
        {"bad-key", Json(std::string(64, '1')).dump(), "Invalid account key: Invalid Base58 string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().answer("getTransaction", reply(c.signatures));
        EXPECT_EQ(failure_of([&] { (void)client().get_transaction(ledger::Signature()); }), client_failure(c.message));
    }
}

TEST_F(ClientTransactionsTest, RecentTransactionsAndAnAddresssSignaturesNewestFirst) {
    const Sent sent = send_transfer();
    const std::uint64_t height = client().get_block_height();
    const std::optional<std::int64_t> block_time = client().get_transaction(sent.signature).block_time;
    // With a limit of 1, only the newest transaction comes back. A successful one has no error and
    // version "legacy".
    EXPECT_EQ(client().get_transactions(TransactionListConfig{std::nullopt, 1}),
              (std::vector<types::TransactionInfo>{
                  {sent.signature.to_string(), height, block_time, std::nullopt, "legacy"}}));

    // The knob makes the next airdrop land as a failed transaction. It still gets a signature and
    // is listed as the newest.
    node().add_knob({{"kind", "transactionError"}, {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const ledger::Signature failed = client().request_airdrop(sent.recipient, 1);
    const std::vector<types::TransactionInfo> recent =
        client().get_transactions(TransactionListConfig{std::nullopt, 2});
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].signature, failed.to_string());
    // The error value comes back as compact JSON text, unchanged.
    EXPECT_EQ(recent[0].err, R"({"InstructionError":[0,{"Custom":1}]})");
    EXPECT_EQ(recent[1].signature, sent.signature.to_string());

    // The signatures that touched the recipient, newest first; a failed transaction's error comes as text.
    const std::vector<types::SignatureInfo> touching = client().get_signatures_for_address(sent.recipient);
    // The recipient was touched by the transfer and by the failed airdrop.
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(touching[0].signature, failed.to_string());
    EXPECT_EQ(touching[0].err, R"({"InstructionError":[0,{"Custom":1}]})");
    (void)client().request_airdrop(sent.recipient, 2);
    const ledger::Signature airdrop = client().request_airdrop(sent.recipient, 3);
    // With `failed` as the first field, only older signatures are listed, so the two newer
    // airdrops and `failed` itself are left out.
    const std::vector<types::SignatureInfo> signatures = client().get_signatures_for_address(
        sent.recipient, SignatureListConfig{failed.to_string(), std::nullopt, std::nullopt});
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].signature, sent.signature.to_string());
    EXPECT_EQ(signatures[0].block_height, height);
    EXPECT_EQ(signatures[0].err, std::nullopt);
    const std::vector<types::SignatureInfo> newest =
        client().get_signatures_for_address(sent.recipient, SignatureListConfig{std::nullopt, std::nullopt, 1});
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].signature, airdrop.to_string());

    // The order is kept as scripted: "b" at height 2 stays before "a" at height 1. A blockTime of
    // -1 passes through, and a missing err reads as absent.
    node().answer("getSignaturesForAddress",
                  R"([{"signature":"b","blockHeight":2,"blockTime":-1,"err":"AccountInUse"},)"
                  R"({"signature":"a","blockHeight":1,"blockTime":0}])");
    EXPECT_EQ(client().get_signatures_for_address(fresh_key()),
              (std::vector<types::SignatureInfo>{{"b", 2, -1, "AccountInUse"}, {"a", 1, 0, std::nullopt}}));
}

TEST_F(ClientTransactionsTest, FeeLineageAndBlockhashOfATakenTransaction) {
    const Sent sent = send_transfer();
    // The unsigned message, in base58, costs the one-signature fee.
    EXPECT_EQ(client().get_fee_for_message(crypto::base58_encode(sent.message)), types::FeeResponse{5000});

    const types::GetWorkflowLineageResponse lineage =
        client().get_workflow_lineage({sent.signature.to_string(), std::nullopt, std::nullopt});
    // A plain transfer triggers nothing, so its signature is the lineage's only node, its root and
    // its only leaf.
    ASSERT_EQ(lineage.lineage.workflow_nodes.size(), 1u);
    const types::WorkflowNode& root = lineage.lineage.workflow_nodes[0];
    EXPECT_EQ(root.id, sent.signature.to_string());
    EXPECT_TRUE(root.data.success);
    EXPECT_EQ(root.data.instruction_program_ids, std::vector<std::string>{ledger::Pubkey().to_string()});
    EXPECT_EQ(lineage.leaves, std::vector<std::string>{sent.signature.to_string()});
    EXPECT_EQ(lineage.truncation_reason, types::TruncationReason::None);

    // The blockhash of the block that took the transaction is recent.
    const std::uint64_t height = client().get_block_height();
    // A raw call, because the test needs the blockhash of the block at the current height. Given
    // no later block, that is the block holding the transfer.
    const Json block = client().call("getBlock", Json::array({{{"version", 0}, {"blockHeight", height}}}));
    const ledger::Hash blockhash = ledger::Hash::from_str(block["blockhash"].get<std::string>());
    EXPECT_EQ(client().is_blockhash_valid(blockhash), (types::IsBlockhashValidResponse{height, true}));
    // A default-made hash is not a blockhash the node knows, so it is reported as not valid, at
    // the same height.
    EXPECT_EQ(client().is_blockhash_valid(ledger::Hash()), (types::IsBlockhashValidResponse{height, false}));
}

TEST_F(ClientTransactionsTest, TriggeredTransactionsKeepTheNodesOrder) {
    // A fresh key has no triggered transactions, so the list is empty rather than a failure.
    EXPECT_EQ(client().get_triggered_transactions(fresh_key(), std::nullopt),
              std::vector<types::TriggeredTransaction>{});
    // The client keeps the node's order, block 9 before block 3, and does not sort.
    node().answer("getTriggeredTransactions", R"({"transactions":[{"signature":"b","blockNumber":9},)"
                                            R"({"signature":"a","blockNumber":3}]})");
    EXPECT_EQ(client().get_triggered_transactions(fresh_key(), 2),
              (std::vector<types::TriggeredTransaction>{{"b", 9}, {"a", 3}}));
}

TEST_F(ClientTransactionsTest, SignatureStatusesOfTakenAndUnknownTransactions) {
    const keyring::Keyring payer = fresh_keyring();
    const ledger::Signature airdrop = client().request_airdrop(payer.pubkey(), 1'000'000);
    const ledger::Signature transfer = client().send_transaction(signed_transfer(client(), payer, fresh_key(), 10));
    // Read after both are taken. Each status carries this slot, the reply's context slot, not the
    // slot of its own block.
    const std::uint64_t slot = client().get_block_height();

    const types::SignatureStatuses statuses = client().get_signature_statuses({airdrop, transfer});
    EXPECT_EQ(statuses, (types::SignatureStatuses{types::SignatureStatus{slot, true, std::nullopt},
                                                  types::SignatureStatus{slot, true, std::nullopt}}));
    EXPECT_EQ(node().last_params("getSignatureStatuses"),
              R"([{"version":0,"signatures":[")" + airdrop.to_string() + R"(",")" + transfer.to_string() + R"("]}])");

    // The node leaves out what it does not know; the client does not match the list against the request.
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature()}), types::SignatureStatuses{});
    // An empty request is still sent, with an empty signature list, and gives an empty answer.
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
    // InstructionError [0, {"Custom": 1}] is rendered as readable text, with the custom code in
    // hex.
    EXPECT_EQ(statuses[0]->err, "Error processing Instruction 0: custom program error: 0x1");
}

TEST_F(ClientTransactionsTest, SignatureStatusesTakeTheContextSlotAndRefuseANullEntry) {
    // Context slot 900 replaces each entry's own slot, 850 and 870. "AccountInUse" becomes
    // "Account in use".
    node().answer("getSignatureStatuses", R"({"context":{"slot":900},"value":[
        {"slot":850,"err":null,"executed":true},{"slot":870,"err":"AccountInUse","executed":false}]})");
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature(), ledger::Signature()}),
              (types::SignatureStatuses{types::SignatureStatus{900, true, std::nullopt},
                                        types::SignatureStatus{900, false, "Account in use"}}));

    // The node's omitting an unknown signature gives an empty list. A null entry in the list fails
    // to parse instead.
    node().answer("getSignatureStatuses", R"({"context":{"slot":1},"value":[null]})");
    EXPECT_EQ(failure_of([&] { (void)client().get_signature_statuses({ledger::Signature()}); }),
              client_failure("Failed to parse result: invalid type: null, expected struct "
                             "GetIndividualSignatureStatus"));
}

}  // namespace
}  // namespace velmo::rpc::test
