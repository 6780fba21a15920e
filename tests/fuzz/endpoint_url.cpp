// Endpoint URLs, read by the URL Standard's parser. Invariants: a refusal is UrlParseError only, and what it shows
// is at most a scheme and a host; a serialisation parses back to itself; the redacted text of a URL with "//" after
// its scheme parses to the same URL with its password, query and fragment (where not empty) read as "***", and that
// of any other URL shows nothing after its scheme but "***".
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

// The text that the parser reads: the controls and spaces around it, and every tab and line break, gone.
std::string stripped(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string out;
    for (const char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

// What follows the first '#', which starts the fragment of any URL that parses; none without one.
std::optional<std::string> fragment_of(const std::string& text) {
    const std::size_t mark = text.find('#');
    if (mark == std::string::npos) return std::nullopt;
    return text.substr(mark + 1);
}

void check_redaction(std::string_view text, const rpc::ParsedUrl& url) {
    const std::string redacted = rpc::redacted_url(text);
    const std::string read = stripped(text);
    const std::size_t scheme_end = read.find(':');  // the scheme has none
    if (read.compare(scheme_end + 1, 2, "//") != 0) {
        const std::string rest = read.substr(scheme_end + 1);
        require(stripped(redacted) == read.substr(0, scheme_end + 1) + (rest.empty() ? "" : "***"),
                "redaction showed the rest of a URL without // after its scheme");
        return;
    }
    const std::optional<rpc::ParsedUrl> again = parse(redacted);
    require(again.has_value(), "a redacted URL does not parse");
    require(same_but_secrets(*again, url), "redaction changed more than the password, the query and the fragment");
    require(again->password == (url.password.empty() ? "" : "***"), "redaction kept a password");
    require(again->query.has_value() == url.query.has_value() &&
                (!url.query || *again->query == (url.query->empty() ? "" : "***")),
            "redaction kept a query");
    const std::optional<std::string> fragment = fragment_of(read);
    const std::optional<std::string> redacted_fragment = fragment_of(stripped(redacted));
    require(redacted_fragment.has_value() == fragment.has_value() &&
                (!fragment || *redacted_fragment == (fragment->empty() ? "" : "***")),
            "redaction kept a fragment");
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
    check_redaction(text, *url);
    return 0;
}
