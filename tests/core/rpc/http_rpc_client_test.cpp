// The client over HTTP: against a test server of this folder, the exact envelope with one header of ours, one
// connection reused, distinct ids from concurrent calls, large bodies, unusable URLs, failed exchanges, the
// proxies (https through a CONNECT proxy of this folder), the certificate checks, and which requests go out again
// on a fresh connection; against the local node, the id each call takes.
#include "core/rpc/http_rpc_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client_test_support.hpp"
#include "core/error/velmo_error.hpp"
#include "http_test_server.hpp"
#include "support/failure.hpp"
#include "support/no_proxy.hpp"

namespace velmo::rpc {
namespace {

using error::ErrorKind;
using Json = nlohmann::ordered_json;
using test_support::TestServer;

const Json HEALTH_PARAMS = Json::array({Json{{"version", 0}}});

using velmo::test::clear_proxy_environment;
using velmo::test::Failure;

// What a failed getHealth call threw.
Failure failure_of(HttpRpcClient& client) {
    return velmo::test::failure_of([&] { (void)client.call("getHealth", HEALTH_PARAMS); });
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The id inside the request body that the echo path sends back.
std::uint64_t echoed_id(const Json& echo) { return Json::parse(echo["body"].get<std::string>())["id"].get<std::uint64_t>(); }

// A proxy variable set for the life of one test, whatever its checks find.
class ProxyVariable {
public:
    ProxyVariable(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ProxyVariable() { unsetenv(m_name); }
    ProxyVariable(const ProxyVariable&) = delete;
    ProxyVariable& operator=(const ProxyVariable&) = delete;

private:
    const char* m_name;
};

class HttpRpcClientTest : public ::testing::Test {
protected:
    void SetUp() override { clear_proxy_environment(); }
    TestServer server{TestServer::Scheme::Http};
};

TEST_F(HttpRpcClientTest, FirstRequestIsTheExactEnvelopeWithOneHeaderOfOurs) {
    HttpRpcClient client(server.url("127.0.0.1", "/echo"));
    const Json first = client.call("getHealth", HEALTH_PARAMS);
    EXPECT_EQ(first["body"], R"({"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]})");
    EXPECT_EQ(first["requestLine"], "POST /echo HTTP/1.1");
    // libcurl's own Host, Accept and Content-Length, and our Content-Type; nothing else (no Expect either).
    std::vector<std::string> names;
    for (const auto& header : first["headers"]) names.push_back(header[0].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept", "Content-Type", "Content-Length"}));
    EXPECT_EQ(first["headers"][2][1], "application/json");

    const Json second = client.call("getClusterNodes", Json::array({nullptr}));
    EXPECT_EQ(second["body"], R"({"jsonrpc":"2.0","id":2,"method":"getClusterNodes","params":[null]})");
    EXPECT_EQ(client.url(), server.url("127.0.0.1", "/echo"));
}

TEST_F(HttpRpcClientTest, CallsReuseOneConnection) {
    HttpRpcClient client(server.url("127.0.0.1", "/echo"));
    const Json first = client.call("getHealth", HEALTH_PARAMS);
    for (int i = 0; i < 5; ++i) {
        const Json next = client.call("getHealth", HEALTH_PARAMS);
        EXPECT_EQ(next["peerPort"], first["peerPort"]);
        EXPECT_EQ(next["connections"], 1);
    }
}

TEST_F(HttpRpcClientTest, ConcurrentCallsOfOneClientAllGetDistinctIds) {
    constexpr std::size_t THREADS = MAX_IDLE_HANDLES;
    constexpr std::size_t CALLS = 20;
    HttpRpcClient client(server.url("localhost", "/echo"));
    std::vector<std::vector<std::uint64_t>> ids(THREADS);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < CALLS; ++i) {
                try {
                    ids[t].push_back(echoed_id(client.call("getHealth", HEALTH_PARAMS)));
                } catch (const std::exception& error) {
                    ADD_FAILURE() << error.what();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::uint64_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    ASSERT_EQ(all.size(), THREADS * CALLS);
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), THREADS * CALLS);
    // Each handle keeps its connection: never more connections than calls in flight at once.
    EXPECT_LE(client.call("getHealth", HEALTH_PARAMS)["connections"].get<std::size_t>(), THREADS);
}

TEST_F(HttpRpcClientTest, LargeBodiesGoOutWhole) {
    HttpRpcClient client(server.url("127.0.0.1", "/echo"));
    const std::string big(3 << 20, 'x');
    const Json echo = client.call("sendTransaction", Json::array({big}));
    EXPECT_EQ(echo["body"], write_request_body(1, "sendTransaction", Json::array({big})));
    for (const auto& header : echo["headers"]) EXPECT_NE(header[0], "Expect");
}

struct RefusalCase {
    const char* name;
    std::string url;
    std::string text;
};

TEST_F(HttpRpcClientTest, UnusableUrlsFailWithNetworkBeforeAnyConnection) {
    const std::string port = std::to_string(server.port());
    const std::string needs_scheme = R"(invalid URL: no scheme (an endpoint URL starts with "http://" or "https://"))";
    const RefusalCase cases[] = {
        {"other-scheme", "ftp://127.0.0.1:" + port + "/echo",
         "Network error: unsupported URL scheme \"ftp\" in \"ftp://127.0.0.1:" + port +
             "/echo\": only http and https are allowed"},
        // A host and port read as a scheme and a path: told what an endpoint URL starts with.
        {"host-and-port", "localhost:" + port, "Network error: " + needs_scheme},
        {"domain-and-port", "node.example.com:" + port, "Network error: " + needs_scheme},
        {"host-port-and-path", "localhost:" + port + "/echo?api-key=KEY", "Network error: " + needs_scheme},
        // Without "//" after another scheme, nothing after it is shown.
        {"opaque-path", "mailto:user@example.com",
         "Network error: unsupported URL scheme \"mailto\" in \"mailto:***\": only http and https are allowed"},
        {"file", "file:///etc/hostname",
         "Network error: unsupported URL scheme \"file\" in \"file:///etc/hostname\": only http and https are allowed"},
        // A URL without a scheme says what it lacks; another URL that does not parse is quoted by its scheme and
        // host as far as they were read.
        {"address-and-port", "127.0.0.1:" + port, "Network error: " + needs_scheme},
        {"empty", "", "Network error: " + needs_scheme},
        {"not-a-url", "not a url", "Network error: " + needs_scheme},
        {"port-without-host", "http://:" + port + "/echo", "Network error: invalid URL \"http://\": empty host"},
        {"bad-port", "http://127.0.0.1:99999/", "Network error: invalid URL \"http://127.0.0.1\": invalid port number"},
        {"secrets-of-another-scheme", "ftp://user:PASSWORD@127.0.0.1:" + port + "/?api-key=KEY",
         "Network error: unsupported URL scheme \"ftp\" in \"ftp://user:***@127.0.0.1:" + port +
             "/?***\": only http and https are allowed"},
        {"secrets-of-a-bad-url", "http://user:PASSWORD@127.0.0.1:99999/?api-key=KEY",
         "Network error: invalid URL \"http://127.0.0.1\": invalid port number"},
        {"secrets-without-a-scheme", "user:PASSWORD@127.0.0.1:" + port + "/?api-key=KEY",
         "Network error: unsupported URL scheme \"user\" in \"user:***\": only http and https are allowed"},
        {"secrets-in-a-fragment", "ftp://127.0.0.1:" + port + "/#KEY?api-key=KEY",
         "Network error: unsupported URL scheme \"ftp\" in \"ftp://127.0.0.1:" + port +
             "/#***\": only http and https are allowed"},
        {"secrets-after-no-scheme", "//user:PASSWORD@127.0.0.1/?api-key=KEY", "Network error: " + needs_scheme},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRpcClient client(c.url);
        EXPECT_EQ(client.url(), c.url);
        const Failure failure = failure_of(client);
        EXPECT_EQ(failure.kind, ErrorKind::Network);
        EXPECT_EQ(failure.text, c.text);
    }
    HttpRpcClient working(server.url("127.0.0.1", "/echo"));
    EXPECT_EQ(working.call("getHealth", HEALTH_PARAMS)["connections"], 1);  // none of the above connected
}

struct ExchangeFailureCase {
    const char* name;
    std::string url;
    ErrorKind kind;
    std::string text;  // the whole text of an `Rpc` error; a part of libcurl's text for `Network`
    std::optional<std::uint16_t> status;
    std::int64_t code;
};

TEST_F(HttpRpcClientTest, FailedExchangesEndTheCall) {
    const std::string ended_in_head =
        "Network error: Reply ended before its head was complete: the connection closed inside the headers";
    const std::string head_refused =
        "Network error: Reply head refused: one of its lines is longer than the kit accepts (100 KiB or more, line end "
        "included)";
    const ExchangeFailureCase cases[] = {
        {"connection-refused", "http://127.0.0.1:1/", ErrorKind::Network, "Failed to connect to 127.0.0.1 port 1",
         std::nullopt, 0},
        {"closed-without-reply", server.url("127.0.0.1", "/drop"), ErrorKind::Network, "Network error: ",
         std::nullopt, 0},
        {"success-body-cut-off", server.url("127.0.0.1", "/cut/200"), ErrorKind::Network,
         "transfer closed with 90 bytes remaining to read", std::nullopt, 0},
        {"failure-body-cut-off", server.url("127.0.0.1", "/cut/500"), ErrorKind::Rpc,
         "RPC error: Unable to read response body", 500, 500},
        {"redirect-not-followed", server.url("127.0.0.1", "/redirect"), ErrorKind::Rpc, "RPC error: moved", 302, 302},
        // A reply that ends inside its head: in the status line, in a header, after its last header, inside the
        // blank line (libcurl takes the last two for a whole head); and one that ends after it.
        {"cut-in-the-status-line", server.url("127.0.0.1", "/cut-head/10"), ErrorKind::Network,
         "Network error: Empty reply from server", std::nullopt, 0},
        {"cut-in-a-header", server.url("127.0.0.1", "/cut-head/25"), ErrorKind::Network, ended_in_head, std::nullopt,
         0},
        {"cut-before-the-blank-line", server.url("127.0.0.1", "/cut-head/68"), ErrorKind::Network, ended_in_head,
         std::nullopt, 0},
        {"cut-inside-the-blank-line", server.url("127.0.0.1", "/cut-head/69"), ErrorKind::Network, ended_in_head,
         std::nullopt, 0},
        {"cut-after-the-head", server.url("127.0.0.1", "/cut-head/70"), ErrorKind::Network,
         "Network error: transfer closed with 2 bytes remaining to read", std::nullopt, 0},
        // libcurl refuses a head line of 100 KiB or more, and calls it out of memory.
        {"head-line-too-long", server.url("127.0.0.1", "/long-head-line/200000"), ErrorKind::Network, head_refused,
         std::nullopt, 0},
        {"head-line-of-100-kib", server.url("127.0.0.1", "/long-head-line/102400"), ErrorKind::Network, head_refused,
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRpcClient client(c.url);
        const Failure failure = failure_of(client);
        EXPECT_EQ(failure.kind, c.kind);
        if (c.kind == ErrorKind::Rpc) {
            EXPECT_EQ(failure.text, c.text);
        } else {
            EXPECT_TRUE(contains(failure.text, c.text)) << failure.text;
        }
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.code, c.code);
    }
    // A head line just short of libcurl's limit is read as any other.
    HttpRpcClient within_the_limit(server.url("127.0.0.1", "/long-head-line/102399"));
    EXPECT_EQ(within_the_limit.call<std::string>("getHealth", HEALTH_PARAMS), "ok");
}

// A reply from the test server's RAW_REPLIES, whose head or trailer libcurl refuses or which ends inside its head, the
// server keeping the connection open after the refused ones. Each row: the reply's name there and the call's text
// (none: the call is answered); a close inside a status line is a reply of nothing, after which a read goes again on
// a fresh connection when its own was a kept-alive one.
struct RawReplyCase {
    const char* name;
    std::optional<std::string> failure;
    bool read_again_when_kept_alive = false;
};

// Each way of reaching the server: the URL, the proxy variable that leads there (none: straight), whether the reply
// comes on a kept-alive connection (the second request of its connection) or on a fresh one, and the bytes of a
// proxy's answer to CONNECT that libcurl counts into the size of the reply's heads (on the connection it came on).
struct Way {
    const char* name;
    std::string url;
    const char* proxy_variable;
    std::string proxy;
    bool kept_alive;
    std::size_t connect_answer_bytes;
};

std::vector<RawReplyCase> raw_reply_cases(const Way& way) {
    const std::string ended_in_head =
        "Network error: Reply ended before its head was complete: the connection closed inside the headers";
    const auto too_large = [&](std::size_t counted) {
        return "Network error: Too large response headers: " + std::to_string(counted + way.connect_answer_bytes) +
               " > 307200";
    };
    return {
        {"header-without-colon", "Network error: Header without colon"},
        {"negative-content-length", "Network error: Invalid Content-Length: value"},
        {"text-content-length", "Network error: Invalid Content-Length: value"},
        {"nul-byte-in-a-header", "Network error: Nul byte in header"},
        // libcurl counts up to the line that takes the head over its limit: here the status line and six lines.
        {"head-over-300-kib", too_large(17 + 6 * 60'000)},
        {"continue-then-header-without-colon", "Network error: Header without colon"},
        // The interim head counts too (its status line, three lines and its blank line).
        {"heads-over-300-kib-with-a-continue", too_large(23 + 2 + 17 + 6 * 60'000)},
        // Bytes of the reply came before the close: no empty reply.
        {"continue-then-close", ended_in_head},
        // libcurl shows nothing of a status line that never ended.
        {"status-line-cut", "Network error: Empty reply from server", true},
        {"longest-trailer-line", std::nullopt},
        {"trailer-line-too-long",
         "Network error: Reply trailer refused: one of its lines is longer than the kit accepts (more than 4,093 "
         "bytes before its line end)"},
    };
}

TEST(HttpRpcClientReplyHeadTest, ARefusedHeadNamesItsFaultAndOnlyAConnectionThatEndedIsCalledSo) {
    clear_proxy_environment();
    TestServer plain(TestServer::Scheme::Http);
    TestServer tls(TestServer::Scheme::Https);
    const test_support::ConnectProxy tunnel;
    // "HTTP/1.1 200 Connection established" and the blank line.
    constexpr std::size_t CONNECT_ANSWER = 39;
    const Way ways[] = {
        {"fresh", plain.url("127.0.0.1", "/echo"), nullptr, "", false, 0},
        {"kept-alive", plain.url("127.0.0.1", "/echo"), nullptr, "", true, 0},
        {"through-an-http-proxy", "http://velmo-proxied.invalid/echo", "http_proxy", plain.url("127.0.0.1", ""), true,
         0},
        {"over-tls-through-a-tunnel", tls.url("127.0.0.1", "/echo"), "https_proxy", tunnel.url(std::nullopt), false,
         CONNECT_ANSWER},
        {"over-tls-through-a-tunnel-kept-alive", tls.url("127.0.0.1", "/echo"), "https_proxy",
         tunnel.url(std::nullopt), true, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::optional<ProxyVariable> proxy;
        if (way.proxy_variable != nullptr) proxy.emplace(way.proxy_variable, way.proxy);
        for (const RawReplyCase& c : raw_reply_cases(way)) {
            SCOPED_TRACE(c.name);
            HttpRpcClient client(way.url);
            Json ask{{"rawReply", c.name}};
            if (way.kept_alive) {
                (void)client.call("getHealth", HEALTH_PARAMS);
                ask["reused"] = true;
            }
            Json answer;
            const std::optional<error::VelmoError> error =
                velmo::test::velmo_error_of([&] { answer = client.call("getHealth", Json::array({ask})); });
            const bool read_again = way.kept_alive && c.read_again_when_kept_alive;
            EXPECT_EQ(error ? std::optional(error->text()) : std::nullopt, read_again ? std::nullopt : c.failure);
            if (error) {
                EXPECT_EQ(error->kind(), ErrorKind::Network);
            }
            if (!c.failure) {
                EXPECT_EQ(answer, "ok");  // the reply was read whole
            }
            EXPECT_NO_THROW((void)client.call("getHealth", HEALTH_PARAMS));  // the client is none the worse
        }
    }
}

TEST_F(HttpRpcClientTest, ProxyComesFromTheEnvironment) {
    const ProxyVariable http_proxy("http_proxy", server.url("127.0.0.1", ""));
    HttpRpcClient client("http://velmo-proxied.invalid/echo");
    const Json first = client.call("getHealth", HEALTH_PARAMS);
    EXPECT_EQ(first["requestLine"], "POST http://velmo-proxied.invalid/echo HTTP/1.1");
    for (std::uint64_t id = 2; id <= 6; ++id) {
        const Json next = client.call("getHealth", HEALTH_PARAMS);
        EXPECT_EQ(echoed_id(next), id);
        EXPECT_EQ(next["peerPort"], first["peerPort"]);
    }
}

struct TlsCase {
    const char* name;
    std::string url;
    bool accepted;
};

TEST(HttpRpcClientTlsTest, CertificatesAreCheckedExceptForLocalHosts) {
    clear_proxy_environment();
    TestServer server(TestServer::Scheme::Https);
    const std::string port = std::to_string(server.port());
    const TlsCase cases[] = {
        {"ipv4", server.url("127.0.0.1", "/echo"), true},
        {"localhost", server.url("localhost", "/echo"), true},
        {"ipv4-shorthand", server.url("127.1", "/echo"), true},
        {"not-local", server.url("127.0.0.2", "/echo"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRpcClient client(c.url);
        if (c.accepted) {
            EXPECT_EQ(echoed_id(client.call("getHealth", HEALTH_PARAMS)), 1u);
        } else {
            const Failure failure = failure_of(client);
            EXPECT_EQ(failure.kind, ErrorKind::Network);
            EXPECT_TRUE(contains(failure.text, "certificate")) << failure.text;
        }
    }
    // libcurl is handed the URL standard's serialisation, "https://localhost:<port>/@127.0.0.2/echo", so the host
    // that the certificate decision reads is the one connected to: localhost, whose test server knows no such path.
    HttpRpcClient backslash("https://localhost:" + port + "\\@127.0.0.2/echo");
    const Failure failure = failure_of(backslash);
    EXPECT_EQ(failure.kind, ErrorKind::Rpc);
    EXPECT_EQ(failure.status, 404);
}

struct TunnelCase {
    const char* name;
    std::optional<std::string> asked;   // the credentials that the proxy asks for
    std::optional<std::string> given;   // those in the proxy variable
    std::optional<std::string> failure;  // the text of every call, or none when they are answered
};

TEST(HttpRpcClientProxyTest, HttpsGoesThroughAConnectProxyInOneTunnel) {
    clear_proxy_environment();
    TestServer node(TestServer::Scheme::Https);
    const TunnelCase cases[] = {
        {"no-credentials", std::nullopt, std::nullopt, std::nullopt},
        {"credentials", "user:secret", "user:secret", std::nullopt},
        {"wrong-credentials", "user:secret", "user:wrong", "Network error: CONNECT tunnel failed, response 407"},
    };
    constexpr std::uint64_t CALLS = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::ConnectProxy proxy(c.asked);
        const ProxyVariable https_proxy("https_proxy", proxy.url(c.given));
        HttpRpcClient client(node.url("127.0.0.1", "/echo"));
        std::optional<Json> first;
        for (std::uint64_t id = 1; id <= CALLS; ++id) {
            if (c.failure) {
                EXPECT_EQ(failure_of(client).text, *c.failure);
                continue;
            }
            const Json echo = client.call("getHealth", HEALTH_PARAMS);
            EXPECT_EQ(echoed_id(echo), id);
            if (!first) first = echo;
            // One tunnel: the server sees one connection from the proxy's one port.
            EXPECT_EQ(echo["connections"], (*first)["connections"]);
            EXPECT_EQ(echo["peerPort"], (*first)["peerPort"]);
        }
    }
}

// A proxy that closes inside its answer to CONNECT: the request never went, and libcurl says so; no reply's head was
// cut.
TEST(HttpRpcClientProxyTest, AProxyThatClosesInsideItsAnswerIsNoCutReply) {
    clear_proxy_environment();
    const test_support::ConnectProxy proxy;
    const ProxyVariable https_proxy("https_proxy", proxy.url(std::nullopt));
    HttpRpcClient client("https://answer-cut.invalid/echo");
    EXPECT_EQ(failure_of(client).text, "Network error: Proxy CONNECT aborted");
}

// A request whose exchange the server ends without any byte of reply, on a kept-alive connection (the second request
// of its connection) or on any. Each row: the method, how the exchange ends, whether the URL is an https one
// reached through a CONNECT proxy, and the call's failure (none: it is answered after the server read it twice).
struct ResendCase {
    const char* name;
    const char* method;
    const char* ending;
    bool through_proxy;
    std::optional<std::string> failure;
};

TEST(HttpRpcClientResendTest, AReadMayGoAgainOnAFreshConnectionAnyOtherRequestNever) {
    clear_proxy_environment();
    TestServer plain(TestServer::Scheme::Http);
    TestServer tls(TestServer::Scheme::Https);
    const test_support::ConnectProxy proxy;
    const ProxyVariable https_proxy("https_proxy", proxy.url(std::nullopt));
    const std::string closed = "Network error: Empty reply from server";
    const std::string reset = "Network error: Recv failure: Connection reset by peer";
    const ResendCase cases[] = {
        {"read-closed", "getHealth", "close", false, std::nullopt},
        {"read-reset", "getBalance", "reset", false, std::nullopt},
        {"transaction-closed", "sendTransaction", "close", false, closed},
        {"transaction-reset", "sendTransaction", "reset", false, reset},
        {"airdrop-closed", "requestAirdrop", "close", false, closed},
        {"epoch-change-reset", "submitEpochChange", "reset", false, reset},
        // A method that no rule says reads (a write whose rule was forgotten) goes out once, as a write does.
        {"without-a-rule-closed", "sendRawMemo", "close", false, closed},
        // The second tunnel's CONNECT is no part of the request: a read goes again, a transaction still never.
        {"read-through-a-tunnel", "getHealth", "close", true, std::nullopt},
        {"transaction-through-a-tunnel", "sendTransaction", "close", true, closed},
    };
    const auto ended = [](const char* ending, bool reused) {
        Json end{{"withoutReply", ending}};
        if (reused) end["reused"] = true;
        return Json::array({end});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestServer& server = c.through_proxy ? tls : plain;
        HttpRpcClient client(server.url("127.0.0.1", "/echo"));
        const auto requests_read = [](const Json& echo) { return echo["requests"].get<std::uint64_t>(); };
        const std::uint64_t before = requests_read(client.call("getHealth", HEALTH_PARAMS));
        if (c.failure) {
            const Failure failure =
                velmo::test::failure_of([&] { (void)client.call(c.method, ended(c.ending, true)); });
            EXPECT_EQ(failure.kind, ErrorKind::Network);
            EXPECT_EQ(failure.text, *c.failure);
            // As a fresh connection fails in the same situation.
            HttpRpcClient fresh(server.url("127.0.0.1", "/echo"));
            EXPECT_EQ(velmo::test::failure_of([&] { (void)fresh.call(c.method, ended(c.ending, false)); }).text,
                      *c.failure);
        } else {
            EXPECT_EQ(requests_read(client.call(c.method, ended(c.ending, true))), before + 2);  // read twice
        }
        // The next call works: the server has read the request once and the fresh client's once, or it twice.
        EXPECT_EQ(requests_read(client.call("getHealth", HEALTH_PARAMS)), before + 3);
    }
}

// A node that closes every kept-alive connection as a request comes on it (a balancer's keep-alive race): each read
// takes one resend however many went before it on the client, refused resends of state-changing requests included.
// (libcurl before 8.17 counts resends on its handle across transfers, and gives up at the sixth.)
TEST(HttpRpcClientResendTest, EveryExchangeKeepsTheResendThatHttpAllows) {
    clear_proxy_environment();
    TestServer server(TestServer::Scheme::Http);
    const Json closed_when_reused = Json::array({Json{{"withoutReply", "close"}, {"reused", true}}});
    const auto requests_read = [&](HttpRpcClient& client) {
        return client.call("getHealth", closed_when_reused)["requests"].get<std::uint64_t>();
    };
    {
        SCOPED_TRACE("reads");
        HttpRpcClient client(server.url("127.0.0.1", "/echo"));
        std::uint64_t read = requests_read(client);  // the first request of its connection: answered at once
        for (int i = 0; i < 30; ++i) {
            const std::uint64_t now = requests_read(client);
            EXPECT_EQ(now, read + 2) << "read " << i;  // on the kept-alive connection, then again on a fresh one
            read = now;
        }
    }
    {
        SCOPED_TRACE("airdrops, then reads");
        HttpRpcClient client(server.url("127.0.0.1", "/echo"));
        std::uint64_t read = requests_read(client);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(velmo::test::failure_of([&] { (void)client.call("requestAirdrop", closed_when_reused); }).text,
                      "Network error: Empty reply from server")
                << "airdrop " << i;
            // The airdrop was read once; the read after it goes on a fresh connection, each one after that on the
            // kept-alive one and then again.
            std::uint64_t now = requests_read(client);
            EXPECT_EQ(now, read + 2) << "airdrop " << i;
            for (int j = 0; j < 4; ++j) {
                read = now;
                now = requests_read(client);
                EXPECT_EQ(now, read + 2) << "airdrop " << i << ", read " << j;
            }
            read = now;
        }
    }
}

}  // namespace
}  // namespace velmo::rpc

namespace velmo::rpc::test {
namespace {

TEST_F(ClientParamsTest, EachCallTakesTheNextId) {
    client().get_health();
    client().get_cluster_nodes();
    // Two lookups of a transaction the node does not have, then the time-out.
    (void)failure_of([&] { (void)client().confirm_transaction(Z, ConfirmationSettings{2, 1}); });
    std::vector<std::uint64_t> ids;
    for (const Json& request : node().requests()) ids.push_back(request["id"].get<std::uint64_t>());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmo::rpc::test
