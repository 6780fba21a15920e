// The epoch, validator, stake and cluster results: number-keyed maps, two integer widths side by side, the
// stake-state names, the defaulted version of the cluster, and the bare list of connected nodes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/rpc/http_rpc_client.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_cluster_nodes::GetClusterNodesResponse;
using wire::get_connected_full_nodes::GetConnectedFullNodesResponse;
using wire::get_epoch_info::EpochInfoResponse;
using wire::get_stake_account::GetStakeAccountResponse;
using wire::get_stake_account::StakeAccountInfo;
using types::StakeState;
using wire::get_validator_accounts::GetValidatorAccountsResponse;
using wire::get_validator_accounts::ValidatorAccountInfo;
using testing::expect_errors;
using testing::expect_round_trips;

// A validator with every member, "unbonding_periods" out of number order.
constexpr std::string_view VALIDATOR =
    R"({"commission": 65536, "pubkey": "Val1", "signing_key": "Sign1", "withdrawal_key": "Wd1", "stake": 1000,)"
    R"( "address": "/ip4/10.0.0.1/tcp/9000", "subdag_sync_address": "/ip4/10.0.0.1/tcp/9001", "hostname": "v1",)"
    R"( "authority_key": "Auth1", "protocol_key": "Proto1", "network_key": "Net1", "registration_time": -5,)"
    R"( "last_update": 1700000000, "unbonding_periods": {"10": 5, "3": 7}, "lockup_period": 86400,)"
    R"( "commission_rate": 65535, "new_commission_rate": null, "region": "ignored"})";
// The expected output of VALIDATOR. It is compact, the unknown "region" is dropped, and the absent
// "earliest_shutdown" is written as null. The periods come out in number order, 3 before 10, where
// a text sort would put "10" first. "commission" keeps 65536, while "commission_rate" stops at
// 65535, because the two members are read at different integer widths.
constexpr std::string_view VALIDATOR_WRITTEN =
    R"({"commission":65536,"pubkey":"Val1","signing_key":"Sign1","withdrawal_key":"Wd1","stake":1000,)"
    R"("address":"/ip4/10.0.0.1/tcp/9000","subdag_sync_address":"/ip4/10.0.0.1/tcp/9001","hostname":"v1",)"
    R"("authority_key":"Auth1","protocol_key":"Proto1","network_key":"Net1","registration_time":-5,)"
    R"("last_update":1700000000,"unbonding_periods":{"3":7,"10":5},"lockup_period":86400,"commission_rate":65535,)"
    R"("new_commission_rate":null,"earliest_shutdown":null})";

// Builds a one-validator response whose base already holds every required member, then appends
// `member` as the last pair, so `member` must be a complete `"key": value` pair. The appended key
// repeats one already in the base, and the tests rely on the later occurrence being the one read.
// For example, "registration_time": -5 reads back as -5, not the base's 1.
std::string with_validator_member(std::string_view member) {
    // The base ends in ", " so that the appended pair closes the member list before "}]}" closes
    // the object, the array and the response.
    std::string validator = R"({"context": {"slot": 1}, "value": [{"commission": 1, "pubkey": "p", "signing_key": )"
                            R"("s", "withdrawal_key": "w", "stake": 1, "address": "a", "subdag_sync_address": "d",)"
                            R"( "hostname": "h", "authority_key": "k", "protocol_key": "k", "network_key": "k",)"
                            R"( "registration_time": 1, "last_update": 1, "unbonding_periods": {},)"
                            R"( "lockup_period": 1, "commission_rate": 1, )";
    validator += member;
    validator += "}]}";
    return validator;
}

