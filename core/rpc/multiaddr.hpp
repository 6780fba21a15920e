#pragma once
// Multiaddresses: self-describing network addresses such as "/ip4/192.0.2.1/tcp/8000/http", a sequence of
// components, each a protocol followed by its value where the protocol has one. Validators announce their
// consensus, subdag sync and network service addresses in this form.
//
// Known protocols and their values:
//   ip4, ip6                 an address; written in its canonical form (IPv6 compressed as RFC 5952 says)
//   tcp, udp                 a port from 0 to 65535; written in plain decimal
//   dns, dns4, dns6, dnsaddr a host name of printable ASCII, at most 253 bytes; written as given
//   p2p                      a peer id: the base58 text of an identity or SHA-256 multihash; written as given
//   http, https, ws, wss, tls, quic, quic-v1   no value
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo::rpc {

/// The longest host name a dns component takes (the longest name DNS can resolve, in text form).
inline constexpr std::size_t MAX_DNS_NAME_BYTES = 253;

using Ipv4Address = std::array<std::uint8_t, 4>;
using Ipv6Address = std::array<std::uint8_t, 16>;

enum class MultiaddrProtocol : std::uint8_t {
    Ip4, Ip6, Tcp, Udp, Dns, Dns4, Dns6, Dnsaddr, Http, Https, Ws, Wss, Tls, P2p, Quic, QuicV1
};

/// The protocol's name in the text form ("ip4", "quic-v1").
[[nodiscard]] std::string_view protocol_name(MultiaddrProtocol protocol) noexcept;

/// A failure of the multiaddress parser or of a shape parser; what() is the text callers put in their messages.
class MultiaddrError : public std::exception {
public:
    explicit MultiaddrError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// A component's value by protocol: nothing, an IPv4 or IPv6 address, a port, or text (a host name or a peer id).
using MultiaddrValue = std::variant<std::monostate, Ipv4Address, Ipv6Address, std::uint16_t, std::string>;

struct MultiaddrComponent {
    MultiaddrProtocol protocol = MultiaddrProtocol::Ip4;
    MultiaddrValue value;

    /// "/" and the protocol's name, then "/" and the value's canonical text where it has one.
    [[nodiscard]] std::string to_string() const;
    friend bool operator==(const MultiaddrComponent&, const MultiaddrComponent&) = default;
};

class Multiaddr {
public:
    /// The empty multiaddress; its text form is empty.
    Multiaddr() = default;

    /// Parses the text form. The empty text is the empty multiaddress; one slash after the last component is
    /// accepted. Throws MultiaddrError: "invalid multiaddr" (no leading slash), "invalid protocol string" (an
    /// empty protocol name, or a protocol without its value), "unknown protocol string: {name}", or
    /// "failed to parse: {fault}" for a value its protocol refuses (see messages.hpp).
    static Multiaddr from_str(std::string_view text);

    const std::vector<MultiaddrComponent>& components() const noexcept { return m_components; }
    /// The canonical text form: every component's text in order; cannot fail.
    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const Multiaddr&, const Multiaddr&) = default;

private:
    std::vector<MultiaddrComponent> m_components;
};

/// The scheme that the component after the port selects: https for /https, http for anything else or nothing.
enum class Scheme : std::uint8_t { Http, Https };

/// "http" or "https".
[[nodiscard]] std::string_view scheme_text(Scheme scheme) noexcept;

struct Ipv4SocketAddress {
    Ipv4Address address{};
    std::uint16_t port = 0;
    friend bool operator==(const Ipv4SocketAddress&, const Ipv4SocketAddress&) = default;
};

struct Ipv6SocketAddress {
    Ipv6Address address{};
    std::uint16_t port = 0;
    std::uint32_t flow_info = 0;
    std::uint32_t scope_id = 0;
    friend bool operator==(const Ipv6SocketAddress&, const Ipv6SocketAddress&) = default;
};

struct Ip4Endpoint {
    Ipv4SocketAddress socket;
    Scheme scheme = Scheme::Http;
    friend bool operator==(const Ip4Endpoint&, const Ip4Endpoint&) = default;
};

struct Ip6Endpoint {
    Ipv6SocketAddress socket;
    Scheme scheme = Scheme::Http;
    friend bool operator==(const Ip6Endpoint&, const Ip6Endpoint&) = default;
};

struct DnsEndpoint {
    std::string name;
    std::uint16_t port = 0;
    Scheme scheme = Scheme::Http;
    friend bool operator==(const DnsEndpoint&, const DnsEndpoint&) = default;
};

// The shape parsers: the address must be the parser's protocol with its host, then /tcp with a port, then at most
// one more component of any protocol (/https gives the scheme https, anything else or nothing http), and nothing
// after it. Each throws MultiaddrError: "unexpected end of multiaddr" (a component missing), "expected ip4 found
// /dns4/example.com" (another first protocol, shown in its text form), "expected tcp protocol", or
// "expected end of multiaddr" (more than one component after the port).
[[nodiscard]] Ip4Endpoint parse_ip4(const Multiaddr& address);
[[nodiscard]] Ip6Endpoint parse_ip6(const Multiaddr& address);
[[nodiscard]] DnsEndpoint parse_dns(const Multiaddr& address);
[[nodiscard]] DnsEndpoint parse_dns4(const Multiaddr& address);
[[nodiscard]] DnsEndpoint parse_dns6(const Multiaddr& address);

/// Whether one of the five shape parsers, tried in the order ip4, ip6, dns, dns4, dns6, accepts the address.
[[nodiscard]] bool is_tcp_host_multiaddr(const Multiaddr& address) noexcept;

}  // namespace velmo::rpc
