#pragma once
// Starts tests/core/rpc/http_test_server.py as a subprocess for the transport tests and stops it by its process
// id. Every wait is bounded: the port must arrive within START_BOUND, and a watchdog kills the server once
// LIFETIME_BOUND has passed, which ends any call still waiting on it.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace velmo::rpc::test_support {

inline constexpr auto START_BOUND = std::chrono::seconds(30);
inline constexpr auto LIFETIME_BOUND = std::chrono::seconds(90);
inline constexpr auto STOP_BOUND = std::chrono::seconds(5);

/// Proxy settings that libcurl reads; a test that talks to the local server runs without them.
inline void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

class TestServer {
public:
    enum class Scheme { Http, Https };

    explicit TestServer(Scheme scheme) : m_scheme(scheme) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        std::string python = VELMO_PYTHON;
        std::string script = std::string(VELMO_RPC_TEST_DIR) + "/http_test_server.py";
        std::string tls = "--tls";
        std::vector<char*> argv = {python.data(), script.data()};
        if (scheme == Scheme::Https) argv.push_back(tls.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        m_stdout = pipe_ends[0];
        if (spawned != 0) {
            close(m_stdout);
            throw std::runtime_error("could not start the test server");
        }
        m_watchdog = std::thread([this] { watch(); });
        try {
            m_port = static_cast<std::uint16_t>(std::stoi(read_first_line()));
        } catch (...) {
            stop();
            throw;
        }
    }

    ~TestServer() { stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const noexcept { return m_port; }

    /// "<scheme>://<host>:<port><path>".
    std::string url(std::string_view host, std::string_view path) const {
        return std::string(m_scheme == Scheme::Https ? "https://" : "http://") + std::string(host) + ":" +
               std::to_string(m_port) + std::string(path);
    }

private:
    std::string read_first_line() {
        const auto deadline = std::chrono::steady_clock::now() + START_BOUND;
        std::string line;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{m_stdout, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                throw std::runtime_error("the test server did not report its port in time");
            }
            char c = 0;
            if (read(m_stdout, &c, 1) != 1) throw std::runtime_error("the test server stopped before its port");
            if (c == '\n') return line;
            line += c;
        }
    }

    void watch() {
        std::unique_lock lock(m_mutex);
        if (!m_stopping.wait_for(lock, LIFETIME_BOUND, [this] { return m_stopped; })) {
            kill(m_pid, SIGKILL);  // a call that waits too long ends with the server gone
        }
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_stopping.notify_all();
        if (m_watchdog.joinable()) m_watchdog.join();
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + STOP_BOUND;
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(m_stdout);
    }

    Scheme m_scheme;
    pid_t m_pid = 0;
    int m_stdout = -1;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::thread m_watchdog;
};

}  // namespace velmo::rpc::test_support
