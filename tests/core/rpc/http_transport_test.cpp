// The transport's certificate check: on unless both URL parsers see a local host; and libcurl's allocations, counted.
#include "core/rpc/http_transport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/rpc/libcurl_memory.hpp"

namespace velmo::rpc {
namespace {

struct VerifyCase {
    const char* name;
    const char* url;
    bool verifies;
};

TEST(HttpTransportTest, CertificatesAreCheckedUnlessTheHostIsLocal) {
    const VerifyCase cases[] = {
        {"localhost", "https://localhost:4104/", false},
        {"upper-case", "https://LOCALHOST:4104/", false},
        {"ipv4", "https://127.0.0.1:4104/", false},
        {"ipv4-shorthand", "https://127.1/", false},
        {"ipv6", "https://[::1]:4104/", false},
        {"ipv6-long", "https://[0:0:0:0:0:0:0:1]/", false},
        {"with-user", "https://user@localhost/", false},
        {"remote", "https://devnet.velmo.network:4100", true},
        {"ipv4-neighbour", "https://127.0.0.2/", true},
        {"trailing-dot", "https://localhost./", true},
        // The URL standard ends the host at the backslash, and libcurl is handed its serialisation,
        // "https://localhost/@example.com/": it connects to localhost.
        {"backslash-before-at-sign", "https://localhost\\@example.com/", false},
        {"no-url", "not a url", true},
        {"scheme-less", "localhost:4104", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HttpTransport(c.url).verifies_certificates(), c.verifies);
    }
}

// libcurl allocates through the kit's counting functions, by which a reply head refused for its length is told from
// memory that ran out.
TEST(HttpTransportTest, LibcurlAllocatesThroughTheCountingFunctions) {
    const HttpTransport transport("http://127.0.0.1:4104/");
    EXPECT_EQ(libcurl_memory::failed_allocations(), std::optional<std::uint64_t>(0));
}

}  // namespace
}  // namespace velmo::rpc
