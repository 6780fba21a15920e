// The epoch change: each validator's addresses checked and written canonically, and against the local node's
// request log, what goes out on success and that nothing goes out when a validator is refused.
#include "core/rpc/network.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/json/writer.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "support/failure.hpp"
#include "support/local_node_test.hpp"

namespace velmo::rpc {
namespace {

using Json = nlohmann::ordered_json;
using velmo::test::own_failure_message;

constexpr std::string_view TCP_HOST_OPEN =
    "Invalid network service address: must be a TCP-host multiaddr of the shape "
    "/{ip4,ip6,dns,dns4,dns6}/<host>/tcp/<port> (canonically followed by /http or /https) (got '";

std::string not_a_tcp_host(std::string_view shown) { return std::string(TCP_HOST_OPEN) + std::string(shown) + "')"; }

// Only the network service address has to be given. Consensus and subdag sync default to TCP
// addresses on ports 9000 and 9001 that convert unchanged, and the other fields are fixed so that
// wire_entry can spell the same entry.
types::ValidatorInfoRequest validator(std::string network_service, std::string consensus = "/ip4/192.0.2.1/tcp/9000",
                                      std::string subdag_sync = "/ip4/192.0.2.1/tcp/9001") {
    // The braced values follow the field order that wire_entry writes: stake, consensus, subdag
    // sync, network service, hostname, then the four keys.
    return {1000, std::move(consensus), std::move(subdag_sync), std::move(network_service), "validator-1.example",
            "authority", "protocol", "network", "signing"};
}

// The wire entry's JSON text, or the failure's message.
std::string converted_or_failure(const types::ValidatorInfoRequest& input) {
    // Stays empty when the conversion throws, and then only the failure text is returned.
    std::string converted;
    const std::string failure = own_failure_message(
        [&] { converted = json::to_json_value(convert_validator_info_request(input)).dump(); });
    // The comparison with "no error" tells a normal return from a thrown failure, so one string
    // carries either outcome and each case needs a single expected text.
    return failure == "no error" ? converted : failure;
}

// Spells the expected JSON text with keys in the order the converter writes them. The comparison
// is textual, so another key order or spacing would not match even where the JSON is equal.
std::string wire_entry(std::string_view consensus, std::string_view subdag_sync, std::string_view network_service) {
    return R"({"stake":1000,"consensusAddress":")" + std::string(consensus) + R"(","subdagSyncAddress":")" +
           std::string(subdag_sync) + R"(","networkServiceAddress":")" + std::string(network_service) +
           R"(","hostname":"validator-1.example","authorityKey":"authority","protocolKey":"protocol",)"
           R"("networkKey":"network","signingKey":"signing"})";
}

// Each case runs one ValidatorInfoRequest through the conversion and expects either the canonical
// wire entry or the exact refusal text.
TEST(AdminEpochChangeTest, ValidatorAddressesAreCheckedAndWrittenCanonically) {
    const std::string consensus = "/ip4/192.0.2.1/tcp/9000";
    const std::string subdag = "/ip4/192.0.2.1/tcp/9001";
    struct Case {
        const char* name;
        types::ValidatorInfoRequest input;
        std::string expected;  // the wire entry, or the failure's message
    };
    // For example, "/ip6/2001:0DB8:0:0:0:0:0:0001/tcp/0443/" goes out as
    // "/ip6/2001:db8::1/tcp/443": the hex is lower-cased, the zero run compressed, the port's
    // leading zero dropped and the trailing slash removed. Consensus and subdag sync only need to
    // parse, so udp, dnsaddr and even empty texts pass unchanged there.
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
    for (const Case& c : cases) {
        // Tags any failing expectation with the case name, since every case shares one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted_or_failure(c.input), c.expected);
    }
}

using AdminNodeTest = velmo::test::LocalNodeTest;

// A request with two validators goes out with canonical addresses, then a refused request goes out
// too, and the node's log must show both parameter texts in order.
TEST_F(AdminNodeTest, SendsTheCheckedRequestWithCanonicalAddresses) {
    types::SubmitEpochChangeRequest request;
    request.new_epoch = 1000;
    // "/tcp/08000/http" must go out as "/tcp/8000/http". The second validator's empty consensus
    // and its "/ip6/0:0:0:0:0:0:0:1/udp/1" subdag sync go out as "" and "/ip6/::1/udp/1".
    request.validators = {validator("/ip4/192.0.2.1/tcp/08000/http"),
                          validator("/dns4/b.example/tcp/443/https", "", "/ip6/0:0:0:0:0:0:0:1/udp/1")};
    types::EpochConsensusConfigRequest config;
    // These are the largest unsigned 32-bit and 64-bit values, so the sent text shows they pass
    // through without narrowing or rounding. Fields left unset are written as null.
    config.num_leaders_per_round = 4294967295;
    config.max_transaction_size_bytes = 18446744073709551615u;
    config.zstd_compression = false;
    request.consensus_config = config;
    // The copy shows that canonical addresses appear only in what is sent, and the caller's
    // request is left as it was.
    const types::SubmitEpochChangeRequest before = request;
    EXPECT_TRUE(client().send_admin_transaction(request).success);
    EXPECT_EQ(request, before);

    // An epoch that does not move forward is refused by the node, which the answer says; no consensus parameters
    // go out as null.
    request.consensus_config.reset();
    request.validators.clear();
    // A refused epoch comes back as success false rather than as a thrown failure.
    EXPECT_FALSE(client().send_admin_transaction(request).success);

    // params_sent holds each call's parameter text in order: version 0, the canonical validators,
    // and consensusConfig written as null once the optional is reset.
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

// The first validator is acceptable and the second names a udp port, so the call throws the
// TCP-host refusal before any request leaves. Every validator is checked before anything is sent.
TEST_F(AdminNodeTest, NothingIsSentWhenAValidatorIsRefused) {
    types::SubmitEpochChangeRequest request;
    request.new_epoch = 2000;
    request.validators = {validator("/ip4/192.0.2.1/tcp/8000"), validator("/ip4/192.0.2.2/udp/8000")};
    EXPECT_EQ(own_failure_message([&] { (void)client().send_admin_transaction(request); }),
              not_a_tcp_host("/ip4/192.0.2.2/udp/8000"));
    EXPECT_EQ(node().params_sent(), std::vector<std::string>{});
}

TEST_F(AdminNodeTest, AnAnswerWithoutSuccessIsTheCallsFailure) {
    // The knob has the node answer submitEpochChange with an empty object. A reply lacking the
    // success field must then surface as this parse failure rather than as a false result.
    node().add_knob({{"kind", "result"}, {"method", "submitEpochChange"}, {"result", Json::object()}});
    EXPECT_EQ(own_failure_message([&] { (void)client().send_admin_transaction({}); }),
              "Failed to parse result: missing field `success`");
}

}  // namespace
}  // namespace velmo::rpc
