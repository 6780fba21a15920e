// The decoding pieces every result shares: the entry points and what they accept, the optional readers, the
// enumeration readers and their wording, the key matchers, and replies shaped to make reading slow or deep.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/rpc/result_types.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using Json = nlohmann::ordered_json;
using testing::expect_errors;
using testing::read_error;

// Every entry point of a record result refuses a value that is neither an object nor an array, naming the record.
template <class Result>
void expect_refuses_scalars(std::string_view name) {
    SCOPED_TRACE(name);
    const std::string expected = std::string("struct ") + std::string(name);
    EXPECT_EQ(read_error<Result>("null"), "invalid type: null, expected " + expected);
    EXPECT_EQ(read_error<Result>("true"), "invalid type: boolean `true`, expected " + expected);
    EXPECT_EQ(read_error<Result>("-7"), "invalid type: integer `-7`, expected " + expected);
    EXPECT_EQ(read_error<Result>("1.5"), "invalid type: floating point `1.5`, expected " + expected);
    EXPECT_EQ(read_error<Result>(R"("a\"b")"), "invalid type: string \"a\\\"b\", expected " + expected);
}

// Checks every record of the list; the list results (a sequence only) are checked below.
template <class... Results>
void expect_records_refuse_scalars(std::tuple<Results...>*) {
    const auto check = []<class Result>(Result*) {
        if constexpr (json::Record<Result>) expect_refuses_scalars<Result>(Result::kName);
    };
    (check(static_cast<Results*>(nullptr)), ...);
}

// Every result the client decodes, walked from the one list, so that a new method's result is checked where it is
// added.
TEST(DecodeEntryPointsTest, RecordResultsAcceptOnlyObjectsAndArrays) {
    expect_records_refuse_scalars(static_cast<ResultTypes*>(nullptr));
}

TEST(DecodeEntryPointsTest, PositionalAndKeyedFormsGiveOneRecord) {
    using wire::get_balance::GetBalanceResponse;
    using wire::get_transactions::TransactionInfo;
    EXPECT_EQ(testing::read<GetBalanceResponse>(R"([0, [5, null], 42])"),
              testing::read<GetBalanceResponse>(R"({"value": 42, "context": {"slot": 5}, "version": 0})"));
    EXPECT_EQ(testing::read<TransactionInfo>(
                  R"({"version": "0", "memo": "m", "err": null, "blockTime": 1, "blockHeight": 2, "slot": 3,)"
                  R"( "signature": "S"})"),
              testing::read<TransactionInfo>(R"({"signature": "S", "slot": 3, "blockHeight": 2, "blockTime": 1,)"
                                             R"( "memo": "m", "version": "0"})"));
    // A key the reply repeats reaches the record once, with its later value.
    EXPECT_EQ(testing::read<types::ClusterNodeInfo>(
                  R"({"stake": 1, "address": "a", "hostname": "h", "authorityPubkey": "k", "protocolPubkey": "k",)"
                  R"( "networkPubkey": "k", "stake": 2})")
                  .stake,
              2u);
}

TEST(DecodeEntryPointsTest, ListResultAcceptsOnlyArrays) {
    using wire::get_connected_full_nodes::GetConnectedFullNodesResponse;
    expect_errors<GetConnectedFullNodesResponse>({
        {"empty-object", "{}", "invalid type: map, expected a sequence"},
        {"object", R"({"k": 5})", "invalid type: map, expected a sequence"},
        {"null", "null", "invalid type: null, expected a sequence"},
        {"text", R"("k")", "invalid type: string \"k\", expected a sequence"},
    });
    EXPECT_TRUE(testing::read<GetConnectedFullNodesResponse>("[]").empty());
}

// The five records that may stand where null is allowed read null as absent and refuse other scalars by name.
template <class Record>
void expect_optional_reader(std::string_view name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(json::from_json_value<std::optional<Record>>(testing::tree("null")), std::nullopt);
    const std::string expected = "invalid type: integer `5`, expected struct " + std::string(name);
    EXPECT_EQ(read_error<std::optional<Record>>("5"), expected);
    EXPECT_EQ(read_error<std::optional<Record>>("[]").substr(0, 17), "invalid length 0,");
}

