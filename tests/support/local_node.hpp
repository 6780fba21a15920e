#pragma once
// The local node (tools/localnode/node.py) in a process of its own, for GoogleTest programs:
//
//   velmo::test::LocalNode node;        // python node.py --port 0, then waits (bounded) for "PORT <n>"
//   client_for(node.url());             // http://127.0.0.1:<n>
//                                       // the destructor stops the node by its process id
//
// The build gives VELMO_PYTHON (the interpreter that builds the package, which has PyNaCl) and
// VELMO_LOCALNODE_SCRIPT (the node's path) to every test program.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/child_process.hpp"

namespace velmo::test {

inline constexpr std::chrono::seconds LOCAL_NODE_START_TIMEOUT{30};

class LocalNode {
public:
    // Starts the node on a free port. Throws std::runtime_error when it cannot be started or has not printed its
    // port within LOCAL_NODE_START_TIMEOUT; the process is stopped before the throw.
    LocalNode()
        : m_process("local node", {VELMO_PYTHON, VELMO_LOCALNODE_SCRIPT, "--port", "0"}),
          m_port(m_process.read_port(LOCAL_NODE_START_TIMEOUT)),
          m_url("http://127.0.0.1:" + std::to_string(m_port)) {}

    // The destructor stops the node (SIGTERM, then SIGKILL when it has not ended within CHILD_STOP_TIMEOUT) and
    // reaps it.

    [[nodiscard]] const std::string& url() const noexcept { return m_url; }
    [[nodiscard]] std::uint16_t port() const noexcept { return m_port; }
    [[nodiscard]] pid_t pid() const noexcept { return m_process.pid(); }

private:
    ChildProcess m_process;
    std::uint16_t m_port;
    std::string m_url;
};

}  // namespace velmo::test