// Each table entry pairs an input with the exact compact text the writer must produce after
// reading it.
TEST(WireValidatorsTest, ResultsRoundTrip) {
    // Epoch info is read from an object or from a six-element array. Only the object form may
    // leave out transactionCount, which is then written as null; the array form must spell out the
    // sixth element, even as null.
    expect_round_trips<EpochInfoResponse>({
        {"keyed-without-count",
         R"({"absoluteSlot": 1, "blockHeight": 2, "epoch": 3, "slotIndex": 4, "slotsInEpoch": 5})",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":null})"},
        {"positional-with-null-count", "[1, 2, 3, 4, 5, null]",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":null})"},
        {"count", R"({"absoluteSlot": 1, "blockHeight": 2, "epoch": 3, "slotIndex": 4, "slotsInEpoch": 5,)"
                  R"( "transactionCount": 6})",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":6})"},
    });

    // The input's context has no api_version, "epoch" is null and "version" is an unknown member.
    // The writer adds api_version and timestamp as null and drops "version".
    std::string validators = R"({"context": {"slot": 7}, "value": [)";
    validators += VALIDATOR;
    validators += R"(], "epoch": null, "version": "skipped"})";
    std::string validators_written = R"({"context":{"slot":7,"api_version":null},"value":[)";
    validators_written += VALIDATOR_WRITTEN;
    validators_written += R"(],"epoch":null,"timestamp":null})";
    // A single EXPECT_EQ suffices here because this type has only one case, built by concatenation
    // rather than as a table literal.
    EXPECT_EQ(testing::round_trip<GetValidatorAccountsResponse>(validators), validators_written);

    // The tagged state {"active": null} is written back as the text "active", and the absent
    // deactivation_requested and reward_receiver become null. In the positional case the context
    // is [slot, api_version] and the info is ten elements in declaration order: "unbonding",
    // kelvins 1, delegated 2, undelegated 3, activation null, deactivation 4, validator null, then
    // the admin "A", withdraw "W" and reward "R" authorities.
    expect_round_trips<GetStakeAccountResponse>({
        {"stake-account",
         R"({"context": {"slot": 2}, "value": {"state": {"active": null}, "kelvins": 10, "delegated_balance": 6,)"
         R"( "undelegated_balance": 4, "activation_requested": 1, "validator": "Val1", "admin_authority": "Adm",)"
         R"( "withdraw_authority": "Wd"}})",
         R"({"context":{"slot":2,"api_version":null},"value":{"state":"active","kelvins":10,"delegated_balance":6,)"
         R"("undelegated_balance":4,"activation_requested":1,"deactivation_requested":null,"validator":"Val1",)"
         R"("admin_authority":"Adm","withdraw_authority":"Wd","reward_receiver":null}})"},
        {"no-stake-account", R"({"context": {"slot": 2}, "value": null})",
         R"({"context":{"slot":2,"api_version":null},"value":null})"},
        {"positional", R"([[2, null], ["unbonding", 1, 2, 3, null, 4, null, "A", "W", "R"]])",
         R"({"context":{"slot":2,"api_version":null},"value":{"state":"unbonding","kelvins":1,)"
         R"("delegated_balance":2,"undelegated_balance":3,"activation_requested":null,"deactivation_requested":4,)"
         R"("validator":null,"admin_authority":"A","withdraw_authority":"W","reward_receiver":"R"}})"},
    });

    // An absent "version" is written as 0, not null. A list may mix an object node with a
    // seven-element array node. lastCommittedRound holds the u32 maximum 4294967295, and the
    // unknown "region" is dropped.
    expect_round_trips<GetClusterNodesResponse>({
        {"nodes",
         R"({"nodes": [{"stake": 5, "address": "a", "hostname": "h", "authorityPubkey": "ap", "protocolPubkey": "pp",)"
         R"( "networkPubkey": "np", "lastCommittedRound": 4294967295, "region": "x"}, [6, "b", "i", "k", "l", "m",)"
         R"( null]]})",
         R"({"version":0,"nodes":[{"stake":5,"address":"a","hostname":"h","authorityPubkey":"ap",)"
         R"("protocolPubkey":"pp","networkPubkey":"np","lastCommittedRound":4294967295},{"stake":6,"address":"b",)"
         R"("hostname":"i","authorityPubkey":"k","protocolPubkey":"l","networkPubkey":"m","lastCommittedRound":null}]})"},
        {"no-nodes", R"({"nodes": []})", R"({"version":0,"nodes":[]})"},
    });

    // The result is a bare array of [name, count] pairs with no context, and the count goes up to
    // the u64 maximum.
    expect_round_trips<GetConnectedFullNodesResponse>({
        {"pairs", R"([["Node1", 5], ["Node2", 18446744073709551615]])",
         R"([["Node1",5],["Node2",18446744073709551615]])"},
        {"none", "[]", "[]"},
    });
}

// The enumerators must be declared in the same order as `names`, because index i is cast straight
// to StakeState. Each name is accepted both as bare text and as a single-key map whose value is
// null.
TEST(WireValidatorsTest, StakeStatesByTextOrTaggedForm) {
    const char* const names[] = {"inactive", "activating", "active", "deactivating", "unbonding"};
    // 5 is the length of `names`.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        std::string text = "\"";
        text += names[i];
        text += '"';
        // The bare form: the name in quotes, e.g. "active".
        EXPECT_EQ(testing::read<StakeState>(text), static_cast<StakeState>(i));
        // The tagged form wraps that quoted name as a key with a null value, e.g. {"active":
        // null}.
        std::string tagged = "{";
        tagged += text;
        tagged += ": null}";
        EXPECT_EQ(testing::read<StakeState>(tagged), static_cast<StakeState>(i));
    }
}

