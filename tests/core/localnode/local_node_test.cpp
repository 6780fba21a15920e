// The test helper that runs the local node: it starts the node on a free port, the node answers JSON-RPC at the
// URL it gives, and its destructor stops and reaps the process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "support/local_node.hpp"

namespace velmo::test {
namespace {

// One HTTP exchange on a connection of its own; returns everything the node sent until it closed.
std::string post(std::uint16_t port, std::string_view body) {
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{30, 0};  // a reply that never comes fails the test instead of hanging it
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                    "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + std::string(body);
        if (send(connection, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            ssize_t got = 0;
            while ((got = recv(connection, chunk, sizeof chunk, 0)) > 0) {
                reply.append(chunk, static_cast<std::size_t>(got));
            }
        }
    }
    close(connection);
    return reply;
}

constexpr std::string_view GET_HEALTH = R"({"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]})";

TEST(LocalNode, AnswersAtItsUrl) {
    LocalNode node;
    EXPECT_EQ(node.url(), "http://127.0.0.1:" + std::to_string(node.port()));
    const std::string reply = post(node.port(), GET_HEALTH);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":\"ok\"}"), std::string::npos) << reply;
}

TEST(LocalNode, TwoNodesTakeTwoPorts) {
    LocalNode first;
    LocalNode second;
    EXPECT_NE(first.port(), second.port());
}

TEST(LocalNode, DestructorStopsAndReapsTheProcess) {
    pid_t pid = 0;
    {
        LocalNode node;
        pid = node.pid();
        ASSERT_EQ(kill(pid, 0), 0);
    }
    // Reaped: the process id names no process any more, not even a zombie.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace velmo::test
