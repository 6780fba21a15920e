#pragma once
// What the block, threshold-key and epoch-change tests share:
//
//   own_failure_message([&] { ... });   // the message of the client's own failure, or "no error"
//
//   class XTest : public NodeTest {};    // one local node (support/local_node.hpp) per test suite, with
//   client.get_block(...);              //   a client of it,
//   control.add_knob({...});            //   its control paths: a knob changes the node's next replies,
//   params_sent("getBlock");            //   and the params of the requests it received since the last reset
//
//   run_python(script, {args...});      // the standard output of VELMO_PYTHON -c script args...
//
// Every exchange and every child process is bounded in time, so a node that stops answering fails the test
// instead of hanging it.
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "http_test_server.hpp"
#include "support/local_node.hpp"

extern char** environ;

namespace velmo::rpc::testing {

inline constexpr long CONTROL_TIMEOUT_SECONDS = 30;
inline constexpr auto PYTHON_TIMEOUT = std::chrono::seconds(30);

/// The local node's control paths (/__control/...), over an HTTP exchange of their own without any proxy.
class NodeControl {
public:
    explicit NodeControl(std::string node_url) : m_base(std::move(node_url) + "/__control") {}

    /// Adds a knob that changes the node's next replies (tools/localnode/README.md).
    void add_knob(const nlohmann::ordered_json& knob) const { (void)exchange("POST", "/knobs", knob.dump()); }
    /// The JSON-RPC requests the node received, oldest first: {"seq", "method", "id", "path", "headers", "body"}.
    nlohmann::ordered_json requests() const { return exchange("GET", "/requests", {})["requests"]; }
    /// Clears the knobs and the request log.
    void reset() const { (void)exchange("POST", "/reset", "{}"); }
    /// The faucet, threshold key, configuration hash prefix and fee of the node.
    nlohmann::ordered_json info() const { return exchange("GET", "/info", {}); }

private:
    nlohmann::ordered_json exchange(const char* method, std::string_view path, const std::string& body) const {
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
        if (!handle) throw std::runtime_error("node control: no curl handle");
        const std::string url = m_base + std::string(path);
        std::string reply;
        CURL* easy = handle.get();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, CONTROL_TIMEOUT_SECONDS);
        if (!body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* out) {
            static_cast<std::string*>(out)->append(data, size);
            return size;
        });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK ||
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            throw std::runtime_error("node control: " + std::string(method) + " " + url + " failed: " + reply);
        }
        return nlohmann::ordered_json::parse(reply);
    }

    std::string m_base;
};

/// The message of the failure that `run` throws, which must be the client's own (`Rpc`, code 0, no status);
/// "no error" when it throws nothing.
inline std::string own_failure_message(const std::function<void()>& run) {
    try {
        run();
    } catch (const error::VelmoError& error) {
        EXPECT_EQ(error.kind(), error::ErrorKind::Rpc);
        EXPECT_EQ(error.rpc_details()->code, 0);
        EXPECT_FALSE(error.rpc_details()->status.has_value());
        return error.detail();
    }
    return "no error";
}

/// Runs VELMO_PYTHON -c `script` with `args` (with tools/localnode importable) and returns its standard output.
/// Throws std::runtime_error when it cannot start, fails, or has not ended within PYTHON_TIMEOUT (it is killed).
inline std::string run_python(const std::string& script, std::initializer_list<std::string> args) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("python: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    std::string python = VELMO_PYTHON;
    std::string flag = "-c";
    // The folder of the node's modules goes first and is taken off argv before the script runs.
    const std::string node_script = VELMO_LOCALNODE_SCRIPT;
    std::string program = "import sys; sys.path.insert(0, sys.argv.pop(1))\n" + script;
    std::vector<std::string> owned{node_script.substr(0, node_script.rfind('/'))};
    owned.insert(owned.end(), args);
    std::vector<char*> argv{python.data(), flag.data(), program.data()};
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        throw std::runtime_error("python: cannot run " + python);
    }
    const auto deadline = std::chrono::steady_clock::now() + PYTHON_TIMEOUT;
    std::string output;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe_ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char chunk[4096];
        const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
        if (got <= 0) break;
        output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("python failed: " + output);
    return output;
}

/// A fixture with one local node for the whole test suite; each test starts with its knobs and log cleared.
class NodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::clear_proxy_environment();
        s_node = std::make_unique<test::LocalNode>();
    }
    static void TearDownTestSuite() { s_node.reset(); }
    void SetUp() override { control.reset(); }

    /// The compact params of every request the node received since the last reset (of `method` alone when
    /// given), in order.
    std::vector<std::string> params_sent(std::string_view method = {}) const {
        std::vector<std::string> params;
        for (const nlohmann::ordered_json& request : control.requests()) {
            if (method.empty() || request["method"].get<std::string>() == method) {
                params.push_back(nlohmann::ordered_json::parse(request["body"].get<std::string>())["params"].dump());
            }
        }
        return params;
    }

    static inline std::unique_ptr<test::LocalNode> s_node;
    NodeControl control{s_node->url()};
    HttpRpcClient client{s_node->url()};
};

}  // namespace velmo::rpc::testing
