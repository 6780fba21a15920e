// A client over a transport other than HTTP: the seam that lets tests script the node's replies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/rpc/http_rpc_client.hpp"

namespace velmo::rpc {
namespace {

class RecordingTransport final : public Transport {
public:
    explicit RecordingTransport(std::vector<std::string>& bodies) : m_bodies(bodies) {}
    HttpReply post_json(const std::string& body) override {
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

}  // namespace
}  // namespace velmo::rpc
