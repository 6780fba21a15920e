#pragma once
// The fixed texts of multiaddress parsing and of the shape parsers. A text ending in a blank is followed by the
// detail named in its comment.
#include <string_view>

namespace velmo::rpc::multiaddr_messages {

// Multiaddr::from_str.
inline constexpr std::string_view INVALID_MULTIADDR = "invalid multiaddr";  // no leading slash
inline constexpr std::string_view INVALID_PROTOCOL_STRING = "invalid protocol string";  // empty name, missing value
inline constexpr std::string_view UNKNOWN_PROTOCOL = "unknown protocol string: ";  // then the name
inline constexpr std::string_view FAILED_TO_PARSE = "failed to parse: ";  // then one of the value faults below

// Value faults, after FAILED_TO_PARSE; each names the protocol whose value it refuses.
inline constexpr std::string_view INVALID_IP4 = "invalid ip4 address";
inline constexpr std::string_view INVALID_IP6 = "invalid ip6 address";
inline constexpr std::string_view INVALID_PORT = " port is not a number from 0 to 65535";  // after the protocol
inline constexpr std::string_view INVALID_NAME = " name is empty, too long or not printable ASCII";  // likewise
inline constexpr std::string_view INVALID_PEER_ID = "invalid p2p peer id";

// Shape parsers.
inline constexpr std::string_view UNEXPECTED_END = "unexpected end of multiaddr";
inline constexpr std::string_view EXPECTED_FIRST = "expected ";  // then the protocol, FOUND and the component
inline constexpr std::string_view FOUND = " found ";
inline constexpr std::string_view EXPECTED_TCP = "expected tcp protocol";
inline constexpr std::string_view EXPECTED_END = "expected end of multiaddr";

}  // namespace velmo::rpc::multiaddr_messages
