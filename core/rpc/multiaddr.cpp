/*
 * Reads and writes the slash-separated text form of multiaddresses, such as
 * "/dns/node.example/tcp/8080/https". A table of protocol rows gives each protocol's name and the
 * kind of value that follows it. from_str walks the text part by part, looks each name up and
 * hands any value to read_value, while to_string writes the components back through ValueWriter.
 * The endpoint parsers and is_tcp_host_multiaddr share one shape walk: a host, then tcp with its
 * port, then at most one more component. The parsers turn a fault into a MultiaddrError text, and
 * every value fault is thrown through fail_value.
 */
#include "core/rpc/multiaddr.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

#include "core/crypto/base58.hpp"
#include "core/rpc/ipv6_text.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

/// What follows a protocol's name in the text form.
enum class ValueForm : std::uint8_t { None, Ip4, Ip6, Port, HostName, PeerId };

// Binds an enumerator to its text name and its value form, so that from_str can search by name and
// protocol_name can index by enumerator.
struct ProtocolRow {
    MultiaddrProtocol protocol;
    std::string_view name;
    ValueForm form;
};

// One row per protocol, in the enumeration's order, so that a protocol's row is PROTOCOLS[protocol].
constexpr std::array<ProtocolRow, 16> PROTOCOLS = {{
    {MultiaddrProtocol::Ip4, "ip4", ValueForm::Ip4},
    {MultiaddrProtocol::Ip6, "ip6", ValueForm::Ip6},
    {MultiaddrProtocol::Tcp, "tcp", ValueForm::Port},
    {MultiaddrProtocol::Udp, "udp", ValueForm::Port},
    {MultiaddrProtocol::Dns, "dns", ValueForm::HostName},
    {MultiaddrProtocol::Dns4, "dns4", ValueForm::HostName},
    {MultiaddrProtocol::Dns6, "dns6", ValueForm::HostName},
    {MultiaddrProtocol::Dnsaddr, "dnsaddr", ValueForm::HostName},
    {MultiaddrProtocol::Http, "http", ValueForm::None},
    {MultiaddrProtocol::Https, "https", ValueForm::None},
    {MultiaddrProtocol::Ws, "ws", ValueForm::None},
    {MultiaddrProtocol::Wss, "wss", ValueForm::None},
    {MultiaddrProtocol::Tls, "tls", ValueForm::None},
    {MultiaddrProtocol::P2p, "p2p", ValueForm::PeerId},
    {MultiaddrProtocol::Quic, "quic", ValueForm::None},
    {MultiaddrProtocol::QuicV1, "quic-v1", ValueForm::None},
}};

// A row placed out of the enumeration's order fails the static_assert below, which row_of's direct
// indexing depends on.
constexpr bool rows_in_enum_order() {
    for (std::size_t i = 0; i < PROTOCOLS.size(); ++i) {
        if (static_cast<std::size_t>(PROTOCOLS[i].protocol) != i) return false;
    }
    return true;
}
static_assert(rows_in_enum_order());

// Indexes without a bounds check, relying on the order that is checked above.
const ProtocolRow& row_of(MultiaddrProtocol protocol) noexcept { return PROTOCOLS[static_cast<std::size_t>(protocol)]; }

// A linear, case-sensitive exact match; null for an unknown name, which from_str turns into
// MULTIADDR_UNKNOWN_PROTOCOL followed by that name.
const ProtocolRow* find_protocol(std::string_view name) noexcept {
    const auto* row = std::find_if(PROTOCOLS.begin(), PROTOCOLS.end(), [&](const auto& r) { return r.name == name; });
    return row == PROTOCOLS.end() ? nullptr : row;
}

// Longest texts of an address ("255.255.255.255", and an IPv6 address with an embedded IPv4 one), checked before
// the text is copied into the buffer that inet_pton reads.
constexpr std::size_t MAX_IP4_TEXT = 15;
// This also sizes read_ip's buffer (46 bytes with the terminator), so no max_text passed to
// read_ip may exceed it.
constexpr std::size_t MAX_IP6_TEXT = 45;
// Five digits keep read_port's sum below 100000, so the 32-bit sum cannot overflow before it is
// compared with MAX_PORT.
constexpr std::size_t MAX_PORT_DIGITS = 5;
constexpr std::uint32_t MAX_PORT = 65535;

