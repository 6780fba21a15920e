#pragma once
// Starts the servers of this folder as subprocesses for the transport tests and stops them by their process ids:
// tests/core/rpc/http_test_server.py (HTTP or HTTPS) and tests/core/rpc/connect_proxy.py (a CONNECT proxy). Every
// wait is bounded: the port must arrive within START_BOUND, and a watchdog kills a server once LIFETIME_BOUND has
// passed, which ends any call still waiting on it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.hpp"

namespace velmo::rpc::test_support {

inline constexpr auto START_BOUND = std::chrono::seconds(30);
inline constexpr auto LIFETIME_BOUND = std::chrono::seconds(90);

/// One script of this folder run by VELMO_PYTHON, listening on the port that it prints first.
class ScriptServer {
public:
    ScriptServer(const char* name, std::string_view script, std::vector<std::string> arguments)
        : m_process(name, argv(script, std::move(arguments))), m_watchdog([this] { watch(); }) {
        try {
            m_port = m_process.read_port(START_BOUND);
        } catch (...) {
            stop_watchdog();
            throw;
        }
    }

    /// The watchdog ends first, then the server is stopped and reaped.
    ~ScriptServer() { stop_watchdog(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    std::uint16_t port() const noexcept { return m_port; }

private:
    static std::vector<std::string> argv(std::string_view script, std::vector<std::string> arguments) {
        std::vector<std::string> all{VELMO_PYTHON, std::string(VELMO_RPC_TEST_DIR) + "/" + std::string(script)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    void watch() {
        std::unique_lock lock(m_mutex);
        if (!m_stopping.wait_for(lock, LIFETIME_BOUND, [this] { return m_stopped; })) {
            m_process.kill();  // a call that waits too long ends with the server gone
        }
    }

    void stop_watchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_stopping.notify_all();
        if (m_watchdog.joinable()) m_watchdog.join();
    }

    velmo::test::ChildProcess m_process;  // declared before the watchdog, which may kill it
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::thread m_watchdog;
};

class TestServer {
public:
    enum class Scheme { Http, Https };

    explicit TestServer(Scheme scheme)
        : m_scheme(scheme),
          m_server("test server", "http_test_server.py",
                   scheme == Scheme::Https ? std::vector<std::string>{"--tls"} : std::vector<std::string>{}) {}

    std::uint16_t port() const noexcept { return m_server.port(); }

    /// "<scheme>://<host>:<port><path>".
    std::string url(std::string_view host, std::string_view path) const {
        return std::string(m_scheme == Scheme::Https ? "https://" : "http://") + std::string(host) + ":" +
               std::to_string(port()) + std::string(path);
    }

private:
    Scheme m_scheme;
    ScriptServer m_server;
};

/// A CONNECT proxy that tunnels to this machine only; with credentials ("user:password"), it asks for them.
class ConnectProxy {
public:
    explicit ConnectProxy(std::optional<std::string> credentials = std::nullopt)
        : m_server("connect proxy", "connect_proxy.py", arguments(credentials)) {}

    /// "http://[<credentials>@]127.0.0.1:<port>", as a proxy variable names it.
    std::string url(std::optional<std::string_view> credentials) const {
        const std::string user_info = credentials ? std::string(*credentials) + "@" : std::string();
        return "http://" + user_info + "127.0.0.1:" + std::to_string(m_server.port());
    }

private:
    static std::vector<std::string> arguments(const std::optional<std::string>& credentials) {
        if (!credentials) return {};
        return {"--credentials", *credentials};
    }

    ScriptServer m_server;
};

}  // namespace velmo::rpc::test_support
