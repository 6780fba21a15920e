#pragma once
// A program in a process of its own, for tests that start a server or run a script: its standard output on a
// pipe, its standard input /dev/null, every wait bounded, and the process stopped by its id and reaped.
//
//   ChildProcess server("test server", {VELMO_PYTHON, script});
//   const std::uint16_t port = server.read_port(START_TIMEOUT);   // its first line, "PORT <n>"
//                                                                  // the destructor stops it (stop())
//
// A server never runs inside the test process: a test's blocking call would leave it nobody to answer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace velmo::test {

/// How long a stopped child has to end after SIGTERM before it gets SIGKILL.
inline constexpr std::chrono::seconds CHILD_STOP_TIMEOUT{5};

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    /// Starts `argv[0]` (a path) with `argv`. `name` leads every failure text ("local node: ..."). Throws
    /// std::runtime_error when it cannot be started.
    ChildProcess(std::string name, std::vector<std::string> argv) : m_name(std::move(name)) {
        int pipe_ends[2];
        // Close-on-exec: no other child started meanwhile keeps this pipe open.
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw failure(std::string("pipe: ") + std::strerror(errno));
        m_stdout = pipe_ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output is the pipe (dup2 clears close-on-exec), its standard input /dev/null.
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, argv.at(0).c_str(), &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        if (spawned != 0) {
            m_pid = -1;
            close(m_stdout);
            throw failure("cannot run " + argv[0] + ": " + std::strerror(spawned));
        }
    }

    /// stop().
    ~ChildProcess() { (void)stop(); }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The process id; -1 once the child is reaped.
    [[nodiscard]] pid_t pid() const noexcept { return m_pid; }

    /// The n of the child's first line, "PORT <n>" (1 to 65535), waiting at most `timeout`. Throws
    /// std::runtime_error when no whole line arrived in time, the output ended first, or the line is another.
    std::uint16_t read_port(std::chrono::milliseconds timeout) {
        const std::string line = read_line(Clock::now() + timeout);
        constexpr std::string_view prefix = "PORT ";
        std::uint16_t port = 0;
        const char* end = line.data() + line.size();
        const auto [rest, error] = std::from_chars(line.data() + std::min(prefix.size(), line.size()), end, port);
        if (!line.starts_with(prefix) || error != std::errc{} || rest != end || port == 0) {
            throw failure("unexpected first line: " + line);
        }
        return port;
    }

    /// Everything the child writes until it closes its output, waiting at most `timeout` in all. Throws
    /// std::runtime_error, with what arrived, when the output has not ended in time.
    std::string read_to_end(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (read_some(deadline)) {
        }
        return std::exchange(m_pending, {});
    }

    /// Waits at most `timeout` for the child to end by itself, then kills it; reaps it and returns its wait status
    /// (0 when it was already reaped).
    int wait(std::chrono::milliseconds timeout) noexcept {
        int status = 0;
        if (m_pid > 0) {
            const auto deadline = Clock::now() + timeout;
            pid_t ended = 0;
            while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (ended == 0) {
                ::kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_stdout >= 0) {
            close(m_stdout);
            m_stdout = -1;
        }
        return status;
    }

    /// SIGTERM, then wait(CHILD_STOP_TIMEOUT): SIGKILL when the child has not ended by then. Returns its wait status.
    int stop() noexcept {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
        return wait(CHILD_STOP_TIMEOUT);
    }

    /// SIGKILL now; the child is still reaped by wait() or stop(). Safe from another thread until then.
    void kill() const noexcept {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
    }

private:
    std::runtime_error failure(std::string_view what) const {
        return std::runtime_error(m_name + ": " + std::string(what));
    }

    // One read of what the child wrote, into m_pending, waiting until `deadline`; false at the end of the output.
    bool read_some(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{m_stdout, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            throw failure("no answer within the time-out; it wrote: " + m_pending);
        }
        char chunk[4096];
        const ssize_t got = read(m_stdout, chunk, sizeof chunk);
        if (got <= 0) return false;
        m_pending.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    // The first line, without its line break; what came after it stays in m_pending.
    std::string read_line(Clock::time_point deadline) {
        std::size_t end = 0;
        while ((end = m_pending.find('\n')) == std::string::npos) {
            if (!read_some(deadline)) throw failure("it ended before it wrote a whole line: " + m_pending);
        }
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return line;
    }

    std::string m_name;
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_pending;  // read from the pipe, not yet returned
};

}  // namespace velmo::test
