// Endpoint URLs, read by the URL Standard's parser. Invariants: a refusal is UrlParseError only, and what it shows
// is at most a scheme and a host; a serialisation parses back to itself; the redacted text parses to the same URL
// with its password and query (where not empty) read as "***".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/rpc/http_url.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;

std::optional<rpc::ParsedUrl> parse(std::string_view text) {
    try {
        return rpc::parse_url(text);
    } catch (const rpc::UrlParseError& error) {
        // A scheme and a serialised host, in which none of these can stand.
        require(error.shown().find_first_of("@?#/", error.shown().find("://") + 3) == std::string::npos,
                "a refusal shows more than a scheme and a host");
        return std::nullopt;
    }
}

bool same_but_secrets(const rpc::ParsedUrl& a, const rpc::ParsedUrl& b) {
    return a.scheme == b.scheme && a.username == b.username && a.host == b.host && a.port == b.port &&
           a.path == b.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    const std::optional<rpc::ParsedUrl> url = parse(text);
    if (!url) return 0;
    const std::string serialised = rpc::serialize_url(*url);
    const std::optional<rpc::ParsedUrl> again = parse(serialised);
    require(again.has_value(), "a serialisation does not parse");
    require(rpc::serialize_url(*again) == serialised, "a serialisation parses to another URL");

    const std::optional<rpc::ParsedUrl> redacted = parse(rpc::redacted_url(text));
    require(redacted.has_value(), "a redacted URL does not parse");
    require(same_but_secrets(*redacted, *url), "redaction changed more than the password and the query");
    require(redacted->password == (url->password.empty() ? "" : "***"), "redaction kept a password");
    require(redacted->query.has_value() == url->query.has_value() &&
                (!url->query || *redacted->query == (url->query->empty() ? "" : "***")),
            "redaction kept a query");
    return 0;
}
