// The plain operations against the local node: each one's exact params, and its value against what the node
// holds (README of tools/localnode: its configuration hash prefix, its rent rule).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

// The local node's configuration hash prefix, 0x4C4F43414C4E4F44.
constexpr ledger::ConfigHashPrefix NODE_CONFIG_HASH_PREFIX = 5498687617774800708u;

class ClientPlainTest : public LocalNodeTest {};

TEST_F(ClientPlainTest, ConfigHashPrefixIsTheNodesNumberUnchanged) {
    EXPECT_EQ(client().get_config_hash_prefix(), NODE_CONFIG_HASH_PREFIX);
    EXPECT_EQ(node().last_params("getRecentValidatorConfigHash"), R"([{"version":0}])");
    // The largest prefix passes unchanged too.
    node().add_knob({{"kind", "result"}, {"result", {{"configHashPrefix", 18446744073709551615u}}}});
    EXPECT_EQ(client().get_config_hash_prefix(), 18446744073709551615u);
}

TEST_F(ClientPlainTest, RentMinimumFollowsTheNodesRule) {
    struct Case {
        const char* name;
        std::uint64_t data_length;
        std::uint64_t minimum;  // (128 + n) * 3480 * 2
    };
    const Case cases[] = {
        {"empty", 0, 890'880}, {"hundred-bytes", 100, 1'586'880}, {"mebibyte", 1 << 20, 7'298'979'840}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client().get_minimum_balance_for_rent_exemption(c.data_length), c.minimum);
        EXPECT_EQ(node().last_params("getMinimumBalanceForRentExemption"),
                  R"([{"version":0,"data_length":)" + std::to_string(c.data_length) + "}]");
    }
}

TEST_F(ClientPlainTest, HeightsCountsAndEpochFollowTheLedger) {
    const std::uint64_t height = client().get_block_height();
    const std::uint64_t count = client().get_transaction_count();
    (void)client().request_airdrop(fresh_key(), 1);
    EXPECT_EQ(client().get_block_height(), height + 1);
    EXPECT_EQ(client().get_block_height_with_config(height + 1), height + 1);
    EXPECT_EQ(client().get_transaction_count(), count + 1);

    const types::EpochInfo epoch = client().get_epoch_info();
    EXPECT_EQ(epoch.absolute_slot, height + 1);
    EXPECT_EQ(epoch.block_height, height + 1);
    EXPECT_EQ(epoch.transaction_count, count + 1);
    EXPECT_EQ(epoch.epoch * epoch.slots_in_epoch + epoch.slot_index, epoch.absolute_slot);

    std::vector<std::uint64_t> heights;
    for (std::uint64_t h = 0; h <= height + 1; ++h) heights.push_back(h);
    EXPECT_EQ(client().get_blocks(0, std::nullopt), heights);
    EXPECT_EQ(client().get_blocks(height, height), std::vector<std::uint64_t>{height});

    // A minimum slot the node has not reached: the node's error, unchanged.
    const Failure ahead = failure_of([&] { (void)client().get_block_height_with_config(height + 100); });
    EXPECT_EQ(ahead.code, -32016);
    EXPECT_EQ(ahead.text, "RPC error: Minimum context slot has not been reached (data: {\"contextSlot\":" +
                              std::to_string(height + 1) + "})");
}

TEST_F(ClientPlainTest, ValuesComeOutOfTheirRecords) {
    node().answer("getBalance", R"({"context":{"slot":77},"value":42})");
    EXPECT_EQ(client().get_balance(fresh_key()), 42u);
    node().answer("getEpochInfo", R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5})");
    EXPECT_EQ(client().get_epoch_info(), (types::EpochInfo{3, 4, 5, 1, 2, std::nullopt}));
    node().answer("getFeeForMessage", R"({"context":{"slot":1},"value":null})");
    EXPECT_EQ(client().get_fee_for_message("m"), types::FeeResponse{});
    node().answer("getConnectedFullNodes", R"([["b",5],["a",18446744073709551615]])");
    EXPECT_EQ(client().get_connected_full_nodes(),
              (std::vector<types::ConnectedNode>{{"b", 5}, {"a", 18446744073709551615u}}));
    node().answer("getRexMissedDuties", R"({"missedDutiesAtProposalRounds":[5,3,5]})");
    EXPECT_EQ(client().get_rex_missed_duties(fresh_key(), "n"), (std::vector<std::uint64_t>{5, 3, 5}));
    node().answer("getConnectedValidators", "[4294967295,0]");
    EXPECT_EQ(client().get_connected_validators(), (std::vector<std::uint32_t>{4294967295u, 0}));
}

