#pragma once
// What the tests of the client's operations share: one local node per test suite with its control paths (knobs,
// request log, accounts), a transport that plays scripted replies, and the failure a call threw.
//
//   class MyTest : public LocalNodeTest {};        // the node starts once for the suite; each test starts with
//   TEST_F(MyTest, ...) {                          // no knobs and an empty request log
//       client().get_balance(key);
//       EXPECT_EQ(node().last_params("getBalance"), R"([{"version":0,"address":"..."}])");
//   }
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "core/transaction/builder.hpp"
#include "http_test_server.hpp"
#include "support/local_node.hpp"

namespace velmo::rpc::test {

using Json = nlohmann::ordered_json;

/// A control request that gets no answer within this bound fails the test instead of hanging it.
inline constexpr long CONTROL_TIMEOUT_SECONDS = 30;

/// The local node's control paths, over a libcurl handle of their own.
class NodeControl {
public:
    explicit NodeControl(std::string url) : m_url(std::move(url)) {}

    /// Clears the knobs and the request log.
    void reset() { exchange("POST", "/__control/reset", "{}"); }
    /// The next `count` requests of `method` get what `knob` says (see tools/localnode/README.md).
    void add_knob(Json knob) { exchange("POST", "/__control/knobs", knob.dump()); }
    /// Sets an account: {"pubkey", "kelvin", "owner"?, "data"? (base64), "executable"?}.
    void set_account(Json account) { exchange("POST", "/__control/accounts", account.dump()); }
    /// The JSON-RPC requests received since the last reset, oldest first.
    Json requests() { return Json::parse(exchange("GET", "/__control/requests", {}))["requests"]; }
    /// The bodies of the requests of `method`, oldest first.
    std::vector<Json> bodies_of(std::string_view method) {
        std::vector<Json> bodies;
        for (const Json& request : requests()) {
            if (request["method"] == method) bodies.push_back(Json::parse(request["body"].get<std::string>()));
        }
        return bodies;
    }
    /// The "params" of the last request of `method` as compact JSON text; fails the test when there is none.
    std::string last_params(std::string_view method) {
        const std::vector<Json> bodies = bodies_of(method);
        if (bodies.empty()) {
            ADD_FAILURE() << "no request of " << method;
            return {};
        }
        return bodies.back()["params"].dump();
    }

private:
    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    std::string exchange(const char* verb, std::string_view path, const std::string& body) {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
        const std::string url = m_url + std::string(path);
        std::string reply;
        long status = 0;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, CONTROL_TIMEOUT_SECONDS);
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        if (!body.empty()) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
        const CURLcode code = curl_easy_perform(curl.get());
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK || status != 200) {
            throw std::runtime_error("control " + std::string(path) + " failed: " + curl_easy_strerror(code) + " " +
                                     std::to_string(status) + " " + reply);
        }
        return reply;
    }

    std::string m_url;
};

/// One local node for all the tests of a suite; each test starts with no knobs and an empty request log, and
/// with a client of its own (ids from 1) whose waits run on a virtual clock.
class LocalNodeTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        rpc::test_support::clear_proxy_environment();
        s_node = std::make_unique<velmo::test::LocalNode>();
        s_control = std::make_unique<NodeControl>(s_node->url());
    }
    static void TearDownTestSuite() {
        s_control.reset();
        s_node.reset();
    }

protected:
    void SetUp() override {
        s_control->reset();
        m_client = std::make_unique<HttpRpcClient>(s_node->url(), m_clock);
    }

    static NodeControl& node() { return *s_control; }
    static const std::string& node_url() { return s_node->url(); }
    HttpRpcClient& client() { return *m_client; }
    runtime::VirtualClock& clock() { return m_clock; }

private:
    inline static std::unique_ptr<velmo::test::LocalNode> s_node;
    inline static std::unique_ptr<NodeControl> s_control;
    runtime::VirtualClock m_clock;
    std::unique_ptr<HttpRpcClient> m_client;
};

/// What a failed call threw.
struct Failure {
    error::ErrorKind kind = error::ErrorKind::Io;
    std::string text;
    std::optional<std::uint16_t> status;
    std::int64_t code = 0;

    friend bool operator==(const Failure&, const Failure&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) {
    return out << error::error_kind_name(failure.kind) << " \"" << failure.text << "\" status "
               << (failure.status ? std::to_string(*failure.status) : "none") << " code " << failure.code;
}

/// The `Rpc` failure that an operation finds itself: code 0, no status.
inline Failure client_failure(std::string message) {
    return {error::ErrorKind::Rpc, "RPC error: " + message, std::nullopt, 0};
}

/// Runs `operation` and returns what it threw; a failure of the test when it threw nothing or something else.
inline Failure failure_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const error::VelmoError& error) {
        Failure failure{error.kind(), error.text(), std::nullopt, 0};
        if (const auto& details = error.rpc_details()) {
            failure.status = details->status;
            failure.code = details->code;
        }
        return failure;
    }
    ADD_FAILURE() << "the operation succeeded";
    return {};
}

/// A transport that plays one scripted result (or whole reply body) per request, in order, and keeps the request
/// bodies. Running out of replies fails the test and answers HTTP 500.
class ScriptedTransport final : public Transport {
public:
    struct Script {
        std::deque<std::string> replies;  // reply bodies, each with status 200
        std::vector<std::string> bodies;  // request bodies received
    };

    explicit ScriptedTransport(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    HttpReply post_json(const std::string& body) override {
        m_script->bodies.push_back(body);
        if (m_script->replies.empty()) {
            ADD_FAILURE() << "no scripted reply for " << body;
            return {500, "no scripted reply", {}};
        }
        std::string reply = std::move(m_script->replies.front());
        m_script->replies.pop_front();
        return {200, std::move(reply), {}};
    }

    /// A reply body whose "result" is `result` (JSON text).
    static std::string result(std::string_view result) {
        return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(result) + "}";
    }

private:
    std::shared_ptr<Script> m_script;
};

/// A fresh key that the node has never seen.
inline ledger::Pubkey fresh_key() { return ledger::Keypair::generate().pubkey(); }

/// A keyring of one fresh key pair.
inline keyring::Keyring fresh_keyring() {
    return keyring::Keyring("test", ledger::Keypair::generate(), std::nullopt, std::nullopt);
}

/// A transfer of `kelvins` from the keyring's active key to `to`, built and signed by the kit's builder with the
/// node's configuration hash prefix, valid from now (the node's clock is the system's).
inline crypto::Bytes signed_transfer(HttpRpcClient& client, const keyring::Keyring& from, const ledger::Pubkey& to,
                                     std::uint64_t kelvins) {
    transaction::TransactionBuilder builder(from.pubkey(), runtime::system_clock().now_ms(),
                                            client.get_config_hash_prefix());
    builder.add_transfer_instruction(from.pubkey(), to, kelvins);
    return builder.sign(from);
}

/// The first signature of signed transaction bytes (one signature: a count byte of 1, then the signature).
inline ledger::Signature first_signature(const crypto::Bytes& transaction) {
    ledger::Signature::Array bytes{};
    std::copy_n(transaction.begin() + 1, bytes.size(), bytes.begin());
    return ledger::Signature(bytes);
}

}  // namespace velmo::rpc::test