TEST(DecodeEntryPointsTest, OptionalRecordsReadNullAsAbsent) {
    expect_optional_reader<wire::AccountInfoResponseValue>("AccountInfoResponseValue");
    expect_optional_reader<types::TriggerInfo>("TriggerInfo");
    expect_optional_reader<types::TimestampRange>("TimestampRange");
    expect_optional_reader<wire::get_stake_account::StakeAccountInfo>("StakeAccountInfo");
    expect_optional_reader<wire::get_accounts_by_owner::PaginationInfo>("PaginationInfo");
    EXPECT_EQ(json::from_json_value<std::optional<types::TimestampRange>>(testing::tree(R"({"start": 1, "end": 2})")),
              (types::TimestampRange{1, 2}));
}

TEST(DecodeEntryPointsTest, EnumerationsByTextOrSingleKeyObject) {
    EXPECT_EQ(testing::read<wire::SubscriptionKind>(R"("Persistent")"), wire::SubscriptionKind::Persistent);
    EXPECT_EQ(testing::read<types::SubscriptionKind>(R"({"OneShot": null})"), types::SubscriptionKind::OneShot);
    EXPECT_EQ(testing::read<types::TruncationReason>(R"("none")"), types::TruncationReason::None);
    EXPECT_EQ(testing::read<types::StakeState>(R"({"deactivating": null})"),
              types::StakeState::deactivating);

    expect_errors<wire::SubscriptionKind>({
        {"lower-case", R"("persistent")", "unknown variant `persistent`, expected `Persistent` or `OneShot`"},
        {"unit-with-value", R"({"OneShot": 1})", "invalid type: integer `1`, expected unit"},
        {"empty-object", "{}", "invalid value: map, expected map with a single key"},
        {"two-keys", R"({"OneShot": null, "Persistent": null})", "invalid value: map, expected map with a single key"},
        {"unknown-key-value-unlooked-at", R"({"Other": [1]})",
         "unknown variant `Other`, expected `Persistent` or `OneShot`"},
        {"number", "0", "invalid type: integer `0`, expected string or map"},
        {"array", R"(["OneShot"])", "invalid type: sequence, expected string or map"},
        {"null", "null", "invalid type: null, expected string or map"},
    });
    expect_errors<types::StakeState>({
        {"number", "3", "invalid type: integer `3`, expected string or map"},
        {"capitalised", R"("Active")",
         "unknown variant `Active`, expected one of `inactive`, `activating`, `active`, `deactivating`, "
         "`unbonding`"},
    });
    expect_errors<types::TruncationReason>({
        {"capitalised", R"("MaxNodes")", "unknown variant `MaxNodes`, expected one of `maxDepth`, `maxNodes`, `none`"},
    });
    EXPECT_EQ(json::variant_from_name<types::TruncationReason>("maxDepth"), types::TruncationReason::MaxDepth);
    try {
        (void)json::variant_from_name<types::SubscriptionKind>("");
        ADD_FAILURE() << "empty name accepted";
    } catch (const json::ReadError& error) {
        EXPECT_EQ(error.text(), "unknown variant ``, expected `Persistent` or `OneShot`");
    }
}

// The keys of a record with their positions, and near misses that select nothing.
template <class Record>
void expect_key_matcher(std::initializer_list<std::string_view> keys, std::initializer_list<std::string_view> misses) {
    std::size_t position = 0;
    for (const std::string_view key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json::field_from_key<Record>(key), std::optional<std::size_t>(position++));
    }
    EXPECT_EQ(position, json::field_count_v<Record>);
    for (const std::string_view miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(json::field_from_key<Record>(miss), std::nullopt);
    }
}

