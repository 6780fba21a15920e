// Multiaddresses, read from their text form and tested with the shape parsers. Invariants: a refusal is
// MultiaddrError only; a parsed address's canonical text parses back to the same address and prints the same text;
// each shape parser refuses with MultiaddrError only, and the TCP-host test says yes exactly when one of the five
// accepts the address.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/rpc/multiaddr.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;

std::optional<rpc::Multiaddr> parse(std::string_view text) {
    try {
        return rpc::Multiaddr::from_str(text);
    } catch (const rpc::MultiaddrError&) {
        return std::nullopt;
    }
}

template <class Shape>
bool accepts(Shape shape, const rpc::Multiaddr& address) {
    try {
        (void)shape(address);
        return true;
    } catch (const rpc::MultiaddrError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<rpc::Multiaddr> address = parse(fuzz::text_of(data, size));
    if (!address) return 0;
    const std::string canonical = address->to_string();
    const std::optional<rpc::Multiaddr> again = parse(canonical);
    require(again.has_value(), "the canonical text of an address does not parse");
    require(*again == *address, "the canonical text parses to another address");
    require(again->to_string() == canonical, "the canonical text is not stable");

    const bool any_shape = accepts(rpc::parse_ip4, *address) || accepts(rpc::parse_ip6, *address) ||
                           accepts(rpc::parse_dns, *address) || accepts(rpc::parse_dns4, *address) ||
                           accepts(rpc::parse_dns6, *address);
    require(rpc::is_tcp_host_multiaddr(*address) == any_shape, "the TCP-host test disagrees with the shape parsers");
    return 0;
}
