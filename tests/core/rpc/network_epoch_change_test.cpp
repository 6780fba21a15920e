// The administrative epoch change, "submitEpochChange": the request as its caller hands it over in JSON text (errors
// name line and column), the record as it goes on the wire (multiaddresses in canonical text), each validator's
// addresses checked and written canonically, the node's answer read from a value tree and as Python receives it,
// and against the local node's request log, what goes out on success and that nothing goes out when a validator is
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/network.hpp"
#include "support/failure.hpp"
#include "support/local_node_test.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::U64_MAX;
using testing::written;

// Stake 5 and three addresses parsed from non-canonical text, so the record test can show them
// written canonically: "0080" becomes 80 and the full IPv6 form becomes 2001:db8::1. The udp
// consensus address is accepted here because this record only takes parsed addresses.
submit_epoch_change::ValidatorInfoRequest validator() {
    return {5,
            Multiaddr::from_str("/ip4/192.0.2.1/udp/9000"),
            Multiaddr::from_str("/dns4/sync.example/tcp/0080"),
            Multiaddr::from_str("/ip6/2001:0db8:0000:0000:0000:0000:0000:0001/tcp/8000/http"),
            "host",
            "auth",
            "proto",
            "net",
            "sign"};
}

// The wire record puts "version":0 first and writes an absent consensus config as null. An
// all-unset config writes each of its six keys as null. U64_MAX appears as all 20 digits, and an
// empty Multiaddr is written as "".
TEST(RequestWriterTest, EpochChangeRecordsAsTheyGoOnTheWire) {
    expect_texts({
        {"epoch-change-no-validators-no-consensus", written(submit_epoch_change::SubmitEpochChangeRequest{0, 7, {}, std::nullopt}),
         R"({"version":0,"newEpoch":7,"validators":[],"consensusConfig":null})"},
        {"epoch-change-consensus-all-unset",
         written(submit_epoch_change::SubmitEpochChangeRequest{
             0, 7, {}, submit_epoch_change::EpochConsensusConfigRequest{}}),
         R"({"version":0,"newEpoch":7,"validators":[],"consensusConfig":{"numLeadersPerRound":null,)"
         R"("maxTransactionsInBlockBytes":null,"maxNumTransactionsInBlock":null,"maxTransactionSizeBytes":null,)"
         R"("gcDepth":null,"zstdCompression":null}})"},
        {"epoch-change-canonical-addresses",
         written(submit_epoch_change::SubmitEpochChangeRequest{
             0, U64_MAX, {validator()},
             submit_epoch_change::EpochConsensusConfigRequest{4294967295, 1, 2, 3, 4294967295, false}}),
         R"({"version":0,"newEpoch":18446744073709551615,"validators":[{"stake":5,)"
         R"("consensusAddress":"/ip4/192.0.2.1/udp/9000","subdagSyncAddress":"/dns4/sync.example/tcp/80",)"
         R"("networkServiceAddress":"/ip6/2001:db8::1/tcp/8000/http","hostname":"host","authorityKey":"auth",)"
         R"("protocolKey":"proto","networkKey":"net","signingKey":"sign"}],"consensusConfig":{)"
         R"("numLeadersPerRound":4294967295,"maxTransactionsInBlockBytes":1,"maxNumTransactionsInBlock":2,)"
         R"("maxTransactionSizeBytes":3,"gcDepth":4294967295,"zstdCompression":false}})"},
        {"epoch-change-empty-multiaddresses",
         written(submit_epoch_change::ValidatorInfoRequest{0, Multiaddr{}, Multiaddr{}, Multiaddr{}, "", "", "", "", ""}),
         R"({"stake":0,"consensusAddress":"","subdagSyncAddress":"","networkServiceAddress":"","hostname":"",)"
         R"("authorityKey":"","protocolKey":"","networkKey":"","signingKey":""})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::expect_texts;
using testing::tree_error;
using testing::written;

// The keyed validator carries an undeclared "comment" key with a nested value, to show that
// unknown keys are skipped whatever their shape.
constexpr std::string_view VALIDATOR_KEYED =
    R"({"stake": 100, "consensusAddress": "/ip4/1.2.3.4/udp/1", "subdagSyncAddress": "/dns/s/tcp/2",)"
    R"( "networkServiceAddress": "/ip4/1.2.3.4/tcp/3", "hostname": "h", "authorityKey": "a", "protocolKey": "p",)"
    R"( "networkKey": "n", "signingKey": "s", "comment": {"any": [1, null]}})";
// This record holds the addresses as plain strings, exactly as the keyed and positional texts give
// them, with no canonical rewriting at this stage.
const ValidatorInfoRequest VALIDATOR{100, "/ip4/1.2.3.4/udp/1", "/dns/s/tcp/2", "/ip4/1.2.3.4/tcp/3", "h", "a",
                                     "p",  "n",                  "s"};

// Reads the caller's JSON text into the record; a refusal is thrown as json::ReadError.
SubmitEpochChangeRequest request_text(std::string_view text) {
    return json::from_json_text<SubmitEpochChangeRequest>(text);
}

// Returns the refusal text, which ends with the line and column; "no error" if the text was
// accepted, so a case that should fail but parses shows up plainly in the comparison.
std::string request_error(std::string_view text) {
    try {
        (void)request_text(text);
    } catch (const json::ReadError& error) {
        return error.text();
    }
    return "no error";
}

// Text nested `depth` levels deep in all: the request object, then arrays under a key the record does not declare.
std::string nested_request(std::size_t depth) {
    // The object counts as one level and depth-1 nested arrays make up the rest: depth 3 gives
    // {"newEpoch": 1, "validators": [], "comment": [[]]}. depth must be at least 1, because
    // std::size_t subtraction at 0 wraps around.
    return R"({"newEpoch": 1, "validators": [], "comment": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

// The request reads either as an object in any key order or as a three-element array. A missing
// consensusConfig and a null one both give std::nullopt. The largest u32 and u64 values are
// accepted, and 128 levels of nesting still read.
TEST(KitReadTest, EpochChangeRequestFromText) {
    struct Case {
        const char* name;
        std::string text;
        SubmitEpochChangeRequest expected;
    };
    const Case cases[] = {
        {"required-only", R"({"newEpoch": 5, "validators": []})", {5, {}, std::nullopt}},
        {"consensus-null", R"({"newEpoch": 5, "validators": [], "consensusConfig": null})", {5, {}, std::nullopt}},
        {"positional-last-null", R"([5, [], null])", {5, {}, std::nullopt}},
        {"validator-keyed-extra-key-skipped",
         std::string(R"({"validators": [)") + std::string(VALIDATOR_KEYED) + R"(], "newEpoch": 7})",
         {7, {VALIDATOR}, std::nullopt}},
        {"validator-positional",
         R"([7, [[100, "/ip4/1.2.3.4/udp/1", "/dns/s/tcp/2", "/ip4/1.2.3.4/tcp/3", "h", "a", "p", "n", "s"]], null])",
         {7, {VALIDATOR}, std::nullopt}},
        {"consensus-keyed-largest",
         R"({"newEpoch": 1, "validators": [], "consensusConfig": {"numLeadersPerRound": 4294967295,)"
         R"( "maxTransactionsInBlockBytes": 18446744073709551615, "gcDepth": 4294967295, "zstdCompression": null}})",
         {1, {}, EpochConsensusConfigRequest{4294967295, 18446744073709551615u, {}, {}, 4294967295, {}}}},
        {"consensus-positional", R"([1, [], [1, 2, 3, 4, 5, true]])",
         {1, {}, EpochConsensusConfigRequest{1, 2, 3, 4, 5, true}}},
        {"trailing-white-space", "\n {\"newEpoch\": 1, \"validators\": []} \t\r\n ", {1, {}, std::nullopt}},
        {"nesting-of-128", nested_request(128), {1, {}, std::nullopt}},
    };
    // Each accepted text must read into a record equal to the expected one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(request_text(c.text), c.expected);
    }
}

// The column is the position where reading stopped: "{}" reports a missing newEpoch at column 2,
// and {"newEpoch": 1} is 15 characters long, so column 15. Missing fields are named in declared
// order, which is why consensusAddress is reported even though hostname is present. 4294967296 is
// 2^32, one more than u32 allows. An extra array element counts as trailing characters, not as a
// length error. Nesting of 129 is refused where 128 was read.
TEST(KitReadTest, EpochChangeRequestRefusals) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"white-space-only", " \n ", "EOF while parsing a value at line 2 column 1"},
        {"of-another-kind", "true",
         "invalid type: boolean `true`, expected struct SubmitEpochChangeRequest at line 1 column 4"},
        {"both-required-missing", "{}", "missing field `newEpoch` at line 1 column 2"},
        {"validators-missing", R"({"newEpoch": 1})", "missing field `validators` at line 1 column 15"},
        {"validator-stake-named-first", R"({"newEpoch": 1, "validators": [{}]})",
         "missing field `stake` at line 1 column 33"},
        {"validator-then-in-order", R"({"newEpoch": 1, "validators": [{"stake": 1, "hostname": "h"}]})",
         "missing field `consensusAddress` at line 1 column 60"},
        {"repeated-key", R"({"newEpoch": 1, "validators": [], "newEpoch": 2})",
         "duplicate field `newEpoch` at line 1 column 44"},
        {"validators-as-object", R"({"newEpoch": 1, "validators": {}})",
         "invalid type: map, expected a sequence at line 1 column 30"},
        {"validator-of-another-kind", R"({"newEpoch": 1, "validators": ["x"]})",
         "invalid type: string \"x\", expected struct ValidatorInfoRequest at line 1 column 34"},
        {"consensus-of-another-kind", R"({"newEpoch": 1, "validators": [], "consensusConfig": 5})",
         "invalid type: integer `5`, expected struct EpochConsensusConfigRequest at line 1 column 54"},
        {"stake-negative", "{\n  \"newEpoch\": 1,\n  \"validators\": [\n    {\"stake\": -1}\n  ]\n}",
         "invalid value: integer `-1`, expected u64 at line 4 column 16"},
        {"stake-fraction", R"([1, [[1.5]], null])",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 9"},
        {"gc-depth-above-u32", R"({"newEpoch": 1, "validators": [], "consensusConfig": {"gcDepth": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 75"},
        {"zstd-as-text", R"([1, [], [null, null, null, null, null, "true"]])",
         "invalid type: string \"true\", expected a boolean at line 1 column 45"},
        {"request-array-too-short", "[5, []]",
         "invalid length 2, expected struct SubmitEpochChangeRequest with 3 elements at line 1 column 7"},
        {"validator-array-too-short", R"([1, [[1, "a"]], null])",
         "invalid length 2, expected struct ValidatorInfoRequest with 9 elements at line 1 column 13"},
        {"consensus-array-too-short", "[1, [], [1]]",
         "invalid length 1, expected struct EpochConsensusConfigRequest with 6 elements at line 1 column 11"},
        {"request-array-too-long", "[5, [], null, 1]", "trailing characters at line 1 column 15"},
        {"array-trailing-comma", "[5, [], null,]", "trailing comma at line 1 column 14"},
        {"object-trailing-comma", R"({"newEpoch": 1, "validators": [],})", "trailing comma at line 1 column 34"},
        {"second-value", R"({"newEpoch": 1, "validators": []} {"newEpoch": 2})",
         "trailing characters at line 1 column 35"},
        {"nesting-of-129", nested_request(129), "recursion limit exceeded at line 1 column 173"},
    };
    // Each refused text must give exactly the expected message, including its position.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(request_error(c.text), c.expected);
    }
}

// The reply is this kit record itself, read from the reply's text like any other.
TEST(KitReadTest, EpochChangeResponseReadsBackAndIsRefused) {
    // Each text is read, then written back: the undeclared "epoch" key is dropped, and the
    // positional [false] comes out keyed.
    testing::expect_round_trips<SubmitEpochChangeResponse>({
        {"undeclared-key-skipped", R"({"success": true, "epoch": 2})", R"({"success":true})"},
        {"positional", "[false]", R"({"success":false})"},
    });
    // A short array is reported by its length and the one element the struct expects; a long array
    // is reported as having too many elements.
    testing::expect_errors<SubmitEpochChangeResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct SubmitEpochChangeResponse with 1 element"},
        {"two-elements", "[true, 1]", "invalid length 2, expected fewer elements in array"},
    });
}

