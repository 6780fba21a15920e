#pragma once
// The compressed text of an IPv6 address, which the URL host and the multiaddress both write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmo::rpc {

inline constexpr std::size_t IPV6_GROUPS = 8;

/// An IPv6 address as its eight 16-bit groups, the most significant first.
using Ipv6Groups = std::array<std::uint16_t, IPV6_GROUPS>;

/// Appends the groups in lower-case hexadecimal without leading zeros, separated by ':', with the longest run of
/// two or more zero groups (the first of equal runs) written as "::": "2001:db8::1", "::", "1::". No brackets,
/// and no IPv4 form for any part: those are the caller's.
void append_ipv6_compressed(std::string& out, const Ipv6Groups& groups);

}  // namespace velmo::rpc