// A peer id is the identity multihash of a public key of at most 42 bytes (code 0x00), or the SHA-256 multihash
// of a longer key (code 0x12, 32 bytes); both begin with a one-byte code and a one-byte length. Its base58 text
// of at most 44 bytes is at most 61 characters long.
constexpr std::uint8_t MULTIHASH_IDENTITY = 0x00;
constexpr std::uint8_t MULTIHASH_SHA2_256 = 0x12;
constexpr std::size_t MAX_IDENTITY_DIGEST = 42;
constexpr std::size_t SHA2_256_DIGEST = 32;
// 44 bytes: the code byte, the length byte and the longest identity digest; it is also the size of
// read_peer_id's decode buffer.
constexpr std::size_t MAX_PEER_ID_BYTES = 2 + MAX_IDENTITY_DIGEST;
constexpr std::size_t MAX_PEER_ID_TEXT = 61;

// Each value fault reaches the caller as, for example, "failed to parse: invalid ip4 address".
[[noreturn]] void fail_value(std::string_view fault) {
    std::string message(messages::MULTIADDR_FAILED_TO_PARSE);
    message += fault;
    throw MultiaddrError(std::move(message));
}

// Puts the protocol's name in front of the fault, as in "failed to parse: tcp port is not a number
// from 0 to 65535".
[[noreturn]] void fail_value(const ProtocolRow& row, std::string_view fault) {
    std::string detail(row.name);
    detail += fault;
    fail_value(detail);
}

// inet_pton reads a NUL-terminated text; a NUL inside the value would end it early, so it is refused first.
template <class Address>
bool read_ip(int family, std::string_view text, std::size_t max_text, Address& out) {
    // The size check keeps the copy inside the zero-filled buffer with at least one NUL after it.
    if (text.size() > max_text || text.find('\0') != std::string_view::npos) return false;
    std::array<char, MAX_IP6_TEXT + 1> terminated{};
    std::copy(text.begin(), text.end(), terminated.begin());
    // inet_pton returns 1 only for a valid address in the family; for AF_INET it takes only four
    // dotted decimal parts, so "10.1" is refused.
    return inet_pton(family, terminated.data(), out.data()) == 1;
}

std::uint16_t read_port(const ProtocolRow& row, std::string_view text) {
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Refuses an empty value, a sixth digit, and any sign or blank before summing; leading zeros
    // pass, so "00080" reads as 80.
    if (text.empty() || text.size() > MAX_PORT_DIGITS || !digits) fail_value(row, messages::MULTIADDR_INVALID_PORT);
    std::uint32_t port = 0;
    for (const char c : text) port = port * 10 + static_cast<std::uint32_t>(c - '0');
    // "65536" sums to 65536 and is refused, while "65535" passes.
    if (port > MAX_PORT) fail_value(row, messages::MULTIADDR_INVALID_PORT);
    return static_cast<std::uint16_t>(port);
}

// Host names are taken as given, but only in the form a resolver can use: printable ASCII (an international name
// is written in its punycode form), no blanks, at most MAX_DNS_NAME_BYTES.
std::string read_host_name(const ProtocolRow& row, std::string_view text) {
    // Space and control bytes fail the first bound and DEL the second; bytes above 0x7f fail one
    // bound or the other, whichever way char is signed.
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < '\x7f'; });
    if (text.empty() || text.size() > MAX_DNS_NAME_BYTES || !printable) {
        fail_value(row, messages::MULTIADDR_INVALID_NAME);
    }
    return std::string(text);
}

std::string read_peer_id(std::string_view text) {
    std::array<crypto::Byte, MAX_PEER_ID_BYTES> bytes{};
    // A text longer than 61 characters is refused without being decoded.
    const auto length = text.size() <= MAX_PEER_ID_TEXT ? crypto::base58_decode_into(text, bytes) : std::nullopt;
    // The length byte must match the digest bytes actually decoded: 34 decoded bytes need bytes[1]
    // == 32. The length test comes first, so bytes[1] is read only after at least two bytes were
    // decoded.
    if (!length || *length < 2 || bytes[1] != *length - 2) fail_value(messages::MULTIADDR_INVALID_PEER_ID);
    const std::size_t digest = bytes[1];
    // An identity digest may be 0 to 42 bytes long; a SHA-256 digest must be exactly 32.
    const bool identity = bytes[0] == MULTIHASH_IDENTITY && digest <= MAX_IDENTITY_DIGEST;
    const bool sha2_256 = bytes[0] == MULTIHASH_SHA2_256 && digest == SHA2_256_DIGEST;
    if (!identity && !sha2_256) fail_value(messages::MULTIADDR_INVALID_PEER_ID);
    return std::string(text);  // base58 has one text per byte string, so the text is already canonical
}

