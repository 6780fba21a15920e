#pragma once
// Endpoint URLs read as the WHATWG URL Standard's basic parser reads an absolute URL without a base: leading and
// trailing controls and spaces stripped, tabs and line breaks dropped, the scheme in lower case, backslashes read
// as slashes in special URLs (http, https, ws, wss, ftp, file), any number of slashes after a special scheme, the
// host serialised (domains of special schemes in lower case and percent-decoded, IPv4 numbers in dotted decimal
// with shorthand such as 127.1 expanded, IPv6 addresses compressed in square brackets), a default port dropped,
// dot segments of the path resolved, and user information, path and query percent-encoded. Domain names with
// non-ASCII characters are kept as written, without the international-name mapping: none of them is a local host.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace velmo::rpc {

/// Why a URL does not parse.
enum class UrlFault : std::uint8_t {
    NoScheme,  // not even a scheme parsed ("", "127.0.0.1:4104", "//host/")
    EmptyHost,
    InvalidPort,
    InvalidIpv4,
    InvalidIpv6,
    InvalidDomainCharacter,
};

/// A URL that does not parse; what() is the text of its fault ("empty host", "invalid IPv4 address", ...).
class UrlParseError : public std::runtime_error {
public:
    explicit UrlParseError(UrlFault fault, std::string shown = {});

    UrlFault fault() const noexcept { return m_fault; }

    /// All of the failed URL that a text may show: its scheme and host as far as they parsed ("http://127.0.0.1"
    /// when the port is bad, "https://" when the host is, "" when not even a scheme did), never its user
    /// information, path or query, which may hold secrets.
    const std::string& shown() const noexcept { return m_shown; }

private:
    UrlFault m_fault;
    std::string m_shown;
};

/// A parsed URL, each part as the serialiser writes it. A fragment is read and dropped: it never goes to the
/// server, and no text shows it.
struct ParsedUrl {
    std::string scheme;                 // lower case
    std::string username;               // percent-encoded
    std::string password;               // percent-encoded
    std::optional<std::string> host;    // absent for a URL without one ("localhost:4104", "mailto:x")
    std::optional<std::uint16_t> port;  // absent when none is given or it is the scheme's default
    std::string path;                   // "/a/b", or an opaque path ("x" of "mailto:x")
    std::optional<std::string> query;   // without its "?"
};

/// Parses `text` as an absolute URL without a base. Throws UrlParseError when it does not parse.
ParsedUrl parse_url(std::string_view text);

/// The URL Standard's serialisation of `url` without its fragment: for an endpoint, the URL that is requested.
std::string serialize_url(const ParsedUrl& url);

/// `text` as given, with a password, a query and a fragment that are not empty each replaced by "***", and all of it
/// after the scheme so replaced when no "//" follows the scheme: how the kit's own texts quote a URL
/// ("ftp://user:***@127.0.0.1/?***#***", "user:***" for "user:PASSWORD@host"). Throws UrlParseError when it does
/// not parse.
std::string redacted_url(std::string_view text);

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
