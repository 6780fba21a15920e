#include "core/rpc/http_transport.hpp"

#include <array>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "core/panic.hpp"
#include "core/rpc/http_url.hpp"
#include "core/rpc/libcurl_memory.hpp"
#include "core/rpc/messages.hpp"
#include "core/runtime/process.hpp"
#include "core/text/fill.hpp"

namespace velmo::rpc {

namespace {

constexpr const char* CONTENT_TYPE_JSON = "Content-Type: application/json";
// Turns off libcurl's "Expect: 100-continue" on large bodies, which would hold every big request back waiting
// for an interim reply that many servers never send. No header goes out for it.
constexpr const char* NO_EXPECT = "Expect:";
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
// A body's declared length is taken as room up to this much: grown by doubling instead, a large body would leave
// the old and the new copy behind in memory. More than this grows as it comes, so the node's word alone does not
// claim the room.
constexpr curl_off_t MAX_RESERVED_BODY = 64 * 1024 * 1024;
// libcurl's words for a chunked body whose trailer it could not keep: a trailer line over its limit (the line and
// the CR LF that libcurl puts after it must stay under 4 KiB), or an allocation of its own that failed.
constexpr std::string_view LIBCURL_TRAILER_NOT_KEPT = "Out of memory in chunked-encoding";

[[noreturn]] void fail_to_build(std::string_view reason) {
    throw Panic(std::string(messages::FAILED_TO_BUILD_HTTP_CLIENT) + std::string(reason));
}

void initialise_libcurl() {
    if (const CURLcode code = libcurl_memory::initialise(); code != CURLE_OK) fail_to_build(curl_easy_strerror(code));
}

// Whether the host that libcurl itself reads from `url` (the one it connects to) is local. libcurl is handed the URL
// Standard's serialisation, whose host it reads as the standard does; certificate checks are dropped only where
// its own reading agrees all the same.
bool libcurl_reads_local_host(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    const std::unique_ptr<char, decltype(&curl_free)> owned_host(host, &curl_free);
    try {
        return is_local_host(parse_special_host(host));
    } catch (const UrlParseError&) {
        return false;
    }
}

// What the transport makes of its endpoint URL, read once.
struct Endpoint {
    std::string url;                     // the URL Standard's serialisation, which libcurl is handed
    std::optional<std::string> refusal;  // why every exchange fails before connecting, for an unusable URL
    bool local = false;                  // the host is this machine, as both the standard and libcurl read it
};

// Why a URL that does not parse is refused: what of it parsed, or, where not even a scheme did, what it lacks.
std::string unparsed_url_refusal(const UrlParseError& error) {
    if (error.fault() == UrlFault::NoScheme) return std::string(messages::URL_NEEDS_SCHEME);
    return text::fill(messages::INVALID_URL, {error.shown(), error.what()});
}

// Whether `url` reads as a host and port without a scheme, the host taken for a scheme and the port for a path
// ("localhost:4104", "node.example.com:4104/rpc"): no host, and a path that starts with a digit. A URL of another
// scheme that looks so ("tel:1234") gets the same hint, which holds for it too.
bool is_host_and_port(const ParsedUrl& url) {
    return !url.host && !url.path.empty() && url.path.front() >= '0' && url.path.front() <= '9';
}

// The refusals quote the URL as given without its password, query and fragment, or only its scheme and host when it
// does not parse: endpoint URLs often carry an API key or credentials, and these texts end up in logs.
Endpoint read_endpoint(const std::string& text) {
    Endpoint endpoint;
    try {
        const ParsedUrl parsed = parse_url(text);
        if (parsed.scheme != "http" && parsed.scheme != "https") {
            endpoint.refusal = is_host_and_port(parsed)
                                   ? std::string(messages::URL_NEEDS_SCHEME)
                                   : text::fill(messages::UNSUPPORTED_SCHEME, {parsed.scheme, redacted_url(text)});
        }
        endpoint.url = serialize_url(parsed);
        endpoint.local = parsed.host && is_local_host(*parsed.host) && libcurl_reads_local_host(endpoint.url);
    } catch (const UrlParseError& error) {
        endpoint.refusal = unparsed_url_refusal(error);
    }
    return endpoint;
}

// One attempt at sending the request: libcurl's count of written bytes as it began, where libcurl could tell it.
struct RequestAttempt {
    std::optional<long> written_before;
};

// What one exchange collects while libcurl runs it.
struct Exchange {
    Exchange(CURL* curl, const char* error_text, Resend resend_rule) noexcept
        : handle(curl), error_buffer(error_text), resend(resend_rule) {}