// from_str calls this only for rows whose form is not None; ports and host names take the row so
// that their fault names the protocol.
MultiaddrValue read_value(const ProtocolRow& row, std::string_view text) {
    switch (row.form) {
        case ValueForm::Ip4: {
            Ipv4Address address{};
            if (!read_ip(AF_INET, text, MAX_IP4_TEXT, address)) fail_value(messages::MULTIADDR_INVALID_IP4);
            return address;
        }
        case ValueForm::Ip6: {
            Ipv6Address address{};
            if (!read_ip(AF_INET6, text, MAX_IP6_TEXT, address)) fail_value(messages::MULTIADDR_INVALID_IP6);
            return address;
        }
        case ValueForm::Port: return read_port(row, text);
        case ValueForm::HostName: return read_host_name(row, text);
        case ValueForm::PeerId: return read_peer_id(text);
        case ValueForm::None: break;
    }
    // A valueless protocol stores monostate, which append_component writes as nothing after the
    // name.
    return std::monostate{};
}

void append_ip4(std::string& out, const Ipv4Address& address) {
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) out += '.';
        out += std::to_string(address[i]);
    }
}

// RFC 5952: the groups compressed, except that an IPv4-mapped address ends in its IPv4 form, as in
// "::ffff:192.0.2.1".
void append_ip6(std::string& out, const Ipv6Address& address) {
    Ipv6Groups groups{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Each group is built big-endian from two bytes: bytes 0x20 and 0x01 give group 0x2001.
        groups[i] = static_cast<std::uint16_t>(address[2 * i] << 8 | address[2 * i + 1]);
    }
    // Only the ::ffff:a.b.c.d range counts as mapped; every other address, the all-zero one among
    // them, goes to append_ipv6_compressed.
    const bool mapped = std::all_of(groups.begin(), groups.begin() + 5, [](auto g) { return g == 0; }) &&
                        groups[5] == 0xffff;
    if (mapped) {
        out += "::ffff:";
        append_ip4(out, {address[12], address[13], address[14], address[15]});
        return;
    }
    append_ipv6_compressed(out, groups);
}

// Has one overload for each kind of value that read_value can store.
struct ValueWriter {
    std::string& out;
    void operator()(std::monostate) const {}
    void operator()(const Ipv4Address& address) const { append_ip4(out, address); }
    void operator()(const Ipv6Address& address) const { append_ip6(out, address); }
    void operator()(std::uint16_t port) const { out += std::to_string(port); }
    void operator()(const std::string& text) const { out += text; }
};

// Produces "/tcp/8080" for a component with a value and "/https" for one without.
void append_component(std::string& out, const MultiaddrComponent& component) {
    out += '/';
    out += protocol_name(component.protocol);
    if (!std::holds_alternative<std::monostate>(component.value)) {
        out += '/';
        std::visit(ValueWriter{out}, component.value);
    }
}

// The shape walk that the five parsers share; the parsers turn a fault into its text, while the TCP-host check
// only needs to know whether there is one.
enum class ShapeFault : std::uint8_t { None, UnexpectedEnd, WrongFirst, ExpectedTcp, ExpectedEnd };

ShapeFault shape_fault(const Multiaddr& address, MultiaddrProtocol first) noexcept {
    const auto& components = address.components();
    if (components.empty()) return ShapeFault::UnexpectedEnd;
    if (components[0].protocol != first) return ShapeFault::WrongFirst;
    if (components.size() < 2) return ShapeFault::UnexpectedEnd;
    if (components[1].protocol != MultiaddrProtocol::Tcp) return ShapeFault::ExpectedTcp;
    if (components.size() > 3) return ShapeFault::ExpectedEnd;
    return ShapeFault::None;
}

Scheme checked_shape(const Multiaddr& address, MultiaddrProtocol first) {
    const auto& components = address.components();
    switch (shape_fault(address, first)) {
        case ShapeFault::None: break;
        case ShapeFault::UnexpectedEnd: throw MultiaddrError(std::string(messages::MULTIADDR_UNEXPECTED_END));
        case ShapeFault::WrongFirst: {
            std::string message(messages::MULTIADDR_EXPECTED_FIRST);
            message += protocol_name(first);
            message += messages::MULTIADDR_FOUND;
            message += components[0].to_string();
            throw MultiaddrError(std::move(message));
        }
        case ShapeFault::ExpectedTcp: throw MultiaddrError(std::string(messages::MULTIADDR_EXPECTED_TCP));
        case ShapeFault::ExpectedEnd: throw MultiaddrError(std::string(messages::MULTIADDR_EXPECTED_END));
    }
    const bool https = components.size() == 3 && components[2].protocol == MultiaddrProtocol::Https;
    return https ? Scheme::Https : Scheme::Http;
}