// Reads from an already parsed nlohmann ordered_json tree instead of from text, so these messages
// carry no line or column. Key matching is case-sensitive, as the "Success" case shows.
TEST(KitReadTest, EpochChangeResponseFromTheValueTree) {
    using nlohmann::ordered_json;
    EXPECT_EQ(json::from_json_value<SubmitEpochChangeResponse>(ordered_json::parse(R"({"success": true})")).success,
              true);

    expect_texts({
        {"success-as-text", tree_error<SubmitEpochChangeResponse>(R"({"success": "true"})"),
         "invalid type: string \"true\", expected a boolean"},
        {"success-missing", tree_error<SubmitEpochChangeResponse>(R"({"Success": true})"), "missing field `success`"},
        {"response-empty-array", tree_error<SubmitEpochChangeResponse>("[]"),
         "invalid length 0, expected struct SubmitEpochChangeResponse with 1 element"},
    });
}

// The reply is written as compact keyed JSON, with no spaces.
TEST(KitWriterTest, EpochChangeResultAsPythonReceivesIt) {
    expect_texts({
        {"send_admin_transaction", written(SubmitEpochChangeResponse{true}), R"({"success":true})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc {
namespace {

using Json = nlohmann::ordered_json;
using velmo::test::own_failure_message;

// Every TCP-host refusal shares this opening; not_a_tcp_host appends the address and the closing
// "')".
constexpr std::string_view TCP_HOST_OPEN =
    "Invalid network service address: must be a TCP-host multiaddr of the shape "
    "/{ip4,ip6,dns,dns4,dns6}/<host>/tcp/<port> (canonically followed by /http or /https) (got '";

std::string not_a_tcp_host(std::string_view shown) { return std::string(TCP_HOST_OPEN) + std::string(shown) + "')"; }

// The network service address comes first because most cases vary only that. The default consensus
// and subdag sync addresses are valid TCP addresses, and the other fields are fixed to the values
// wire_entry writes.
types::ValidatorInfoRequest validator(std::string network_service, std::string consensus = "/ip4/192.0.2.1/tcp/9000",
                                      std::string subdag_sync = "/ip4/192.0.2.1/tcp/9001") {
    return {1000, std::move(consensus), std::move(subdag_sync), std::move(network_service), "validator-1.example",
            "authority", "protocol", "network", "signing"};
}

// The wire entry's JSON text, or the failure's message.
std::string converted_or_failure(const types::ValidatorInfoRequest& input) {
    // converted is assigned only when the conversion and the dump both finish without throwing.
    std::string converted;
    // own_failure_message returns "no error" when the lambda throws nothing, which the line below
    // relies on.
    const std::string failure = own_failure_message(
        [&] { converted = json::to_json_value(convert_validator_info_request(input)).dump(); });
    return failure == "no error" ? converted : failure;
}

// The expected wire JSON for one validator built by validator(). Stake, hostname and keys are
// fixed to match, and the three addresses are spliced in as given, so callers pass their canonical
// forms.
std::string wire_entry(std::string_view consensus, std::string_view subdag_sync, std::string_view network_service) {
    return R"({"stake":1000,"consensusAddress":")" + std::string(consensus) + R"(","subdagSyncAddress":")" +
           std::string(subdag_sync) + R"(","networkServiceAddress":")" + std::string(network_service) +
           R"(","hostname":"validator-1.example","authorityKey":"authority","protocolKey":"protocol",)"
           R"("networkKey":"network","signingKey":"signing"})";
}

// Only the network service address must pass the TCP-host check. The consensus and subdag sync
// addresses only need to parse, and empty ones go out as "". Addresses are checked in this order:
// network service, consensus, subdag sync. The first failure is reported, showing the canonical
// form of the refused address.
TEST(AdminEpochChangeTest, ValidatorAddressesAreCheckedAndWrittenCanonically) {
    const std::string consensus = "/ip4/192.0.2.1/tcp/9000";
    const std::string subdag = "/ip4/192.0.2.1/tcp/9001";
    struct Case {
        const char* name;
        types::ValidatorInfoRequest input;
        std::string expected;  // the wire entry, or the failure's message
    };
    const Case cases[] = {
        {"ip4-tcp", validator("/ip4/192.0.2.1/tcp/8000"), wire_entry(consensus, subdag, "/ip4/192.0.2.1/tcp/8000")},
        {"ip4-tcp-https", validator("/ip4/192.0.2.1/tcp/8000/https"),
         wire_entry(consensus, subdag, "/ip4/192.0.2.1/tcp/8000/https")},
        {"one-more-component-of-any-protocol", validator("/ip4/192.0.2.1/tcp/8000/ws"),
         wire_entry(consensus, subdag, "/ip4/192.0.2.1/tcp/8000/ws")},
        {"ip6-written-canonically", validator("/ip6/2001:0DB8:0:0:0:0:0:0001/tcp/0443/"),
         wire_entry(consensus, subdag, "/ip6/2001:db8::1/tcp/443")},
        {"dns", validator("/dns/node.example/tcp/80/http"),
         wire_entry(consensus, subdag, "/dns/node.example/tcp/80/http")},
        {"dns4", validator("/dns4/node.example/tcp/443/https"),
         wire_entry(consensus, subdag, "/dns4/node.example/tcp/443/https")},
        {"dns6", validator("/dns6/node.example/tcp/1"), wire_entry(consensus, subdag, "/dns6/node.example/tcp/1")},
        {"others-need-only-parse",
         validator("/ip4/192.0.2.1/tcp/8000", "/ip4/192.0.2.1/udp/9000", "/dnsaddr/x.example"),
         wire_entry("/ip4/192.0.2.1/udp/9000", "/dnsaddr/x.example", "/ip4/192.0.2.1/tcp/8000")},
        {"others-empty", validator("/ip4/192.0.2.1/tcp/8000", "", ""), wire_entry("", "", "/ip4/192.0.2.1/tcp/8000")},
        // The network service address must name a TCP host; the message shows the parsed, canonical form.
        {"udp", validator("/ip4/192.0.2.1/udp/8000"), not_a_tcp_host("/ip4/192.0.2.1/udp/8000")},
        {"udp-canonical-in-message", validator("/ip6/2001:DB8:0:0:0:0:0:1/udp/0080/"),
         not_a_tcp_host("/ip6/2001:db8::1/udp/80")},
        {"two-more-components", validator("/ip4/192.0.2.1/tcp/8000/https/ws"),
         not_a_tcp_host("/ip4/192.0.2.1/tcp/8000/https/ws")},
        {"host-alone", validator("/ip4/192.0.2.1"), not_a_tcp_host("/ip4/192.0.2.1")},
        {"dnsaddr-host", validator("/dnsaddr/node.example/tcp/1"), not_a_tcp_host("/dnsaddr/node.example/tcp/1")},
        {"port-first", validator("/tcp/8000/ip4/192.0.2.1"), not_a_tcp_host("/tcp/8000/ip4/192.0.2.1")},
        {"empty", validator(""), not_a_tcp_host("")},
        // Texts that are no multiaddress, with the parser's reason.
        {"host-and-port", validator("192.0.2.1:8000"), "Invalid network service address: invalid multiaddr"},
        {"bad-ip4", validator("/ip4/256.0.0.1/tcp/1"),
         "Invalid network service address: failed to parse: invalid ip4 address"},
        {"port-above-u16", validator("/ip4/192.0.2.1/tcp/65536"),
         "Invalid network service address: failed to parse: tcp port is not a number from 0 to 65535"},
        {"unknown-protocol", validator("/ip4/192.0.2.1/sctp/1"),
         "Invalid network service address: unknown protocol string: sctp"},
        {"bad-consensus", validator("/ip4/192.0.2.1/tcp/8000", "192.0.2.1:9000"),
         "Invalid consensus address: invalid multiaddr"},
        {"bad-subdag-sync", validator("/ip4/192.0.2.1/tcp/8000", consensus, "/ip4/1.2.3"),
         "Invalid subdag sync address: failed to parse: invalid ip4 address"},
        // The network service address is checked first.
        {"network-service-before-others", validator("nope", "nope", "nope"),
         "Invalid network service address: invalid multiaddr"},
        {"tcp-host-before-others", validator("/ip4/192.0.2.1/udp/1", "nope", "nope"),
         not_a_tcp_host("/ip4/192.0.2.1/udp/1")},
    };
    // Each validator is converted alone, and the result or the failure message is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted_or_failure(c.input), c.expected);
    }
}

using AdminNodeTest = velmo::test::LocalNodeTest;

// On the wire, "08000" is written as 8000, the IPv6 loopback as ::1, and the empty consensus
// address as "". The config's unset fields go out as null. Each call appears in params_sent as a
// one-element array.
TEST_F(AdminNodeTest, SendsTheCheckedRequestWithCanonicalAddresses) {
    types::SubmitEpochChangeRequest request;
    request.new_epoch = 1000;
    request.validators = {validator("/ip4/192.0.2.1/tcp/08000/http"),
                          validator("/dns4/b.example/tcp/443/https", "", "/ip6/0:0:0:0:0:0:0:1/udp/1")};
    types::EpochConsensusConfigRequest config;
    config.num_leaders_per_round = 4294967295;
    config.max_transaction_size_bytes = 18446744073709551615u;
    config.zstd_compression = false;
    request.consensus_config = config;
    // A copy of the request is kept so the check after the call can show that sending does not
    // change the caller's record.
    const types::SubmitEpochChangeRequest before = request;
    EXPECT_TRUE(client().send_admin_transaction(request).success);
    EXPECT_EQ(request, before);

    // An epoch that does not move forward is refused by the node, which the answer says; no consensus parameters
    // go out as null.
    request.consensus_config.reset();
    request.validators.clear();
    // Sending epoch 1000 a second time gets success false from the node as an ordinary answer, not
    // as a failure.
    EXPECT_FALSE(client().send_admin_transaction(request).success);

    EXPECT_EQ(node().params_sent(),
              (std::vector<std::string>{
                  R"([{"version":0,"newEpoch":1000,"validators":[)" +
                      wire_entry("/ip4/192.0.2.1/tcp/9000", "/ip4/192.0.2.1/tcp/9001", "/ip4/192.0.2.1/tcp/8000/http") +
                      "," + wire_entry("", "/ip6/::1/udp/1", "/dns4/b.example/tcp/443/https") +
                      R"(],"consensusConfig":{"numLeadersPerRound":4294967295,"maxTransactionsInBlockBytes":null,)"
                      R"("maxNumTransactionsInBlock":null,"maxTransactionSizeBytes":18446744073709551615,)"
                      R"("gcDepth":null,"zstdCompression":false}}])",
                  R"([{"version":0,"newEpoch":1000,"validators":[],"consensusConfig":null}])"}));
}

// The first validator is valid and the second has a udp network service address. The call fails
// with the second one's message before anything is sent, so all validators are checked before the
// request goes out.
TEST_F(AdminNodeTest, NothingIsSentWhenAValidatorIsRefused) {
    types::SubmitEpochChangeRequest request;
    request.new_epoch = 2000;
    request.validators = {validator("/ip4/192.0.2.1/tcp/8000"), validator("/ip4/192.0.2.2/udp/8000")};
    EXPECT_EQ(own_failure_message([&] { (void)client().send_admin_transaction(request); }),
              not_a_tcp_host("/ip4/192.0.2.2/udp/8000"));
    // The node's log stays empty, confirming that no request left the client.
    EXPECT_EQ(node().params_sent(), std::vector<std::string>{});
}

TEST_F(AdminNodeTest, AnAnswerWithoutSuccessIsTheCallsFailure) {
    // The node is set to answer submitEpochChange with an empty object. The client then fails on
    // the missing success field, with the parse message prefixed by "Failed to parse result: ".
    node().add_knob({{"kind", "result"}, {"method", "submitEpochChange"}, {"result", Json::object()}});
    EXPECT_EQ(own_failure_message([&] { (void)client().send_admin_transaction({}); }),
              "Failed to parse result: missing field `success`");
}

}  // namespace
}  // namespace velmo::rpc