    CURL* const handle;
    const char* const error_buffer;
    const Resend resend;
    std::string body;
    // Of the reply to the request as it last went out: a line of its head has arrived; its final head (status >= 200)
    // has arrived in full, blank line included. A proxy's answer to CONNECT comes before and counts for neither.
    bool reply_began = false;
    bool head_complete = false;
    bool out_of_memory = false;  // the body could not be kept
    // Whether earlier attempts wrote any byte of the request, and libcurl's count of written bytes when the current
    // attempt's request was about to go (none while a connection is set up). libcurl's count runs over the whole
    // exchange and takes in a proxy's CONNECT requests too, which are written while a connection is set up.
    bool request_written = false;
    std::optional<RequestAttempt> attempt;
    bool request_began = false;  // some attempt's request was about to go
    bool resent = false;         // libcurl opened a connection after that: it resent, or was refused a resend
    bool resend_refused = false;
    bool failure_text_before_resend = false;  // libcurl had written the failed attempt's text when it was refused
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    try {
        exchange.body.append(data, bytes);
    } catch (...) {
        // No exception may cross libcurl; returning short makes it stop the transfer.
        exchange.out_of_memory = true;
        return 0;
    }
    return bytes;
}

void reserve_declared_length(Exchange& exchange) noexcept {
    curl_off_t length = -1;
    if (curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return;
    if (length <= 0 || length > MAX_RESERVED_BODY) return;
    try {
        exchange.body.reserve(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        // The body then grows as it comes, and on_body meets the shortage if there is one.
    }
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    // After the final head, the lines that come here are a chunked body's trailer.
    if (exchange.head_complete) return bytes;
    exchange.reply_began = true;
    const std::string_view line(data, bytes);
    if (line == "\r\n" || line == "\n") {
        // The blank line ends a head; interim 1xx heads are followed by the final one.
        long status = 0;
        curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
        exchange.head_complete = status >= 200;
        if (exchange.head_complete) reserve_declared_length(exchange);
    }
    return bytes;
}

// libcurl's count of the bytes written in this exchange so far, or none where it cannot tell.
std::optional<long> bytes_written(const Exchange& exchange) noexcept {
    long written = 0;
    if (curl_easy_getinfo(exchange.handle, CURLINFO_REQUEST_SIZE, &written) != CURLE_OK) return std::nullopt;
    return written;
}

// Ends the current attempt's count of request bytes: at a new connection, or when the request goes again. A count
// that libcurl could not give at either end counts as bytes written: a request that must not go twice then doesn't.
void end_request_attempt(Exchange& exchange) noexcept {
    if (!exchange.attempt) return;
    const std::optional<long> before = exchange.attempt->written_before;
    const std::optional<long> now = bytes_written(exchange);
    if (!before || !now || *now != *before) exchange.request_written = true;
    exchange.attempt.reset();
}

// libcurl calls this for every socket it opens, before it connects: what it writes from here on (a proxy's CONNECT
// request and its authentication, the TLS handshake) sets up a connection until the request itself goes.
int on_new_socket(void* user, curl_socket_t, curlsocktype) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    end_request_attempt(exchange);
    // No redirect is followed, so a connection opened once the request has begun carries it again.
    if (exchange.request_began) exchange.resent = true;
    return CURL_SOCKOPT_OK;
}

// libcurl calls this before it sends the request: once, and again before it sends the same request a second time
// on a fresh connection, which it does when a reused connection failed before any byte of the reply came. The node
// may have read and run the request by then, so a request that must not go twice is refused here once any byte of
// it was written. An idle connection that libcurl finds dead before it writes anything is replaced without coming
// here twice.
int before_sending(void* user, char*, char*, int, int) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    end_request_attempt(exchange);
    if (exchange.resend == Resend::Never && exchange.request_written) {
        exchange.resend_refused = true;
        exchange.failure_text_before_resend = exchange.error_buffer[0] != '\0';
        return CURL_PREREQFUNC_ABORT;
    }
    exchange.request_began = true;
    exchange.attempt = RequestAttempt{bytes_written(exchange)};
    // A head that came before the request goes (a proxy's answer to CONNECT) is no part of its reply.
    exchange.reply_began = false;
    exchange.head_complete = false;
    return CURL_PREREQFUNC_OK;
}

// The failure of an exchange whose resend was refused, as libcurl words it for a fresh connection: the text it
// wrote for the failed attempt (a reset: "Recv failure: ..."), or, for a connection closed without any byte of
// reply, which it writes no text for before it resends, the one it gives a fresh connection.
std::string refused_resend_failure(const Exchange& exchange) {
    if (exchange.failure_text_before_resend) return exchange.error_buffer;
    return std::string(messages::EMPTY_REPLY);
}

// libcurl refuses a line of a reply head (the status line or a header) of CURL_MAX_HTTP_HEADER bytes or more, and
// says "out of memory" for it.
static_assert(CURL_MAX_HTTP_HEADER == 100 * 1024, "messages::HEAD_LINE_TOO_LONG names libcurl's limit");

// Whether libcurl could not keep a chunked body's trailer: for a line over its limit or for memory that ran out.
bool trailer_not_kept(CURLcode code, std::string_view libcurl_text) {
    return code == CURLE_RECV_ERROR && libcurl_text == LIBCURL_TRAILER_NOT_KEPT;
}

// Whether the exchange ended because memory ran out: the body could not be kept, or libcurl says so after the head
// was complete, or while an allocation of its own failed. Before the head is complete and with every allocation
// granted (or where libcurl's allocations cannot be seen), libcurl's "out of memory" is its refusal of a long line,
// and so is a trailer that it could not keep.
bool memory_ran_out(const Exchange& exchange, CURLcode code, std::string_view libcurl_text,
                    std::optional<std::uint64_t> failed_allocations_before) {
    if (exchange.out_of_memory) return true;
    const auto allocation_failed = [&] { return libcurl_memory::failed_allocations() != failed_allocations_before; };
    if (code == CURLE_OUT_OF_MEMORY) return exchange.head_complete || allocation_failed();
    return trailer_not_kept(code, libcurl_text) && allocation_failed();
}

// Whether libcurl saw the connection end before the reply's final head was complete. It takes a close after a
// header for the end of the head, and then reports success or blames the body's missing bytes; a close after an
// interim head it reports as a reply of nothing, as it does a close before any byte. Any other failure inside the
// head is libcurl's refusal of what the head holds, or a reset, and keeps libcurl's own reason.
bool ended_inside_head(const Exchange& exchange, CURLcode code) {
    if (exchange.head_complete) return false;
    switch (code) {
        case CURLE_OK:
        case CURLE_PARTIAL_FILE:
            return true;
        case CURLE_GOT_NOTHING:
            return exchange.reply_began;
        default:
            return false;
    }
}

// Why an exchange failed, or nothing when it completed: libcurl's text, or the kit's where libcurl's would mislead.
// Called once memory_ran_out has said no.
std::string failure_of(const Exchange& exchange, CURLcode code, const char* libcurl_text) {
    if (exchange.resend_refused) return refused_resend_failure(exchange);
    if (code == CURLE_OUT_OF_MEMORY) return std::string(messages::HEAD_LINE_TOO_LONG);
    if (trailer_not_kept(code, libcurl_text)) return std::string(messages::TRAILER_LINE_TOO_LONG);
    if (ended_inside_head(exchange, code)) return std::string(messages::REPLY_ENDED_IN_HEAD);
    if (code != CURLE_OK) return libcurl_text[0] != '\0' ? libcurl_text : curl_easy_strerror(code);
    return {};
}

}  // namespace

struct HttpTransport::Handle {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{nullptr, &curl_easy_cleanup};
    std::array<char, CURL_ERROR_SIZE> error{};
    std::uint64_t process = runtime::process_generation();  // whose connection the handle keeps open

