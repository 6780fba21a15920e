// Multiaddresses: parsing and canonical text, the five shape parsers and the TCP-host check. Canonical IPv6
// forms are those of Python's ipaddress module, except the IPv4-mapped form, which RFC 5952 writes dotted.
// Peer ids are base58 texts computed apart from the kit.
#include "core/rpc/multiaddr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmo::rpc {
namespace {

// 0x12 0x20 and the bytes 1..32: a SHA-256 multihash.
constexpr std::string_view SHA256_PEER = "QmNQatwxYrvx45JHzALe54be3KTBVQrLtHdPfkmvNNhQkw";
// 0x00 0x24 and a 36-byte Ed25519 public key record: an identity multihash.
constexpr std::string_view IDENTITY_PEER = "12D3KooW9pP4Seg3kZYhySpuVjn1RPdQBsUFZKiFxGMGQN5MeL6A";
// An identity multihash of 42 bytes, the longest one.
constexpr std::string_view LONGEST_IDENTITY_PEER = "146SqNGWyaywsgEuGegioECKoXVfQxBWR5u6DbjTdEhirDD58URUx3L4PDur";

// Parses the text and writes it back canonically; a MultiaddrError becomes "error: " plus its
// message, so accepted and refused cases compare as one string. Any other exception type is not
// caught and fails the test.
std::string parsed_or_error(std::string_view text) {
    try {
        return Multiaddr::from_str(text).to_string();
    } catch (const MultiaddrError& error) {
        return std::string("error: ") + error.what();
    }
}

// Joins up to three pieces into one std::string, with the third empty by default, so long texts
// such as a 253-character name or a 5000-character peer id can be built around a prefix.
std::string cat(std::string_view a, std::string_view b, std::string_view c = {}) {
    return std::string(a) + std::string(b) + std::string(c);
}

TEST(MultiaddrTest, ParsesToCanonicalTextOrRefuses) {
    // These two lengths sit on either side of the name limit: 253 characters parse and are written
    // back unchanged, while 254 get dns4_fault.
    const std::string name_253(253, 'a');
    const std::string name_254(254, 'a');
    // Several tcp cases share this message; udp gets its own because the message names the
    // protocol.
    const std::string port_fault = "error: failed to parse: tcp port is not a number from 0 to 65535";
    const std::string dns4_fault = "error: failed to parse: dns4 name is empty, too long or not printable ASCII";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the canonical text, or "error: " and the parser's text
    };
    // The NUL case passes length 14 to std::string so the NUL and the 'x' after it stay in the
    // text; built from a plain literal, the string would stop at the NUL and hold a valid address.
    // In the mapped IPv6 case the last two groups c000 and 0201 are written dotted: 0xc0=192,
    // 0x00=0, 0x02=2, 0x01=1.
    const Case cases[] = {
        // Accepted, written back canonically.
        {"empty", "", ""},
        {"ip4-tcp", "/ip4/192.0.2.1/tcp/8000", "/ip4/192.0.2.1/tcp/8000"},
        {"one-trailing-slash", "/ip4/192.0.2.1/tcp/8000/", "/ip4/192.0.2.1/tcp/8000"},
        {"ip6-written-in-full", "/ip6/2001:0db8:0000:0000:0000:0000:0000:0001/tcp/443", "/ip6/2001:db8::1/tcp/443"},
        {"ip6-first-of-equal-zero-runs", "/ip6/2001:DB8:0:0:1:0:0:1/udp/1", "/ip6/2001:db8::1:0:0:1/udp/1"},
        {"ip6-longest-zero-run", "/ip6/1:0:0:2:0:0:0:3", "/ip6/1:0:0:2::3"},
        {"ip6-single-zero-kept", "/ip6/2001:db8:0:1:1:1:1:1", "/ip6/2001:db8:0:1:1:1:1:1"},
        {"ip6-unspecified", "/ip6/::", "/ip6/::"},
        {"ip6-loopback", "/ip6/0:0:0:0:0:0:0:1", "/ip6/::1"},
        {"ip6-zeros-at-end", "/ip6/1:0:0:0:0:0:0:0", "/ip6/1::"},
        {"ip6-ipv4-compatible", "/ip6/::0.0.0.2", "/ip6/::2"},
        {"ip6-ipv4-mapped", "/ip6/::ffff:c000:0201/tcp/1", "/ip6/::ffff:192.0.2.1/tcp/1"},
        {"port-leading-zeros", "/tcp/0080", "/tcp/80"},
        {"port-largest", "/udp/65535", "/udp/65535"},
        {"dns-name-as-given", "/dns/Example.COM/tcp/1/ws", "/dns/Example.COM/tcp/1/ws"},
        {"dns4-https", "/dns4/example.com/tcp/443/https", "/dns4/example.com/tcp/443/https"},
        {"dns6-wss", "/dns6/example.com/tcp/443/wss", "/dns6/example.com/tcp/443/wss"},
        {"dnsaddr", "/dnsaddr/bootstrap.example.org", "/dnsaddr/bootstrap.example.org"},
        {"dns-name-longest", cat("/dns4/", name_253), cat("/dns4/", name_253)},
        {"quic-v1", "/ip4/1.2.3.4/udp/9000/quic-v1", "/ip4/1.2.3.4/udp/9000/quic-v1"},
        {"quic-tls-http", "/ip4/1.2.3.4/udp/9000/quic/tls/http", "/ip4/1.2.3.4/udp/9000/quic/tls/http"},
        {"p2p-sha256", cat("/ip4/1.2.3.4/tcp/1/p2p/", SHA256_PEER), cat("/ip4/1.2.3.4/tcp/1/p2p/", SHA256_PEER)},
        {"p2p-identity", cat("/p2p/", IDENTITY_PEER), cat("/p2p/", IDENTITY_PEER)},
        {"p2p-longest-identity", cat("/p2p/", LONGEST_IDENTITY_PEER), cat("/p2p/", LONGEST_IDENTITY_PEER)},
        // Refused.
        {"no-leading-slash", "ip4/1.2.3.4", "error: invalid multiaddr"},
        {"host-and-port", "192.0.2.1:8000", "error: invalid multiaddr"},
        {"slash-alone", "/", "error: invalid protocol string"},
        {"two-slashes", "//", "error: invalid protocol string"},
        {"empty-name-inside", "/ip4/1.2.3.4//tcp/1", "error: invalid protocol string"},
        {"ip4-without-value", "/ip4", "error: invalid protocol string"},
        {"tcp-without-value", "/ip4/1.2.3.4/tcp", "error: invalid protocol string"},
        {"unknown", "/foo/1", "error: unknown protocol string: foo"},
        {"names-are-lower-case", "/IP4/1.2.3.4", "error: unknown protocol string: IP4"},
        {"ip4-empty", "/ip4/", "error: failed to parse: invalid ip4 address"},
        {"ip4-octet-above-255", "/ip4/256.1.1.1", "error: failed to parse: invalid ip4 address"},
        {"ip4-leading-zero", "/ip4/01.2.3.4", "error: failed to parse: invalid ip4 address"},
        {"ip4-three-octets", "/ip4/1.2.3", "error: failed to parse: invalid ip4 address"},
        {"ip4-too-long", "/ip4/1.2.3.4.5.6.7.8.9", "error: failed to parse: invalid ip4 address"},
        {"ip4-nul-inside", std::string("/ip4/1.2.3.4\0x", 14), "error: failed to parse: invalid ip4 address"},
        {"ip6-two-gaps", "/ip6/2001:db8::1::1", "error: failed to parse: invalid ip6 address"},
        {"ip6-zone", "/ip6/fe80::1%eth0", "error: failed to parse: invalid ip6 address"},
        {"ip6-long-group", "/ip6/12345::1", "error: failed to parse: invalid ip6 address"},
        {"ip6-ipv4-text", "/ip6/1.2.3.4", "error: failed to parse: invalid ip6 address"},
        {"ip6-over-long", cat("/ip6/", std::string(1000, '0'), "::1"), "error: failed to parse: invalid ip6 address"},
        {"port-above-65535", "/tcp/65536", port_fault},
        {"port-twenty-digits", "/tcp/99999999999999999999", port_fault},
        {"port-six-digits", "/tcp/000080", port_fault},
        {"port-signed", "/tcp/+80", port_fault},
        {"port-empty", "/tcp//http", port_fault},
        {"udp-port-negative", "/udp/-1", "error: failed to parse: udp port is not a number from 0 to 65535"},
        {"dns-name-empty", "/dns4//tcp/1", dns4_fault},
        {"dns-name-too-long", cat("/dns4/", name_254), dns4_fault},
        {"dns-name-blank", "/dns4/exa mple.com", dns4_fault},
        {"dns-name-control", "/dns4/exa\x01mple.com", dns4_fault},
        {"dns-name-not-ascii", "/dns4/b\xc3\xbc" "cher.de", dns4_fault},
        {"p2p-not-base58", "/p2p/0OIl", "error: failed to parse: invalid p2p peer id"},
        {"p2p-sha256-short", "/p2p/6PDjCg57kZRuBVV9CiwUqtJ63DjXKpq4aoUid81E8PUHt",
         "error: failed to parse: invalid p2p peer id"},
        {"p2p-unknown-hash", "/p2p/S5RBfn1tzSB2poKQT6VZWx89NqRcE9ZcxVSRs17jgruFmZ",
         "error: failed to parse: invalid p2p peer id"},
        {"p2p-identity-too-long", "/p2p/1Eytngch9vWPbgoSBXMM3SxbZDdMs8HXi8nfMm4r5H9J4fx9MVshGGvLsiApR",
         "error: failed to parse: invalid p2p peer id"},
        {"p2p-over-long", cat("/p2p/", std::string(5000, '1')), "error: failed to parse: invalid p2p peer id"},
    };
    // Each row's text is checked against its expected canonical text or error text.
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the case name on any failure, and EXPECT_EQ lets the remaining rows
        // run after one fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed_or_error(c.text), c.expected);
    }
}