TEST_F(ClientPlainTest, AResultOfTheWrongShapeFailsInTheCall) {
    struct Case {
        const char* name;
        const char* method;
        const char* result;
        std::function<void()> run;
        std::string message;
    };
    const Case cases[] = {
        {"health-number", "getHealth", "5", [&] { (void)client().get_health(); },
         "invalid type: integer `5`, expected a string"},
        {"validator-above-32-bits", "getConnectedValidators", "[1,4294967296]",
         [&] { (void)client().get_connected_validators(); }, "invalid value: integer `4294967296`, expected u32"},
        {"block-height-negative", "getBlockHeight", "-1", [&] { (void)client().get_block_height(); },
         "invalid value: integer `-1`, expected u64"},
        {"config-hash-prefix-null", "getRecentValidatorConfigHash", "null",
         [&] { (void)client().get_config_hash_prefix(); },
         "invalid type: null, expected struct GetRecentValidatorConfigHashResponse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().answer(c.method, c.result);
        EXPECT_EQ(failure_of(c.run), client_failure("Failed to parse result: " + c.message));
    }
}

TEST_F(ClientPlainTest, NodeAndValidatorRecordsAsTheNodeDescribesItself) {
    EXPECT_EQ(client().get_health(), "ok");
    EXPECT_EQ(client().get_validator_health(), types::ValidatorHealth{"ok"});
    EXPECT_EQ(client().get_connected_full_nodes(), std::vector<types::ConnectedNode>{});
    EXPECT_EQ(client().get_connected_validators(), std::vector<std::uint32_t>{});
    EXPECT_EQ(client().get_rex_requests(fresh_key(), std::nullopt), std::vector<types::RexInfoAndDuties>{});

    // The node's one validator, listed at its own address by both methods.
    const std::string address = "/ip4/127.0.0.1/tcp/" + node_url().substr(node_url().rfind(':') + 1) + "/http";
    const std::vector<types::ClusterNodeInfo> nodes = client().get_cluster_nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].address, address);
    EXPECT_EQ(nodes[0].hostname, "localhost");
    EXPECT_EQ(nodes[0].last_committed_round, client().get_block_height());
    const std::vector<types::ValidatorAccountInfo> validators = client().get_validator_accounts(false);
    ASSERT_EQ(validators.size(), 1u);
    EXPECT_EQ(validators[0].address, address);
    EXPECT_EQ(validators[0].subdag_sync_address, address);
    EXPECT_EQ(ledger::Pubkey::from_str(validators[0].pubkey).to_string(), validators[0].pubkey);
}

TEST_F(ClientPlainTest, ListsOfTheNodesRecordsKeepTheirOrder) {
    node().answer("getSubscription", R"({
        "context": {"slot": 1},
        "subscription": {"kind": "OneShot", "topic": "t", "subscriber": "s", "event_account": null,
            "timestamp_range": [3, 9], "instructions": [
                {"program_id": "p2", "accounts": [{"pubkey": "b", "is_signer": true, "is_writable": false},
                                                  {"pubkey": "a", "is_signer": false, "is_writable": true}],
                 "data": [1, 2]},
                {"program_id": "p1", "accounts": [], "data": []}]}})");
    const types::Subscription expected{types::SubscriptionKind::OneShot,
                                       "t",
                                       {{"p2", {{"b", true, false}, {"a", false, true}}, {1, 2}}, {"p1", {}, {}}},
                                       "s",
                                       std::nullopt,
                                       std::pair<std::uint64_t, std::uint64_t>{3, 9}};
    EXPECT_EQ(client().get_subscription(fresh_key(), "n"), expected);

    auto rex = [](const char* creator) {
        return R"({"creator":")" + std::string(creator) +
               R"(","nonce":"1","isActive":true,"description":"d","updateFrequency":"f",)"
               R"("startingTimestamp":"s","createdAt":"a","validatorsPerDuty":2,"rexRequestDelayMs":9,)"
               R"("duties":[{"targetTimestamp":"t2","assignedValidators":["v2","v1"]},)"
               R"({"targetTimestamp":"t1","assignedValidators":[]}]})";
    };
    node().answer("getRexRequests", R"({"rex_requests":[)" + rex("c2") + "," + rex("c1") + "]}");
    const std::vector<types::RexInfoAndDuties> requests = client().get_rex_requests(fresh_key(), "1");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (types::RexInfoAndDuties{"c2", "1", true, "d", "f", "s", "a", 2, 9,
                                                    {{"t2", {"v2", "v1"}}, {"t1", {}}}}));
    EXPECT_EQ(requests[1].creator, "c1");

    node().answer("getClusterNodes", R"({"nodes":[
        {"stake":2,"address":"x2","hostname":"h","authorityPubkey":"a","protocolPubkey":"p","networkPubkey":"n"},
        {"stake":1,"address":"x1","hostname":"h","authorityPubkey":"a","protocolPubkey":"p","networkPubkey":"n",
         "lastCommittedRound":7}]})");
    EXPECT_EQ(client().get_cluster_nodes(),
              (std::vector<types::ClusterNodeInfo>{{2, "x2", "h", "a", "p", "n", std::nullopt},
                                                   {1, "x1", "h", "a", "p", "n", 7}}));
}

}  // namespace
}  // namespace velmo::rpc::test