    /// Sets the options that every exchange of `transport` shares; returns the first failure.
    CURLcode set_fixed_options(const HttpTransport& transport);
};

void HttpTransport::forget_inherited_handles() {
    const std::uint64_t self = runtime::process_generation();
    std::erase_if(m_idle, [self](std::unique_ptr<Handle>& handle) {
        if (handle->process == self) return false;
        (void)handle.release();  // a clean-up could still write to the parent's connection (a TLS close)
        return true;
    });
}

HttpTransport::HttpTransport(const std::string& url) {
    initialise_libcurl();
    Endpoint endpoint = read_endpoint(url);
    m_url = std::move(endpoint.url);
    m_refusal = std::move(endpoint.refusal);
    m_verify_certificates = !endpoint.local;
    m_headers = curl_slist_append(nullptr, CONTENT_TYPE_JSON);
    curl_slist* with_expect = m_headers == nullptr ? nullptr : curl_slist_append(m_headers, NO_EXPECT);
    if (with_expect == nullptr) {
        curl_slist_free_all(m_headers);
        fail_to_build("out of memory");
    }
    m_headers = with_expect;
    // One handle now, so that a libcurl that cannot be set up shows at construction and not at the first call.
    try {
        if (!m_refusal) m_idle.push_back(make_handle());
    } catch (...) {
        curl_slist_free_all(m_headers);
        throw;
    }
}

HttpTransport::~HttpTransport() {
    forget_inherited_handles();
    m_idle.clear();  // the handles refer to the header list
    curl_slist_free_all(m_headers);
}

CURLcode HttpTransport::Handle::set_fixed_options(const HttpTransport& transport) {
    CURL* handle = curl.get();
    const bool verify = transport.m_verify_certificates;
    const CURLcode codes[] = {
        curl_easy_setopt(handle, CURLOPT_URL, transport.m_url.c_str()),
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS),
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),  // handles run on many threads; no SIGALRM for DNS
        curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L),
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L),
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L),
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, transport.m_headers),
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body),
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header),
        curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &on_new_socket),
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &before_sending),
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error.data()),
    };
    for (const CURLcode code : codes) {
        if (code != CURLE_OK) return code;
    }
    return CURLE_OK;
}

