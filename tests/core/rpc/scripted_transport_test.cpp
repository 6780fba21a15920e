// A client over a transport other than HTTP: the seam that lets tests script the node's replies, and what the
// client tells the transport of each request: whether it may go out again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "resend_printer.hpp"

namespace velmo::rpc {
namespace {

class RecordingTransport final : public Transport {
public:
    explicit RecordingTransport(std::vector<std::string>& bodies) : m_bodies(bodies) {}
    HttpReply post_json(const std::string& body, Resend) override {
        m_bodies.push_back(body);
        return {200, R"({"jsonrpc":"2.0","id":1,"result":42})", {}};
    }

private:
    std::vector<std::string>& m_bodies;
};

TEST(ScriptedTransportTest, RequestsGoToTheTransportAndItsRepliesAreRead) {
    std::vector<std::string> bodies;
    HttpRpcClient client("ftp://not.used", std::make_unique<RecordingTransport>(bodies));
    EXPECT_EQ(client.url(), "ftp://not.used");
    EXPECT_EQ(client.call<std::uint64_t>("getBalance", nlohmann::ordered_json::array({nullptr})), 42u);
    EXPECT_EQ(client.call<std::uint64_t>("getBalance", nlohmann::ordered_json::array({nullptr})), 42u);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], R"({"jsonrpc":"2.0","id":1,"method":"getBalance","params":[null]})");
    EXPECT_EQ(bodies[1], R"({"jsonrpc":"2.0","id":2,"method":"getBalance","params":[null]})");
}

// Keeps whether each request may go out again, and fails every exchange as a node out of reach would, so that an
// operation ends after its first request.
class UnreachableTransport final : public Transport {
public:
    explicit UnreachableTransport(std::vector<Resend>& resends) : m_resends(resends) {}
    HttpReply post_json(const std::string&, Resend resend) override {
        m_resends.push_back(resend);
        return {std::nullopt, {}, "unreachable"};
    }

private:
    std::vector<Resend>& m_resends;
};

struct ResendCase {
    const char* name;
    std::function<void(HttpRpcClient&)> call;
    Resend resend;
};

const nlohmann::ordered_json NULL_PARAMS = nlohmann::ordered_json::array({nullptr});
const ledger::Pubkey KEY{};

TEST(ScriptedTransportTest, OnlyARequestKnownToReadMayBeSentAgain) {
    const ResendCase cases[] = {
        {"send_transaction", [](HttpRpcClient& c) { (void)c.send_transaction({}); }, Resend::Never},
        {"send_and_confirm_transaction", [](HttpRpcClient& c) { (void)c.send_and_confirm_transaction({}); },
         Resend::Never},
        {"request_airdrop", [](HttpRpcClient& c) { (void)c.request_airdrop(KEY, 1); }, Resend::Never},
        {"request_airdrop_and_confirm", [](HttpRpcClient& c) { (void)c.request_airdrop_and_confirm(KEY, 1); },
         Resend::Never},
        {"send_admin_transaction", [](HttpRpcClient& c) { (void)c.send_admin_transaction({}); }, Resend::Never},
        {"call-sendTransaction", [](HttpRpcClient& c) { (void)c.call("sendTransaction", NULL_PARAMS); },
         Resend::Never},
        {"call-requestAirdrop", [](HttpRpcClient& c) { (void)c.call("requestAirdrop", NULL_PARAMS); },
         Resend::Never},
        {"call-submitEpochChange", [](HttpRpcClient& c) { (void)c.call("submitEpochChange", NULL_PARAMS); },
         Resend::Never},
        // Reads, through each of the client's ways of making a request.
        {"get_health", [](HttpRpcClient& c) { (void)c.get_health(); }, Resend::Allowed},
        {"get_balance", [](HttpRpcClient& c) { (void)c.get_balance(KEY); }, Resend::Allowed},
        {"get_cluster_nodes", [](HttpRpcClient& c) { (void)c.get_cluster_nodes(); }, Resend::Allowed},
        {"get_block", [](HttpRpcClient& c) { (void)c.get_block(1, std::nullopt); }, Resend::Allowed},
        {"is_blockhash_valid", [](HttpRpcClient& c) { (void)c.is_blockhash_valid({}); }, Resend::Allowed},
        {"call-getBalance", [](HttpRpcClient& c) { (void)c.call("getBalance", NULL_PARAMS); }, Resend::Allowed},
        // A method not known to read goes out once, whatever it is: one without a rule, and a read's name in
        // another case (the names are compared byte for byte).
        {"call-without-a-rule", [](HttpRpcClient& c) { (void)c.call("sendRawMemo", NULL_PARAMS); }, Resend::Never},
        {"call-other-case", [](HttpRpcClient& c) { (void)c.call("GetBalance", NULL_PARAMS); }, Resend::Never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Resend> resends;
        HttpRpcClient client("http://not.used", std::make_unique<UnreachableTransport>(resends));
        EXPECT_THROW(c.call(client), error::VelmoError);
        EXPECT_EQ(resends, std::vector<Resend>{c.resend});
    }
}

}  // namespace
}  // namespace velmo::rpc
