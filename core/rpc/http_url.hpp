#pragma once
// The two parts of an endpoint URL that the client decides on, its scheme and its host, read as the WHATWG URL
// Standard's parser reads an absolute URL: leading and trailing controls and spaces stripped, tabs and line
// breaks dropped, the scheme in lower case, and the host serialised (domains of special schemes in lower case
// and percent-decoded, IPv4 numbers in dotted decimal with shorthand such as 127.1 expanded, IPv6 addresses
// compressed in square brackets). Domain names with non-ASCII characters are kept as written, without the
// international-name mapping: none of them is a local host.
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo::rpc {

/// A URL that does not parse; what() is the reason ("empty host", "invalid IPv4 address", ...).
class UrlParseError : public std::runtime_error {
public:
    explicit UrlParseError(std::string_view reason) : std::runtime_error(std::string(reason)) {}
};

struct ParsedUrl {
    std::string scheme;               // lower case
    std::optional<std::string> host;  // serialised; absent for a URL without one ("localhost:4104", "mailto:x")
};

/// Parses `text` as an absolute URL without a base. Throws UrlParseError when it does not parse.
ParsedUrl parse_url(std::string_view text);

/// Serialises the host of a special-scheme URL (the text between "//" and the port), as parse_url does.
/// Throws UrlParseError when it is no valid host.
std::string parse_special_host(std::string_view text);

/// The serialised hosts that name the local machine.
inline constexpr std::array<std::string_view, 4> LOCAL_HOSTS = {"localhost", "127.0.0.1", "::1", "[::1]"};

/// True when the serialised `host` is one of LOCAL_HOSTS, byte for byte.
[[nodiscard]] bool is_local_host(std::string_view host) noexcept;

/// Whether the endpoint URL names the local machine: its host is one of LOCAL_HOSTS. A URL that does not parse
/// or has no host is not local; scheme, port, user, path and query play no part.
[[nodiscard]] bool is_localhost(std::string_view url);

}  // namespace velmo::rpc