// The parsed components keep typed values: the IPv6 address as 16 bytes, the port as
// std::uint16_t, the dns name as a string, and http as a protocol with no value.
TEST(MultiaddrTest, ComponentsHoldTheParsedValues) {
    const Multiaddr address = Multiaddr::from_str("/ip6/::1/tcp/8000/dns/h/http");
    // ASSERT stops the test here if the count is wrong, so the four index reads below never go out
    // of range.
    ASSERT_EQ(address.components().size(), 4u);
    EXPECT_EQ(address.components()[0].value,
              MultiaddrValue(Ipv6Address{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(address.components()[1].value, MultiaddrValue(std::uint16_t{8000}));
    EXPECT_EQ(address.components()[2].value, MultiaddrValue(std::string("h")));
    EXPECT_EQ(address.components()[3].protocol, MultiaddrProtocol::Http);
    // Parsing the canonical text again gives an equal Multiaddr, so to_string loses nothing that
    // equality compares.
    EXPECT_EQ(address, Multiaddr::from_str(address.to_string()));
}

// What each shape parser makes of an address: its result written out, or "error: " and its text.
std::string shape(std::string_view parser, std::string_view text) {
    // The parse is outside the try, so a text that does not parse throws out of the test instead
    // of becoming an "error: " string; every case text must therefore be a valid multiaddress.
    const Multiaddr address = Multiaddr::from_str(text);
    try {
        if (parser == "ip4") {
            const Ip4Endpoint r = parse_ip4(address);
            return MultiaddrComponent{MultiaddrProtocol::Ip4, r.socket.address}.to_string() + " " +
                   std::to_string(r.socket.port) + " " + std::string(scheme_text(r.scheme));
        }
        if (parser == "ip6") {
            const Ip6Endpoint r = parse_ip6(address);
            // The IPv6 line also shows flow_info and scope_id, which every accepted case expects
            // to be 0.
            return MultiaddrComponent{MultiaddrProtocol::Ip6, r.socket.address}.to_string() + " " +
                   std::to_string(r.socket.port) + " " + std::to_string(r.socket.flow_info) + " " +
                   std::to_string(r.socket.scope_id) + " " + std::string(scheme_text(r.scheme));
        }
        // Starts from a default DnsEndpoint that one of the three calls below overwrites; every
        // case names dns, dns4 or dns6 when it reaches here.
        DnsEndpoint r;
        if (parser == "dns") r = parse_dns(address);
        if (parser == "dns4") r = parse_dns4(address);
        if (parser == "dns6") r = parse_dns6(address);
        return r.name + " " + std::to_string(r.port) + " " + std::string(scheme_text(r.scheme));
    } catch (const MultiaddrError& error) {
        return std::string("error: ") + error.what();
    }
}

// The cases show that the scheme is https only with a trailing /https. No suffix, /http or /ws all
// give http. One extra component is accepted, as in dns6 with a trailing p2p, but two are refused.
// A wrong first protocol is reported together with the component that was found.
TEST(MultiaddrTest, ShapeParsers) {
    struct Case {
        const char* name;
        const char* parser;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"ip4-tcp", "ip4", "/ip4/192.0.2.1/tcp/8080", "/ip4/192.0.2.1 8080 http"},
        {"ip4-tcp-https", "ip4", "/ip4/192.0.2.1/tcp/8080/https", "/ip4/192.0.2.1 8080 https"},
        {"ip4-tcp-http", "ip4", "/ip4/192.0.2.1/tcp/8080/http", "/ip4/192.0.2.1 8080 http"},
        {"ip4-tcp-ws", "ip4", "/ip4/192.0.2.1/tcp/8080/ws", "/ip4/192.0.2.1 8080 http"},
        {"ip4-one-too-many", "ip4", "/ip4/192.0.2.1/tcp/8080/https/tls", "error: expected end of multiaddr"},
        {"ip4-alone", "ip4", "/ip4/192.0.2.1", "error: unexpected end of multiaddr"},
        {"ip4-udp", "ip4", "/ip4/192.0.2.1/udp/8080", "error: expected tcp protocol"},
        {"ip4-empty", "ip4", "", "error: unexpected end of multiaddr"},
        {"ip4-of-dns4", "ip4", "/dns4/example.com/tcp/443", "error: expected ip4 found /dns4/example.com"},
        {"ip6-tcp", "ip6", "/ip6/2001:db8::1/tcp/443/https", "/ip6/2001:db8::1 443 0 0 https"},
        {"ip6-of-ip4", "ip6", "/ip4/192.0.2.1/tcp/8080/https/tls", "error: expected ip6 found /ip4/192.0.2.1"},
        {"ip6-empty", "ip6", "", "error: unexpected end of multiaddr"},
        {"dns-tcp", "dns", "/dns/node.example/tcp/80", "node.example 80 http"},
        {"dns-of-dnsaddr", "dns", "/dnsaddr/example.com/tcp/443", "error: expected dns found /dnsaddr/example.com"},
        {"dns4-tcp", "dns4", "/dns4/example.com/tcp/443", "example.com 443 http"},
        {"dns4-of-dnsaddr", "dns4", "/dnsaddr/example.com/tcp/443",
         "error: expected dns4 found /dnsaddr/example.com"},
        {"dns6-tcp-p2p", "dns6", cat("/dns6/example.com/tcp/1/p2p/", SHA256_PEER),
         "example.com 1 http"},
        {"dns6-empty", "dns6", "", "error: unexpected end of multiaddr"},
        {"dns6-of-ip6", "dns6", "/ip6/::1/tcp/1", "error: expected dns6 found /ip6/::1"},
    };
    // Runs each row through the named parser and compares the output line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(c.parser, c.text), c.expected);
    }
}

// The check returns true for ip4, ip6, dns, dns4 or dns6, then tcp, then at most one further
// component. It returns false for dnsaddr, a missing or udp port, two extra components, or tcp
// placed before the host.
TEST(MultiaddrTest, TcpHostCheck) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"/ip4/192.0.2.1/tcp/8000", true},
        {"/ip6/::1/tcp/8000/https", true},
        {"/dns/example.com/tcp/80", true},
        {"/dns4/example.com/tcp/443", true},
        {"/dns6/example.com/tcp/443/wss", true},
        {"/ip4/192.0.2.1/tcp/8000/udp/9", true},  // one more component of any protocol, value and all
        {"", false},
        {"/ip4/192.0.2.1", false},
        {"/ip4/192.0.2.1/udp/8000", false},
        {"/ip4/192.0.2.1/tcp/8000/https/tls", false},
        {"/dnsaddr/example.com/tcp/443", false},
        {"/tcp/80/ip4/192.0.2.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // from_str sits outside any try, so each text in the table must parse; only the check's
        // result differs between rows.
        EXPECT_EQ(is_tcp_host_multiaddr(Multiaddr::from_str(c.text)), c.expected);
    }
}

}  // namespace
}  // namespace velmo::rpc
