#pragma once
// A GoogleTest fixture with one local node for all the tests of a suite:
//
//   class MyTest : public velmo::test::LocalNodeTest {};   // the node starts once for the suite; each test starts
//   TEST_F(MyTest, ...) {                                 // with no knobs and an empty request log
//       client().get_balance(key);
//       EXPECT_EQ(node().last_params("getBalance"), R"([{"version":0,"address":"..."}])");
//   }
//
// Each test has a client of its own (request ids from 1) whose waits run on a virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "support/local_node.hpp"
#include "support/no_proxy.hpp"
#include "support/node_control.hpp"

namespace velmo::test {

class LocalNodeTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        clear_proxy_environment();
        s_node = std::make_unique<LocalNode>();
        s_control = std::make_unique<NodeControl>(s_node->url());
    }
    static void TearDownTestSuite() {
        s_control.reset();
        s_node.reset();
    }

protected:
    void SetUp() override {
        s_control->reset();
        m_client = std::make_unique<rpc::HttpRpcClient>(s_node->url(), m_clock);
    }

    static const NodeControl& node() { return *s_control; }
    static const std::string& node_url() { return s_node->url(); }
    rpc::HttpRpcClient& client() { return *m_client; }
    runtime::VirtualClock& clock() { return m_clock; }

private:
    inline static std::unique_ptr<LocalNode> s_node;
    inline static std::unique_ptr<NodeControl> s_control;
    runtime::VirtualClock m_clock;
    std::unique_ptr<rpc::HttpRpcClient> m_client;
};

}  // namespace velmo::test