std::unique_ptr<HttpTransport::Handle> HttpTransport::make_handle() const {
    auto handle = std::make_unique<Handle>();
    handle->curl.reset(curl_easy_init());
    if (!handle->curl) fail_to_build("curl_easy_init failed");
    if (const CURLcode code = handle->set_fixed_options(*this); code != CURLE_OK) {
        fail_to_build(curl_easy_strerror(code));
    }
    return handle;
}

bool HttpTransport::restart_resend_count(Handle& handle) const {
    // A reset keeps the handle's open connections and caches; only its options go, and they are set again.
    curl_easy_reset(handle.curl.get());
    return handle.set_fixed_options(*this) == CURLE_OK;
}

std::unique_ptr<HttpTransport::Handle> HttpTransport::take_handle() {
    {
        const std::lock_guard lock(m_pool_mutex);
        forget_inherited_handles();
        if (!m_idle.empty()) {
            std::unique_ptr<Handle> handle = std::move(m_idle.back());
            m_idle.pop_back();
            return handle;
        }
    }
    return make_handle();
}

void HttpTransport::give_back(std::unique_ptr<Handle> handle) {
    const std::lock_guard lock(m_pool_mutex);
    if (m_idle.size() < MAX_IDLE_HANDLES) m_idle.push_back(std::move(handle));
    // else `handle` is cleaned up on return (after the lock), closing its connection
}

HttpReply HttpTransport::post_json(const std::string& body, Resend resend) {
    if (m_refusal) return HttpReply{std::nullopt, {}, *m_refusal};
    std::unique_ptr<Handle> handle = take_handle();
    CURL* curl = handle->curl.get();
    Exchange exchange(curl, handle->error.data(), resend);
    handle->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &exchange);
    const std::optional<std::uint64_t> failed_allocations = libcurl_memory::failed_allocations();
    const CURLcode code = curl_easy_perform(curl);
    const bool starved = memory_ran_out(exchange, code, handle->error.data(), failed_allocations);

    HttpReply reply;
    if (exchange.head_complete) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<std::uint16_t>(status);
    }
    if (!starved) reply.error = failure_of(exchange, code, handle->error.data());
    reply.body = std::move(exchange.body);
    // The handle no longer points at this exchange's body or state once it is back in the pool.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, nullptr);
    // A handle whose options could not be set again is cleaned up here instead, closing its connection.
    if (!exchange.resent || restart_resend_count(*handle)) give_back(std::move(handle));
    // Memory that ran out, while the body was kept or inside libcurl, is the caller's MemoryError.
    if (starved) throw std::bad_alloc();
    return reply;
}

}  // namespace velmo::rpc
