// The methods about the node and the validators, "getHealth", "getValidatorHealth", "getClusterNodes",
// "getConnectedFullNodes", "getConnectedValidators", "getValidatorAccounts" and "getSecretSharingPubkey": their
// request records as they go on the wire, their kit records as Python receives them (and read from a value tree), the
// node's replies read and refused (number-keyed maps, two integer widths side by side, the defaulted version of the
// cluster, the bare list of connected nodes), and against the local node: what each operation sends and the value it
// takes out of a scripted answer, the records the node gives of itself, the threshold-key replies it is told to give,
// and a secret encrypted to its key and opened by the node's own, independent decryption with its published secret.
// The administrative epoch change is in network_epoch_change_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client_test_support.hpp"
#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/rpc/network.hpp"
#include "core/secret/encryption.hpp"
#include "support/child_process.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::written;

// Request records write only the members they hold: unset optional members are left out entirely,
// so an empty request is just its version, while a member set even to false, as "detailed" here,
// is written.
TEST(RequestWriterTest, NetworkRecordsAsTheyGoOnTheWire) {
    // Each case gives a name, the text the record was written as, and the text it must equal.
    expect_texts({
        {"health-unset", written(get_health::GetHealthRequest{}), R"({"version":0})"},
        {"health-set", written(get_health::GetHealthRequest{0, false}), R"({"version":0,"detailed":false})"},
        {"validator-health", written(get_validator_health::GetValidatorHealthRequest{}), R"({"version":0})"},
        {"validator-accounts", written(get_validator_accounts::GetValidatorAccountsRequest{0, true}),
         R"({"version":0,"use_frozen":true})"},
        {"connected-full-nodes", written(get_connected_full_nodes::GetConnectedFullNodesRequest{}),
         R"({"version":0})"},
        {"connected-validators", written(get_connected_validators::GetConnectedValidatorsRequest{}),
         R"({"version":0})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::expect_texts;
using testing::tree_error;
using testing::written;

// Kit records use camelCase keys, unlike the snake_case wire records below, and an unset optional
// member such as lastCommittedRound is written as null rather than left out; a zero connectedMs is
// written like any other number.
TEST(KitWriterTest, NetworkResultsAsPythonReceivesThem) {
    expect_texts({
        {"get_validator_accounts",
         written(std::vector<ValidatorAccountInfo>{{5, "Pk", "Sk", "Wk", 100, "/ip4/1.2.3.4/tcp/1", "/dns/s/tcp/2"}}),
         R"([{"commission":5,"pubkey":"Pk","signingKey":"Sk","withdrawalKey":"Wk","stake":100,)"
         R"("address":"/ip4/1.2.3.4/tcp/1","subdagSyncAddress":"/dns/s/tcp/2"}])"},
        {"get_cluster_nodes-round-unset",
         written(std::vector<ClusterNodeInfo>{{1, "A", "h", "Ak", "Pk", "Nk", std::nullopt}}),
         R"([{"stake":1,"address":"A","hostname":"h","authorityPubkey":"Ak","protocolPubkey":"Pk",)"
         R"("networkPubkey":"Nk","lastCommittedRound":null}])"},
        {"get_connected_full_nodes", written(std::vector<ConnectedNode>{{"K1", 5}, {"K2", 0}}),
         R"([{"publicKey":"K1","connectedMs":5},{"publicKey":"K2","connectedMs":0}])"},
        {"get_validator_health", written(ValidatorHealth{"ok"}), R"({"status":"ok"})"},
    });
}

// The reply is this kit record itself, read from the reply's text like any other.
TEST(KitReadTest, ValidatorHealthReplyReadsBackAndIsRefused) {
    // Reading accepts the object form, skipping keys the record does not declare ("since"), and
    // the positional array form; both are written back as the object form.
    testing::expect_round_trips<ValidatorHealth>({
        {"undeclared-key-skipped", R"({"status": "ok", "since": 5})", R"({"status":"ok"})"},
        {"positional", R"(["degraded"])", R"({"status":"degraded"})"},
    });
    // An array with no elements is refused by its length, and a status that is not text is refused
    // by its type.
    testing::expect_errors<ValidatorHealth>({
        {"empty-array", "[]", "invalid length 0, expected struct ValidatorHealth with 1 element"},
        {"status-number", R"({"status": 1})", "invalid type: integer `1`, expected a string"},
    });
}

// The same record read from an already parsed nlohmann ordered_json tree rather than from text
// keeps the same rules and messages, including for a null tree.
TEST(KitReadTest, ValidatorHealthFromTheValueTree) {
    using nlohmann::ordered_json;
    // The positional form works from the tree too: the one-element array gives status "ok".
    EXPECT_EQ(json::from_json_value<ValidatorHealth>(ordered_json::parse(R"(["ok"])")).status, "ok");

    expect_texts({
        {"health-empty-array", tree_error<ValidatorHealth>("[]"),
         "invalid length 0, expected struct ValidatorHealth with 1 element"},
        {"health-null", tree_error<ValidatorHealth>("null"), "invalid type: null, expected struct ValidatorHealth"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using error::ErrorKind;
using error::VelmoError;
using testing::expect_errors;
using testing::expect_round_trips;
using wire::get_cluster_nodes::GetClusterNodesResponse;
using wire::get_connected_full_nodes::GetConnectedFullNodesResponse;
using wire::get_validator_accounts::GetValidatorAccountsResponse;

// The node's replies.

// A validator with every member, "unbonding_periods" out of number order.
constexpr std::string_view VALIDATOR =
    R"({"commission": 65536, "pubkey": "Val1", "signing_key": "Sign1", "withdrawal_key": "Wd1", "stake": 1000,)"
    R"( "address": "/ip4/10.0.0.1/tcp/9000", "subdag_sync_address": "/ip4/10.0.0.1/tcp/9001", "hostname": "v1",)"
    R"( "authority_key": "Auth1", "protocol_key": "Proto1", "network_key": "Net1", "registration_time": -5,)"
    R"( "last_update": 1700000000, "unbonding_periods": {"10": 5, "3": 7}, "lockup_period": 86400,)"
    R"( "commission_rate": 65535, "new_commission_rate": null, "region": "ignored"})";
// The written form differs from VALIDATOR in four ways: "unbonding_periods" comes out in number
// order (3 before 10), the undeclared "region" is dropped, "earliest_shutdown" appears as null
// although it was absent, and "new_commission_rate" stays null. "commission" 65536 is read and
// kept, while "commission_rate" holds at most 65535 (see RefusesBadShapes), which is the two
// integer widths side by side.
constexpr std::string_view VALIDATOR_WRITTEN =
    R"({"commission":65536,"pubkey":"Val1","signing_key":"Sign1","withdrawal_key":"Wd1","stake":1000,)"
    R"("address":"/ip4/10.0.0.1/tcp/9000","subdag_sync_address":"/ip4/10.0.0.1/tcp/9001","hostname":"v1",)"
    R"("authority_key":"Auth1","protocol_key":"Proto1","network_key":"Net1","registration_time":-5,)"
    R"("last_update":1700000000,"unbonding_periods":{"3":7,"10":5},"lockup_period":86400,"commission_rate":65535,)"
    R"("new_commission_rate":null,"earliest_shutdown":null})";

// Builds a one-validator getValidatorAccounts reply with every required member set to a small
// value, then appends `member`, which must be a whole `"key": value` pair with no leading comma.
// "new_commission_rate" and "earliest_shutdown" are left out, so the object form reads without
// them. A member that names a key already present makes a duplicate key, and the later value is
// the one read (registration_time -5 over 1 below).
std::string with_validator_member(std::string_view member) {
    std::string validator = R"({"context": {"slot": 1}, "value": [{"commission": 1, "pubkey": "p", "signing_key": )"
                            R"("s", "withdrawal_key": "w", "stake": 1, "address": "a", "subdag_sync_address": "d",)"
                            R"( "hostname": "h", "authority_key": "k", "protocol_key": "k", "network_key": "k",)"
                            R"( "registration_time": 1, "last_update": 1, "unbonding_periods": {},)"
                            R"( "lockup_period": 1, "commission_rate": 1, )";
    validator += member;
    validator += "}]}";
    return validator;
}

// Round-tripping a whole reply adds "api_version": null to the context and "timestamp": null at
// the end, keeps "epoch": null, and drops the undeclared "version".
TEST(WireValidatorsTest, ResultsRoundTrip) {
    std::string validators = R"({"context": {"slot": 7}, "value": [)";
    validators += VALIDATOR;
    validators += R"(], "epoch": null, "version": "skipped"})";
    std::string validators_written = R"({"context":{"slot":7,"api_version":null},"value":[)";
    validators_written += VALIDATOR_WRITTEN;
    validators_written += R"(],"epoch":null,"timestamp":null})";
    EXPECT_EQ(testing::round_trip<GetValidatorAccountsResponse>(validators), validators_written);

    // A reply without "version" is written with version 0; nodes may be objects or positional
    // arrays, "region" is dropped, and 4294967295, the largest u32, is kept as lastCommittedRound.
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

    // The reply is a bare list of [key, milliseconds] pairs with no wrapping object; the largest
    // u64 survives the round trip.
    expect_round_trips<GetConnectedFullNodesResponse>({
        {"pairs", R"([["Node1", 5], ["Node2", 18446744073709551615]])",
         R"([["Node1",5],["Node2",18446744073709551615]])"},
        {"none", "[]", "[]"},
    });
}

// Unbonding period keys are read as numbers from their quoted text, and the map is ordered by
// number, not by text.
TEST(WireValidatorsTest, UnbondingPeriodsHaveNumberKeys) {
    // Each call replaces the default empty periods by appending a second "unbonding_periods"
    // member, which wins.
    const auto validator = [](std::string_view periods) {
        return with_validator_member(std::string(R"("unbonding_periods": )") + std::string(periods));
    };
    // Text order "10", "3", "0" comes out as 0, 3, 10.
    const auto periods = testing::read<GetValidatorAccountsResponse>(validator(R"({"10": 5, "3": 7, "0": 0})"));
    EXPECT_EQ(periods.value[0].unbonding_periods, (std::map<std::uint64_t, std::uint64_t>{{0, 0}, {3, 7}, {10, 5}}));
    const auto largest = testing::read<GetValidatorAccountsResponse>(validator(R"({"18446744073709551615": 1})"));
    // 18446744073709551615 is the largest u64 and still reads as a key; it is the map's only
    // entry, so begin() holds it.
    EXPECT_EQ(largest.value[0].unbonding_periods.begin()->first, 18446744073709551615u);

    // This message is given for key texts that are not a number throughout: words, blanks on
    // either side, trailing characters, two numbers, empty text and a plus sign. Texts that do
    // read as a number are instead refused for that number's type or range, as the cases after
    // them show.
    const std::string number_key = "invalid value: expected key to be a number in quotes";
    // A key beyond u64 is read as the float 18446744073709552000.0 and refused as a float, the
    // same as "-0", "1.5" and "1e2" (read as 100.0). "03" is refused as an invalid number, and "-"
    // or "1." run out of text.
    expect_errors<GetValidatorAccountsResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct GetValidatorAccountsResponse with 4 elements"},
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

// camelCase keys are refused: the wire record needs snake_case, so "signing_key" is reported
// missing.
TEST(WireValidatorsTest, RefusesBadShapes) {
    std::string camel = R"({"context": {"slot": 1}, "value": [{"commission": 1, "pubkey": "p", "signingKey": "s"}]})";
    // In the positional form all 18 members must be present, even the two the object form lets be
    // absent, so 16 elements are refused by length.
    std::string sixteen = R"({"context": {"slot": 1}, "value": [[1, "p", "s", "w", 1, "a", "d", "h", "k", "k", "k",)"
                          R"( 1, 1, {}, 1, 1]]})";
    // 19 elements are one too many for the 18-member record.
    std::string nineteen = R"({"context": {"slot": 1}, "value": [[1, "p", "s", "w", 1, "a", "d", "h", "k", "k", "k",)"
                           R"( 1, 1, {}, 1, 1, null, null, 0]]})";
    // Each width is checked on its own: lockup_period is unsigned, commission_rate is u16 (65536
    // is one past its largest value) and registration_time is i64 (9223372036854775808 is one past
    // its largest value).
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
    // registration_time is signed, so -5 reads; it also shows the appended duplicate key
    // overriding the default 1.
    EXPECT_EQ(testing::read<GetValidatorAccountsResponse>(with_validator_member(R"("registration_time": -5)"))
                  .value[0].registration_time, -5);

    // An absent version defaults to 0, but a version given as null is refused. A positional reply
    // needs both version and nodes, and lastCommittedRound is u32, so 4294967296 is refused.
    expect_errors<GetClusterNodesResponse>({
        {"version-null", R"({"version": null, "nodes": []})", "invalid type: null, expected u16"},
        {"empty-array", "[]", "invalid length 1, expected struct GetClusterNodesResponse with 2 elements"},
        {"version-only", "[3]", "invalid length 1, expected struct GetClusterNodesResponse with 2 elements"},
        {"round-above-u32", R"({"nodes": [[1, "a", "h", "k", "k", "k", 4294967296]]})",
         "invalid value: integer `4294967296`, expected u32"},
        {"node-null", R"({"nodes": [null]})", "invalid type: null, expected struct ClusterNodeInfo"},
    });
    // Each pair must be an array of exactly two, a string key then a non-negative integer. The
    // time is read as u128, yet a value above u64 arrives as the float 18446744073709552000.0 and
    // is refused for that reason.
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

// Against the local node.

const ParamsCase NETWORK_PARAMS[] = {
    {"health", [](HttpRpcClient& c) { c.get_health(); }, "getHealth", R"([{"version":0}])"},
    {"validator-health", [](HttpRpcClient& c) { c.get_validator_health(); }, "getValidatorHealth",
     R"([{"version":0}])"},
    {"connected-full-nodes", [](HttpRpcClient& c) { c.get_connected_full_nodes(); }, "getConnectedFullNodes",
     R"([{"version":0}])"},
    {"validator-accounts", [](HttpRpcClient& c) { c.get_validator_accounts(true); }, "getValidatorAccounts",
     R"([{"version":0,"use_frozen":true}])"},
    {"cluster-nodes", [](HttpRpcClient& c) { c.get_cluster_nodes(); }, "getClusterNodes", "[null]"},
    {"connected-validators", [](HttpRpcClient& c) { c.get_connected_validators(); }, "getConnectedValidators",
     R"([{"version":0}])"},
    {"secret-sharing-pubkey", [](HttpRpcClient& c) { c.get_secret_sharing_pubkey(); }, "getSecretSharingPubkey",
     "[null]"},
    // The node refuses an epoch that does not move forward; network_epoch_change_test.cpp sends real changes.
    {"epoch-change-empty", [](HttpRpcClient& c) { (void)c.send_admin_transaction({}); }, "submitEpochChange",
     R"([{"version":0,"newEpoch":0,"validators":[],"consensusConfig":null}])"},
};

// Each case runs one client operation and checks the method name and params text sent.
// getClusterNodes and getSecretSharingPubkey send [null] rather than a version record, and an
// empty epoch change still sends its defaulted members.
TEST_F(ClientParamsTest, NetworkOperationsSendTheirMethodAndParams) { expect_sent(NETWORK_PARAMS); }

// Each case scripts the node's result for one method and checks the value the client takes out of
// it.
const AnswerCase NETWORK_VALUES[] = {
    {"health", "getHealth", R"("degraded")", [](HttpRpcClient& c) { EXPECT_EQ(c.get_health(), "degraded"); }},
    {"validator-health", "getValidatorHealth", R"({"status":"behind"})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_validator_health(), types::ValidatorHealth{"behind"}); }},
    {"cluster-nodes", "getClusterNodes",
     R"({"nodes":[{"stake":2,"address":"x","hostname":"h","authorityPubkey":"a","protocolPubkey":"p",)"
     R"("networkPubkey":"n","lastCommittedRound":7}]})",
     [](HttpRpcClient& c) {
         // A present lastCommittedRound of 7 compares equal to the optional member holding 7.
         EXPECT_EQ(c.get_cluster_nodes(), (std::vector<types::ClusterNodeInfo>{{2, "x", "h", "a", "p", "n", 7}}));
     }},
    {"connected-full-nodes", "getConnectedFullNodes", R"([["b",5],["a",18446744073709551615]])",
     [](HttpRpcClient& c) {
         // Pairs come back in the order sent ("b" before "a"), not sorted by key, and the largest
         // u64 is kept.
         EXPECT_EQ(c.get_connected_full_nodes(),
                   (std::vector<types::ConnectedNode>{{"b", 5}, {"a", 18446744073709551615u}}));
     }},
    {"connected-validators", "getConnectedValidators", "[4294967295,0]",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_connected_validators(), (std::vector<std::uint32_t>{4294967295u, 0})); }},
    {"validator-accounts", "getValidatorAccounts", R"({"context":{"slot":7},"value":[)" + std::string(VALIDATOR) + "]}",
     [](HttpRpcClient& c) {
         // The reply's "value" is taken out of its context, and the client hands back the seven
         // kit members of the wider wire record, in camelCase order.
         EXPECT_EQ(c.get_validator_accounts(false),
                   (std::vector<types::ValidatorAccountInfo>{
                       {65536, "Val1", "Sign1", "Wd1", 1000, "/ip4/10.0.0.1/tcp/9000", "/ip4/10.0.0.1/tcp/9001"}}));
     }},
    {"secret-sharing-pubkey", "getSecretSharingPubkey", R"({"pubkey":"ab","epoch":7})",
     [](HttpRpcClient& c) {
         // The pubkey reply is read straight from the result, with no "value" wrapper.
         const secret::SecretSharingPubkey key = c.get_secret_sharing_pubkey();
         EXPECT_EQ(key.public_key, "ab");
         EXPECT_EQ(key.epoch, 7u);
     }},
    // The node itself refuses epoch 0, which does not move forward.
    {"epoch-change", "submitEpochChange", R"({"success":true})",
     [](HttpRpcClient& c) { EXPECT_TRUE(c.send_admin_transaction({}).success); }},
};

// Runs every case in NETWORK_VALUES against the scripted node.
TEST_F(ClientValuesTest, NetworkValuesComeOutOfTheirRecords) { expect_values(NETWORK_VALUES); }

// Bounds both reading Python's output and waiting for it to exit.
constexpr std::chrono::seconds PYTHON_TIMEOUT{30};

// Runs VELMO_PYTHON -c `script` with `args`, with the local node's modules (tools/localnode) importable, and
// returns its standard output. Throws std::runtime_error when it cannot start, fails, or has not closed its
// output within PYTHON_TIMEOUT (it is killed).
std::string run_python(const std::string& script, std::initializer_list<std::string> args) {
    // The folder of the node's modules goes first and is taken off argv before the script runs.
    const std::string node_script = VELMO_LOCALNODE_SCRIPT;
    // The folder holding the node's script is its path up to the last '/'. It is passed as
    // argv[1], and the prepended line pops it into sys.path, so inside `script` sys.argv[1] is the
    // first of `args`.
    std::vector<std::string> argv{VELMO_PYTHON, "-c", "import sys; sys.path.insert(0, sys.argv.pop(1))\n" + script,
                                  node_script.substr(0, node_script.rfind('/'))};
    // `args` follow the folder, so after the pop they are sys.argv[1] onward.
    argv.insert(argv.end(), args);
    velmo::test::ChildProcess python("python", std::move(argv));
    // Reads until Python closes its output or PYTHON_TIMEOUT passes.
    std::string output = python.read_to_end(PYTHON_TIMEOUT);
    // Its output has ended, so it is ending too: the wait is a formality with a bound.
    const int status = python.wait(PYTHON_TIMEOUT);
    // Death by a signal and a nonzero exit both fail, with whatever Python printed in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("python failed: " + output);
    return output;
}

// Runs each test against the local node that LocalNodeTest provides, reached through client() and
// driven through node().
class ClientNetworkTest : public LocalNodeTest {};

// A fresh local node reports itself healthy and has no connected full nodes or validators.
TEST_F(ClientNetworkTest, NodeAndValidatorRecordsAsTheNodeDescribesItself) {
    EXPECT_EQ(client().get_health(), "ok");
    EXPECT_EQ(client().get_validator_health(), types::ValidatorHealth{"ok"});
    EXPECT_EQ(client().get_connected_full_nodes(), std::vector<types::ConnectedNode>{});
    EXPECT_EQ(client().get_connected_validators(), std::vector<std::uint32_t>{});

    // The node's one validator, listed at its own address by both methods.
    const std::string address = "/ip4/127.0.0.1/tcp/" + node_url().substr(node_url().rfind(':') + 1) + "/http";
    const std::vector<types::ClusterNodeInfo> nodes = client().get_cluster_nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].address, address);
    EXPECT_EQ(nodes[0].hostname, "localhost");
    // The node's last committed round is its current block height.
    EXPECT_EQ(nodes[0].last_committed_round, client().get_block_height());
    const std::vector<types::ValidatorAccountInfo> validators = client().get_validator_accounts(false);
    ASSERT_EQ(validators.size(), 1u);
    EXPECT_EQ(validators[0].address, address);
    EXPECT_EQ(validators[0].subdag_sync_address, address);
    // Parsing the pubkey and printing it again gives the same text, so the node lists it in its
    // canonical form.
    EXPECT_EQ(ledger::Pubkey::from_str(validators[0].pubkey).to_string(), validators[0].pubkey);
}

// The scripted nodes come back in the order given, not sorted by stake or address, and the first,
// lacking lastCommittedRound, reads as std::nullopt.
TEST_F(ClientNetworkTest, ListsOfTheNodesRecordsKeepTheirOrder) {
    node().answer("getClusterNodes", R"({"nodes":[
        {"stake":2,"address":"x2","hostname":"h","authorityPubkey":"a","protocolPubkey":"p","networkPubkey":"n"},
        {"stake":1,"address":"x1","hostname":"h","authorityPubkey":"a","protocolPubkey":"p","networkPubkey":"n",
         "lastCommittedRound":7}]})");
    EXPECT_EQ(client().get_cluster_nodes(),
              (std::vector<types::ClusterNodeInfo>{{2, "x2", "h", "a", "p", "n", std::nullopt},
                                                   {1, "x1", "h", "a", "p", "n", 7}}));
}

// A result the reader refuses makes the call itself fail, carrying the reader's own message.
TEST_F(ClientNetworkTest, AResultOfTheWrongShapeFailsInTheCall) {
    const ResultShapeCase cases[] = {
        {"health-number", "getHealth", "5", [&] { (void)client().get_health(); },
         "invalid type: integer `5`, expected a string"},
        {"validator-above-32-bits", "getConnectedValidators", "[1,4294967296]",
         [&] { (void)client().get_connected_validators(); }, "invalid value: integer `4294967296`, expected u32"},
    };
    // Each case scripts its method's result on the node, runs the call and checks the failure's
    // message.
    expect_parse_failures(node(), cases);
}

TEST_F(ClientNetworkTest, FailuresOfTheCallComeBackUnchanged) {
    // Makes the node answer getSecretSharingPubkey with HTTP status 503 and the body "busy".
    node().add_knob({{"kind", "http"}, {"method", "getSecretSharingPubkey"}, {"status", 503}, {"body", "busy"}});
    try {
        (void)client().get_secret_sharing_pubkey();
        ADD_FAILURE() << "a 503 reply was read";
    } catch (const VelmoError& error) {
        // The HTTP failure surfaces as an Rpc error carrying the status, and the body unchanged as
        // its detail.
        EXPECT_EQ(error.kind(), ErrorKind::Rpc);
        EXPECT_EQ(error.rpc_details()->status, 503);
        EXPECT_EQ(error.detail(), "busy");
    }
}

// The epoch may be a number or digit text, with at most one leading plus and any number of leading
// zeros, up to the largest u64. Negative values, floats (even 7.0), blanks and values above u64
// are invalid. An epoch that is absent, null, boolean, array or object counts as missing. The
// pubkey is kept as given, even if it is not hex, and extra members are ignored.
TEST_F(ClientNetworkTest, ThresholdKeyReplies) {
    constexpr std::string_view MISSING_PUBKEY = "Missing pubkey field in getSecretSharingPubkey response";
    constexpr std::string_view INVALID_EPOCH = "Invalid epoch field in getSecretSharingPubkey response";
    constexpr std::string_view MISSING_EPOCH =
        "Missing epoch field in getSecretSharingPubkey response: network may not have completed the DKG ceremony";
    struct Case {
        const char* name;
        std::string_view result;
        std::string_view expected;  // "{key} {epoch}", or the failure's message
    };
    // The pubkey is checked first, so {"epoch":"x"} fails for the pubkey rather than the epoch,
    // and a result wrapped in "value" is not unwrapped.
    const Case cases[] = {
        {"number", R"({"pubkey":"ab","epoch":7})", "ab 7"},
        {"digits", R"({"epoch":"7","pubkey":"ab"})", "ab 7"},
        {"plus", R"({"pubkey":"ab","epoch":"+7"})", "ab 7"},
        {"leading-zeros", R"({"pubkey":"ab","epoch":"007"})", "ab 7"},
        {"many-leading-zeros",
         R"({"pubkey":"ab","epoch":"000000000000000000000000000000000000000018446744073709551615"})",
         "ab 18446744073709551615"},
        {"largest-number", R"({"pubkey":"ab","epoch":18446744073709551615})", "ab 18446744073709551615"},
        {"key-not-hex-is-kept", R"({"pubkey":"not hex","epoch":0,"extra":1})", "not hex 0"},
        {"empty-key", R"({"pubkey":"","epoch":0})", " 0"},
        {"minus", R"({"pubkey":"ab","epoch":"-7"})", INVALID_EPOCH},
        {"letters", R"({"pubkey":"ab","epoch":"7a"})", INVALID_EPOCH},
        {"empty-text", R"({"pubkey":"ab","epoch":""})", INVALID_EPOCH},
        {"plus-alone", R"({"pubkey":"ab","epoch":"+"})", INVALID_EPOCH},
        {"two-plus", R"({"pubkey":"ab","epoch":"++7"})", INVALID_EPOCH},
        {"blank", R"({"pubkey":"ab","epoch":" 7"})", INVALID_EPOCH},
        {"digits-above-u64", R"({"pubkey":"ab","epoch":"18446744073709551616"})", INVALID_EPOCH},
        {"fraction", R"({"pubkey":"ab","epoch":7.5})", INVALID_EPOCH},
        {"whole-float", R"({"pubkey":"ab","epoch":7.0})", INVALID_EPOCH},
        {"negative", R"({"pubkey":"ab","epoch":-1})", INVALID_EPOCH},
        {"number-above-u64", R"({"pubkey":"ab","epoch":18446744073709551616})", INVALID_EPOCH},
        {"epoch-absent", R"({"pubkey":"ab"})", MISSING_EPOCH},
        {"epoch-null", R"({"pubkey":"ab","epoch":null})", MISSING_EPOCH},
        {"epoch-boolean", R"({"pubkey":"ab","epoch":true})", MISSING_EPOCH},
        {"epoch-array", R"({"pubkey":"ab","epoch":[7]})", MISSING_EPOCH},
        {"epoch-object", R"({"pubkey":"ab","epoch":{}})", MISSING_EPOCH},
        {"pubkey-before-epoch", R"({"epoch":"x"})", MISSING_PUBKEY},
        {"pubkey-not-text", R"({"pubkey":[1],"epoch":1})", MISSING_PUBKEY},
        {"pubkey-null", R"({"pubkey":null,"epoch":1})", MISSING_PUBKEY},
        {"no-value-unwrapping", R"({"value":{"pubkey":"ab","epoch":7}})", MISSING_PUBKEY},
        {"null-result", "null", MISSING_PUBKEY},
        {"text-result", R"("ab")", MISSING_PUBKEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass sets the scripted result for getSecretSharingPubkey to this case's JSON.
        node().add_knob({{"kind", "result"}, {"method", "getSecretSharingPubkey"}, {"result", Json::parse(c.result)}});
        std::string read;
        // own_failure_message gives "no error" when the call returns, and then the read key and
        // epoch are compared instead.
        const std::string failure = velmo::test::own_failure_message([&] {
            const secret::SecretSharingPubkey key = client().get_secret_sharing_pubkey();
            read = key.public_key + " " + std::to_string(key.epoch);
        });
        // A success is shown as "{key} {epoch}", so an empty key gives " 0".
        EXPECT_EQ(failure == "no error" ? read : failure, c.expected);
    }
    // Every one of the calls, whether it failed or not, sent [null] as its params.
    const std::vector<std::string> sent = node().params_sent("getSecretSharingPubkey");
    EXPECT_EQ(sent, std::vector<std::string>(std::size(cases), "[null]"));
}

TEST_F(ClientNetworkTest, SecretEncryptedToTheNodesKeyOpensWithItsThresholdSecret) {
    // The node's own record of itself holds the threshold public key it publishes.
    const Json info = node().info();
    const secret::SecretSharingPubkey first = client().get_secret_sharing_pubkey();
    // Before any epoch change, the key the client reads is the one the node reports in its info.
    EXPECT_EQ(first.public_key, info["thresholdPublicKey"].get<std::string>());

    // An announced epoch moves the key's epoch, which the payload carries and binds.
    types::SubmitEpochChangeRequest change;
    // Moving the epoch five ahead is a change the node accepts, because the new epoch is later
    // than the current one.
    change.new_epoch = first.epoch + 5;
    ASSERT_TRUE(client().send_admin_transaction(change).success);
    const secret::SecretSharingPubkey key = client().get_secret_sharing_pubkey();
    // The threshold key reported after the change carries the new epoch.
    EXPECT_EQ(key.epoch, first.epoch + 5);

    const std::string secret_text = "launch code 0000";
    const crypto::Bytes secret(secret_text.begin(), secret_text.end());
    // A freshly generated creator key, which the payload must carry back out.
    const ledger::Pubkey creator = ledger::Keypair::generate().pubkey();
    // The payload binds the secret, the creator and the key's epoch.
    const crypto::Bytes payload = secret::encrypt_secret(secret, creator, key);

    // The node's Python module decrypts the hex payload with its own secret and prints the
    // plaintext and creator as hex, followed by the epoch.
    const std::string opened = run_python(
        "import sys, threshold\n"
        "plaintext, creator, epoch = threshold.decrypt_secret(bytes.fromhex(sys.argv[1]))\n"
        "print(plaintext.hex(), creator.hex(), epoch)\n",
        {crypto::hex_encode(payload)});
    std::ostringstream expected;
    // Matches Python's print: three fields separated by spaces, ending with the newline print
    // adds.
    expected << crypto::hex_encode(secret) << ' ' << crypto::hex_encode(creator.view()) << ' ' << key.epoch << '\n';
    EXPECT_EQ(opened, expected.str());
}

}  // namespace
}  // namespace velmo::rpc::test