// Map keys are JSON strings, but their contents must be a decimal u64. They are read into a
// std::map, so the map orders them by number.
TEST(WireValidatorsTest, UnbondingPeriodsHaveNumberKeys) {
    const auto validator = [](std::string_view periods) {
        return with_validator_member(std::string(R"("unbonding_periods": )") + std::string(periods));
    };
    // The keys "10", "3" and "0" come out as 0, 3, 10.
    const auto periods = testing::read<GetValidatorAccountsResponse>(validator(R"({"10": 5, "3": 7, "0": 0})"));
    EXPECT_EQ(periods.value[0].unbonding_periods, (std::map<std::uint64_t, std::uint64_t>{{0, 0}, {3, 7}, {10, 5}}));
    // The u64 maximum survives exactly as a key, so the key text is not read through a double.
    const auto largest = testing::read<GetValidatorAccountsResponse>(validator(R"({"18446744073709551615": 1})"));
    EXPECT_EQ(largest.value[0].unbonding_periods.begin()->first, 18446744073709551615u);

    // This one message covers key text that is not a single bare number token: letters, blanks on
    // either side, trailing text, two numbers, nothing at all or a leading plus.
    const std::string number_key = "invalid value: expected key to be a number in quotes";
    // Key text that is a number but not a u64 gets that number's own error. Negatives are reported
    // as integers. "-0", fractions and exponents are reported as floats, e.g. "1e2" as 100.0.
    // Anything past the u64 maximum becomes a rounded float. A lone "-" or "1." ends mid-number,
    // hence EOF.
    expect_errors<GetValidatorAccountsResponse>({
        {"word", validator(R"({"ten": 1})"), number_key},
        {"leading-blank", validator(R"({" 3": 1})"), number_key},
        {"trailing-blank", validator(R"({"3 ": 1})"), number_key},
        {"goes-on-after-number", validator(R"({"3x": 1})"), number_key},
        {"two-numbers", validator(R"({"1 2": 1})"), number_key},
        {"empty", validator(R"({"": 1})"), number_key},
        {"plus-sign", validator(R"({"+3": 1})"), number_key},
        {"negative", validator(R"({"-1": 1})"), "invalid value: integer `-1`, expected u64"},
        {"negative-zero", validator(R"({"-0": 1})"), "invalid type: floating point `-0.0`, expected u64"},
        {"fraction", validator(R"({"1.5": 1})"), "invalid type: floating point `1.5`, expected u64"},
        {"exponent", validator(R"({"1e2": 1})"), "invalid type: floating point `100.0`, expected u64"},
        {"above-u64", validator(R"({"18446744073709551616": 1})"),
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"leading-zero", validator(R"({"03": 1})"), "invalid number"},
        {"lone-minus", validator(R"({"-": 1})"), "EOF while parsing a value"},
        {"fraction-without-digits", validator(R"({"1.": 1})"), "EOF while parsing a value"},
        {"value-negative", validator(R"({"3": -1})"), "invalid value: integer `-1`, expected u64"},
        {"array", validator("[]"), "invalid type: sequence, expected a map"},
        {"null", validator("null"), "invalid type: null, expected a map"},
    });
}

