#pragma once
// The proxy settings that libcurl reads from the environment. A test that talks to a server on this machine
// clears them first, so that its requests go straight to the server.
#include <cstdlib>

namespace velmo::test {

inline void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

}  // namespace velmo::test
