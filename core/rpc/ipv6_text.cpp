#include "core/rpc/ipv6_text.hpp"

#include <string_view>

namespace velmo::rpc {

void append_ipv6_compressed(std::string& out, const Ipv6Groups& groups) {
    std::size_t best_start = IPV6_GROUPS;
    std::size_t best_length = 1;  // a single zero group is not compressed
    for (std::size_t i = 0; i < IPV6_GROUPS;) {
        std::size_t j = i;
        while (j < IPV6_GROUPS && groups[j] == 0) ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    constexpr std::string_view HEX = "0123456789abcdef";
    for (std::size_t i = 0; i < IPV6_GROUPS; ++i) {
        if (i == best_start) {
            out += "::";
            i += best_length - 1;
            continue;
        }
        if (i > 0 && i != best_start + best_length) out += ':';
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const auto digit = static_cast<std::size_t>(groups[i] >> shift & 0xf);
            if (leading && digit == 0 && shift > 0) continue;
            leading = false;
            out += HEX[digit];
        }
    }
}

}  // namespace velmo::rpc