// Each case feeds one malformed shape and checks the exact message the reader returns.
TEST(WireValidatorsTest, RefusesBadShapes) {
    // Five elements fail even though the object form may omit the count. Array form needs exactly
    // six, and a seventh element is refused as too many.
    expect_errors<EpochInfoResponse>({
        {"null-result", "null", "invalid type: null, expected struct EpochInfoResponse"},
        {"five-elements", "[1, 2, 3, 4, 5]", "invalid length 5, expected struct EpochInfoResponse with 6 elements"},
        {"seven-elements", "[1, 2, 3, 4, 5, null, 7]", "invalid length 7, expected fewer elements in array"},
    });
    // The validator keys are snake_case. "signingKey" does not match, so the reader reports
    // signing_key as missing.
    std::string camel = R"({"context": {"slot": 1}, "value": [{"commission": 1, "pubkey": "p", "signingKey": "s"}]})";
    // Sixteen elements cover every member the object form requires, yet array form wants all 18,
    // including new_commission_rate and earliest_shutdown, which may not be left off the end.
    std::string sixteen = R"({"context": {"slot": 1}, "value": [[1, "p", "s", "w", 1, "a", "d", "h", "k", "k", "k",)"
                          R"( 1, 1, {}, 1, 1]]})";
    // Adds a 19th element, 0, after the two trailing nulls, to check the upper bound.
    std::string nineteen = R"({"context": {"slot": 1}, "value": [[1, "p", "s", "w", 1, "a", "d", "h", "k", "k", "k",)"
                           R"( 1, 1, {}, 1, 1, null, null, 0]]})";
    expect_errors<GetValidatorAccountsResponse>({
        {"camel-case-keys", camel, "missing field `signing_key`"},
        {"sixteen-elements", sixteen, "invalid length 16, expected struct ValidatorAccountInfo with 18 elements"},
        {"nineteen-elements", nineteen, "invalid length 19, expected fewer elements in array"},
        {"lockup-negative", with_validator_member(R"("lockup_period": -5)"),
         "invalid value: integer `-5`, expected u64"},
        {"commission-rate-above-u16", with_validator_member(R"("commission_rate": 65536)"),
         "invalid value: integer `65536`, expected u16"},
        {"registration-above-i64", with_validator_member(R"("registration_time": 9223372036854775808)"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"value-null", R"({"context": {"slot": 1}, "value": null})", "invalid type: null, expected a sequence"},
    });
    // registration_time is signed, so -5 is read here, while the same -5 as lockup_period fails
    // above as a u64.
    EXPECT_EQ(testing::read<GetValidatorAccountsResponse>(with_validator_member(R"("registration_time": -5)"))
                  .value[0].registration_time, -5);

    // The state names are case-sensitive. A unit state's value must be null, the map must hold
    // exactly one key, and a bare number is refused. The member key "state" is also matched by
    // case.
    const std::string all_states = "one of `inactive`, `activating`, `active`, `deactivating`, `unbonding`";
    expect_errors<StakeAccountInfo>({
        {"state-capitalised", R"(["Active"])", "unknown variant `Active`, expected " + all_states},
        {"state-unit-with-value", R"([{"active": 1}])", "invalid type: integer `1`, expected unit"},
        {"state-empty-map", "[{}]", "invalid value: map, expected map with a single key"},
        {"state-two-keys", R"([{"active": null, "inactive": null}])",
         "invalid value: map, expected map with a single key"},
        {"state-number", "[2]", "invalid type: integer `2`, expected string or map"},
        {"state-key-capitalised", R"({"State": "active", "kelvins": 1})", "missing field `state`"},
    });
    // The value may be null, as the round trip shows, or a struct, but never text or a number.
    expect_errors<GetStakeAccountResponse>({
        {"value-text", R"({"context": {"slot": 1}, "value": "x"})",
         "invalid type: string \"x\", expected struct StakeAccountInfo"},
        {"value-number", R"({"context": {"slot": 1}, "value": 5})",
         "invalid type: integer `5`, expected struct StakeAccountInfo"},
    });
    // "version" may be left out of the object, but an explicit null is refused. The array form
    // needs both elements. A round above the u32 maximum and a null node inside the list are
    // refused.
    expect_errors<GetClusterNodesResponse>({
        {"version-null", R"({"version": null, "nodes": []})", "invalid type: null, expected u16"},
        {"empty-array", "[]", "invalid length 1, expected struct GetClusterNodesResponse with 2 elements"},
        {"version-only", "[3]", "invalid length 1, expected struct GetClusterNodesResponse with 2 elements"},
        {"round-above-u32", R"({"nodes": [[1, "a", "h", "k", "k", "k", 4294967296]]})",
         "invalid value: integer `4294967296`, expected u32"},
        {"node-null", R"({"nodes": [null]})", "invalid type: null, expected struct ClusterNodeInfo"},
    });
    // Each pair has exactly two elements, and its first must be text. The count is read as u128
    // according to the message, yet a literal past the u64 maximum is taken as a float and
    // refused. The result must be an array, not an object or null.
    expect_errors<GetConnectedFullNodesResponse>({
        {"one-element", R"([["k"]])", "invalid length 1, expected a tuple of size 2"},
        {"three-elements", R"([["k", 5, 6]])", "invalid length 3, expected fewer elements in array"},
        {"negative", R"([["k", -1]])", "invalid value: integer `-1`, expected u128"},
        {"fraction", R"([["k", 1.5]])", "invalid type: floating point `1.5`, expected u128"},
        {"above-u64", R"([["k", 18446744073709551616]])",
         "invalid type: floating point `18446744073709552000.0`, expected u128"},
        {"pair-as-object", R"([{"k": 5}])", "invalid type: map, expected a tuple of size 2"},
        {"key-as-number", "[[5, 5]]", "invalid type: integer `5`, expected a string"},
        {"object-result", "{}", "invalid type: map, expected a sequence"},
        {"null-result", "null", "invalid type: null, expected a sequence"},
    });
}

}  // namespace
}  // namespace velmo::rpc
