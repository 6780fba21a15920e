#pragma once
// The HTTP side of the node client: JSON bodies POSTed to one endpoint through libcurl's easy interface.
//
// Each transport keeps a small pool of easy handles. A handle keeps its connection open after an exchange, so
// calls reuse connections, and concurrent calls each take their own handle (a new one when the pool is empty).
// The transport sets no time-out and retries nothing of its own: an exchange waits for the peer. TCP keep-alive is
// on, so a peer that has gone away is noticed; redirects are not followed; proxies come from the environment as
// libcurl reads them (http_proxy, https_proxy, all_proxy and no_proxy, each also in upper case except HTTP_PROXY).
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/rpc/json_rpc.hpp"

struct curl_slist;

namespace velmo::rpc {

/// Idle handles kept for reuse; an exchange beyond them makes a handle of its own and closes it afterwards. Room
/// for the widest fan-out of the kit's own operations (a deployment confirms 25 chunk writes at once), so that
/// every batch reuses the connections of the one before instead of opening new ones.
inline constexpr std::size_t MAX_IDLE_HANDLES = 32;

/// Whether a request may go out a second time, on a fresh connection, when a reused connection failed before any
/// byte of the reply came: HTTP allows it for a request that only reads (the node may have read and run it, to no
/// effect), never for one that changes state on the node, which could then take effect twice.
enum class Resend { Allowed, Never };

/// Where a client's request bodies go: HTTP to the node, or a script in tests that drive the client's
/// operations without a server.
class Transport {
public:
    virtual ~Transport() = default;
    /// Delivers one request body and gives back what came of it. Whatever the peer does ends in the returned
    /// HttpReply; only running out of memory throws.
    virtual HttpReply post_json(const std::string& body, Resend resend) = 0;
};

class HttpTransport final : public Transport {
public:
    /// Reads `url` once by the URL Standard and hands libcurl its serialisation, so that the URL whose host
    /// decides below is the URL that is requested. Only http and https URLs are used (any other text fails every
    /// exchange before a connection), and server certificates are checked unless the URL names a local host.
    /// Throws Panic "Failed to build HTTP client: …" when libcurl cannot be set up.
    explicit HttpTransport(const std::string& url);
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    /// POSTs `body` with the one header Content-Type: application/json and reads the whole reply. When a reused
    /// connection fails before any byte of the reply, libcurl sends the request again on a fresh one; with
    /// Resend::Never that is refused once any byte of the request was written (a proxy's CONNECT, its
    /// authentication and the TLS set-up are no part of the request), and the exchange fails as it would on a
    /// fresh connection. A line of the reply's head or of a chunked body's trailer that libcurl refuses for its length
    /// fails the exchange with messages::HEAD_LINE_TOO_LONG or TRAILER_LINE_TOO_LONG, and a connection that ends
    /// inside the head with messages::REPLY_ENDED_IN_HEAD. Throws std::bad_alloc when memory runs out.
    HttpReply post_json(const std::string& body, Resend resend) override;

    /// Whether this transport checks server certificates (it does for every URL that is not local).
    bool verifies_certificates() const noexcept { return m_verify_certificates; }

private:
    struct Handle;

    std::unique_ptr<Handle> make_handle() const;
    /// libcurl before 8.17 keeps its count of resends on the handle and never resets it between transfers, so a
    /// long-lived handle would give up after five resends in all, a refused one included: after an exchange in which
    /// libcurl resent or was refused a resend, the handle is reset (keeping its connections) and set up again.
    /// Returns false when its options could not be set again: the handle is then no longer fit for use.
    [[nodiscard]] bool restart_resend_count(Handle& handle) const;
    std::unique_ptr<Handle> take_handle();
    void give_back(std::unique_ptr<Handle> handle);
    /// Lets go of the idle handles that a fork() child inherited from its parent, whose open connections are the
    /// parent's too: a request sent on one would cross the parent's exchanges, each side reading the other's
    /// replies. Called with m_pool_mutex held (or from the destructor).
    void forget_inherited_handles();

    std::string m_url;                     // the URL Standard's serialisation of the endpoint
    std::optional<std::string> m_refusal;  // why every exchange fails before connecting, for an unusable URL
    bool m_verify_certificates = true;
    curl_slist* m_headers = nullptr;       // read-only once built, shared by every handle
    std::mutex m_pool_mutex;
    std::vector<std::unique_ptr<Handle>> m_idle;
};

}  // namespace velmo::rpc