TEST(DecodeEntryPointsTest, KeyMatchersOfTheSixLargeRecords) {
    expect_key_matcher<types::RexInfoAndDuties>(
        {"creator", "nonce", "isActive", "description", "updateFrequency", "startingTimestamp", "createdAt",
         "validatorsPerDuty", "rexRequestDelayMs", "duties"},
        {"is_active", "IsActive", "duty", "dutiesx", ""});
    expect_key_matcher<types::WorkflowNode>(
        {"id", "depth", "data", "subscriptions", "triggeredBy", "workflowChildren", "hasMoreChildren"},
        {"ID", "triggered_by", "id "});
    expect_key_matcher<wire::get_transactions::TransactionInfo>(
        {"signature", "slot", "blockHeight", "blockTime", "err", "memo", "version"},
        {"block_height", "Signature", "error"});
    expect_key_matcher<types::ClusterNodeInfo>(
        {"stake", "address", "hostname", "authorityPubkey", "protocolPubkey", "networkPubkey", "lastCommittedRound"},
        {"authority_pubkey", "region", "Stake"});
    expect_key_matcher<wire::get_validator_accounts::ValidatorAccountInfo>(
        {"commission", "pubkey", "signing_key", "withdrawal_key", "stake", "address", "subdag_sync_address",
         "hostname", "authority_key", "protocol_key", "network_key", "registration_time", "last_update",
         "unbonding_periods", "lockup_period", "commission_rate", "new_commission_rate", "earliest_shutdown"},
        {"signingKey", "commissionRate", "earliest_shutdowns"});
    expect_key_matcher<wire::get_stake_account::StakeAccountInfo>(
        {"state", "kelvins", "delegated_balance", "undelegated_balance", "activation_requested",
         "deactivation_requested", "validator", "admin_authority", "withdraw_authority", "reward_receiver"},
        {"State", "delegatedBalance", "kelvin"});
    static_assert(json::field_from_key<types::WorkflowNode>("hasMoreChildren") == 6);
}

// An object with many undeclared keys is walked once: each key is compared with the record's few keys and its
// value skipped unread, so the cost stays linear in the reply.
TEST(DecodeEntryPointsTest, ManyUndeclaredKeysAreSkipped) {
    constexpr std::size_t UNDECLARED = 100000;
    Json reply = Json::object();
    auto& members = reply.get_ref<Json::object_t&>();
    members.reserve(UNDECLARED + 2);
    for (std::size_t i = 0; i < UNDECLARED; ++i) {
        std::string key = "k";
        key += std::to_string(i);
        members.emplace_back(std::move(key), Json::array({i, "deep", Json::object()}));
    }
    members.emplace_back("context", Json::array({7, nullptr}));
    members.emplace_back("value", 9);
    const auto read = json::from_json_value<wire::get_balance::GetBalanceResponse>(std::move(reply));
    EXPECT_EQ(read.context.slot, 7u);
    EXPECT_EQ(read.value, 9u);
}

// Undeclared values are never looked at, however deep a caller-built tree nests them.
TEST(DecodeEntryPointsTest, DeepUndeclaredValueIsNotWalked) {
    constexpr std::size_t DEPTH = 100000;
    Json deep = Json::array();
    for (std::size_t i = 0; i < DEPTH; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    Json reply = Json::object();
    // Room for both members first: growing the object would copy the deep value, member by member and recursively,
    // since its elements' keys are const and cannot be moved.
    reply.get_ref<Json::object_t&>().reserve(2);
    reply["deep"] = std::move(deep);
    reply["configHashPrefix"] = 3;
    EXPECT_EQ(json::from_json_value<wire::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse>(
                  std::move(reply))
                  .config_hash_prefix,
              3u);
}

// Values that JSON text cannot carry, in a tree built by a caller, read as the kinds they stand for.
TEST(DecodeEntryPointsTest, CallerBuiltValues) {
    Json reply = Json::object();
    reply["configHashPrefix"] = Json::binary({1, 2});
    try {
        (void)json::from_json_value<wire::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse>(
            std::move(reply));
        ADD_FAILURE() << "binary value accepted";
    } catch (const json::ReadError& error) {
        EXPECT_EQ(error.text(), "invalid type: null, expected u64");
    }
}

}  // namespace
}  // namespace velmo::rpc