// Valid only after checked_shape: component 1 is then tcp, whose value read_port stored as a
// uint16_t.
std::uint16_t port_of(const Multiaddr& address) { return std::get<std::uint16_t>(address.components()[1].value); }

// The host name is component 0's string, which the shape check guarantees because that component's
// protocol is first.
DnsEndpoint parse_named(const Multiaddr& address, MultiaddrProtocol first) {
    const Scheme scheme = checked_shape(address, first);
    return {std::get<std::string>(address.components()[0].value), port_of(address), scheme};
}

}  // namespace

std::string_view protocol_name(MultiaddrProtocol protocol) noexcept { return row_of(protocol).name; }

std::string_view scheme_text(Scheme scheme) noexcept { return scheme == Scheme::Https ? "https" : "http"; }

std::string MultiaddrComponent::to_string() const {
    std::string out;
    append_component(out, *this);
    return out;
}

// Empty text gives an address without components and no error.
Multiaddr Multiaddr::from_str(std::string_view text) {
    Multiaddr parsed;
    if (text.empty()) return parsed;
    if (text.front() != '/') throw MultiaddrError(std::string(messages::MULTIADDR_INVALID));
    std::size_t position = 1;  // after the leading slash; past the end once the last part is taken
    const auto take_part = [&]() -> std::optional<std::string_view> {
        if (position > text.size()) return std::nullopt;
        const std::size_t end = std::min(text.find('/', position), text.size());
        const std::string_view part = text.substr(position, end - position);
        position = end + 1;
        return part;
    };
    while (const auto name = take_part()) {
        if (name->empty()) {
            // "/tcp/80/" ends here. "/" alone throws, because no component was read, and "//ip4"
            // throws, because the empty part is not the last one.
            if (position > text.size() && !parsed.m_components.empty()) break;  // one slash after the last one
            throw MultiaddrError(std::string(messages::MULTIADDR_INVALID_PROTOCOL_STRING));
        }
        const ProtocolRow* row = find_protocol(*name);
        if (row == nullptr) {
            throw MultiaddrError(std::string(messages::MULTIADDR_UNKNOWN_PROTOCOL) + std::string(*name));
        }
        MultiaddrComponent component{row->protocol, std::monostate{}};
        if (row->form != ValueForm::None) {
            const auto value = take_part();
            // "/tcp" has no part left and throws here. "/tcp/" instead passes an empty value to
            // read_port, which gives the port fault.
            if (!value) throw MultiaddrError(std::string(messages::MULTIADDR_INVALID_PROTOCOL_STRING));
            component.value = read_value(*row, *value);
        }
        parsed.m_components.push_back(std::move(component));
    }
    return parsed;
}

// A trailing slash that from_str accepted is not written back.
std::string Multiaddr::to_string() const {
    std::string out;
    for (const auto& component : m_components) append_component(out, component);
    return out;
}

// std::get cannot throw here, since checked_shape confirmed that component 0 is ip4, whose value
// read_value stored as an Ipv4Address.
Ip4Endpoint parse_ip4(const Multiaddr& address) {
    const Scheme scheme = checked_shape(address, MultiaddrProtocol::Ip4);
    return {{std::get<Ipv4Address>(address.components()[0].value), port_of(address)}, scheme};
}

Ip6Endpoint parse_ip6(const Multiaddr& address) {
    const Scheme scheme = checked_shape(address, MultiaddrProtocol::Ip6);
    return {{std::get<Ipv6Address>(address.components()[0].value), port_of(address)}, scheme};
}

DnsEndpoint parse_dns(const Multiaddr& address) { return parse_named(address, MultiaddrProtocol::Dns); }
DnsEndpoint parse_dns4(const Multiaddr& address) { return parse_named(address, MultiaddrProtocol::Dns4); }
DnsEndpoint parse_dns6(const Multiaddr& address) { return parse_named(address, MultiaddrProtocol::Dns6); }

bool is_tcp_host_multiaddr(const Multiaddr& address) noexcept {
    constexpr std::array<MultiaddrProtocol, 5> HOSTS = {MultiaddrProtocol::Ip4, MultiaddrProtocol::Ip6,
                                                        MultiaddrProtocol::Dns, MultiaddrProtocol::Dns4,
                                                        MultiaddrProtocol::Dns6};
    // At most one host protocol can match, since component 0 has a single protocol; unlike the
    // parsers, this never throws.
    return std::any_of(HOSTS.begin(), HOSTS.end(),
                       [&](MultiaddrProtocol host) { return shape_fault(address, host) == ShapeFault::None; });
}

}  // namespace velmo::rpc
