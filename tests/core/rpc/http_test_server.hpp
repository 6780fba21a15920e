#pragma once
// Starts tests/core/rpc/http_test_server.py as a subprocess for the transport tests and stops it by its process
// id. Every wait is bounded: the port must arrive within START_BOUND, and a watchdog kills the server once
// LIFETIME_BOUND has passed, which ends any call still waiting on it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.hpp"

namespace velmo::rpc::test_support {

inline constexpr auto START_BOUND = std::chrono::seconds(30);
inline constexpr auto LIFETIME_BOUND = std::chrono::seconds(90);

class TestServer {
public:
    enum class Scheme { Http, Https };

    explicit TestServer(Scheme scheme)
        : m_scheme(scheme), m_process("test server", arguments(scheme)), m_watchdog([this] { watch(); }) {
        try {
            m_port = m_process.read_port(START_BOUND);
        } catch (...) {
            stop_watchdog();
            throw;
        }
    }

    /// The watchdog ends first, then the server is stopped and reaped.
    ~TestServer() { stop_watchdog(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const noexcept { return m_port; }

    /// "<scheme>://<host>:<port><path>".
    std::string url(std::string_view host, std::string_view path) const {
        return std::string(m_scheme == Scheme::Https ? "https://" : "http://") + std::string(host) + ":" +
               std::to_string(m_port) + std::string(path);
    }

private:
    static std::vector<std::string> arguments(Scheme scheme) {
        std::vector<std::string> argv{VELMO_PYTHON, std::string(VELMO_RPC_TEST_DIR) + "/http_test_server.py"};
        if (scheme == Scheme::Https) argv.emplace_back("--tls");
        return argv;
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

    Scheme m_scheme;
    velmo::test::ChildProcess m_process;  // declared before the watchdog, which may kill it
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::thread m_watchdog;
};

}  // namespace velmo::rpc::test_support
