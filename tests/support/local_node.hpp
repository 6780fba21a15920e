#pragma once
// The local node (tools/localnode/node.py) in a process of its own, for GoogleTest programs:
//
//   velmo::test::LocalNode node;        // python node.py --port 0, then waits (bounded) for "PORT <n>"
//   client_for(node.url());             // http://127.0.0.1:<n>
//                                       // the destructor stops the node by its process id
//
// The node never runs inside the test process: a test's blocking call would leave it nobody to answer.
// The build gives VELMO_PYTHON (the interpreter that builds the package, which has PyNaCl) and
// VELMO_LOCALNODE_SCRIPT (the node's path) to every test program.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace velmo::test {

inline constexpr std::chrono::seconds LOCAL_NODE_START_TIMEOUT{30};
inline constexpr std::chrono::seconds LOCAL_NODE_STOP_TIMEOUT{5};

class LocalNode {
public:
    // Starts the node on a free port. Throws std::runtime_error when it cannot be started or has not printed its
    // port within LOCAL_NODE_START_TIMEOUT; the process is stopped before the throw.
    LocalNode() {
        spawn();
        try {
            m_port = read_port();
        } catch (...) {
            stop();
            throw;
        }
        m_url = "http://127.0.0.1:" + std::to_string(m_port);
    }

    // SIGTERM, then SIGKILL when the node has not ended within LOCAL_NODE_STOP_TIMEOUT; the process is reaped.
    ~LocalNode() { stop(); }

    LocalNode(const LocalNode&) = delete;
    LocalNode& operator=(const LocalNode&) = delete;

    [[nodiscard]] const std::string& url() const noexcept { return m_url; }
    [[nodiscard]] std::uint16_t port() const noexcept { return m_port; }
    [[nodiscard]] pid_t pid() const noexcept { return m_pid; }

private:
    static std::runtime_error failure(std::string_view what) {
        return std::runtime_error("local node: " + std::string(what));
    }

    void spawn() {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
            throw failure(std::string("pipe: ") + std::strerror(errno));
        }
        m_stdout = pipe_ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output is the pipe (dup2 clears close-on-exec), its standard input /dev/null.
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::string python = VELMO_PYTHON;
        std::string script = VELMO_LOCALNODE_SCRIPT;
        std::string port_flag = "--port";
        std::string any_port = "0";
        char* argv[] = {python.data(), script.data(), port_flag.data(), any_port.data(), nullptr};
        const int spawned = posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        if (spawned != 0) {
            m_pid = -1;
            close(m_stdout);
            m_stdout = -1;
            throw failure("cannot run " + python + ": " + std::strerror(spawned));
        }
    }

    // The n of the node's first line, "PORT <n>".
    std::uint16_t read_port() const {
        const auto deadline = std::chrono::steady_clock::now() + LOCAL_NODE_START_TIMEOUT;
        std::string line;
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{m_stdout, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                throw failure("no PORT line within the start time-out");
            }
            char chunk[64];
            const ssize_t got = read(m_stdout, chunk, sizeof chunk);
            if (got <= 0) {
                throw failure("the node ended before it listened");
            }
            line.append(chunk, static_cast<std::size_t>(got));
        }
        constexpr std::string_view prefix = "PORT ";
        std::uint16_t port = 0;
        const char* end = line.data() + line.size() - 1;
        const auto [rest, error] = std::from_chars(line.data() + prefix.size(), end, port);
        if (line.rfind(prefix, 0) != 0 || error != std::errc{} || rest != end || port == 0) {
            throw failure("unexpected first line: " + line);
        }
        return port;
    }

    void stop() noexcept {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + LOCAL_NODE_STOP_TIMEOUT;
            while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            m_pid = -1;
        }
        if (m_stdout >= 0) {
            close(m_stdout);
            m_stdout = -1;
        }
    }

    pid_t m_pid = -1;
    int m_stdout = -1;
    std::uint16_t m_port = 0;
    std::string m_url;
};

}  // namespace velmo::test
