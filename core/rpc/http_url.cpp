#include "core/rpc/http_url.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rpc/ipv6_text.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

constexpr std::size_t IPV4_PARTS = 4;
constexpr std::uint32_t MAX_PORT = 65535;
constexpr std::string_view SPECIAL_SCHEMES[] = {"http", "https", "ws", "wss", "ftp", "file"};
// Code points that may not stand in any host, and in addition in a domain (percent and controls).
constexpr std::string_view FORBIDDEN_HOST = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
constexpr std::string_view FORBIDDEN_DOMAIN_EXTRA = "%\x7f";

[[noreturn]] void fail(std::string_view reason) { throw UrlParseError(reason); }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading and trailing C0 controls and spaces go, and so do tabs and line breaks anywhere.
std::string strip_input(std::string_view text) {
    while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

bool is_special(std::string_view scheme) {
    return std::find(std::begin(SPECIAL_SCHEMES), std::end(SPECIAL_SCHEMES), scheme) != std::end(SPECIAL_SCHEMES);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// One part of an IPv4 address: decimal, octal after a leading 0, hexadecimal after 0x; "0x" alone is 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = hex_digit(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        value = value * radix + static_cast<unsigned>(digit);
        if (value > UINT32_MAX) value = std::uint64_t{UINT32_MAX} + 1;  // already too large; stop growing
    }
    return value;
}

// Whether the last label (a trailing empty one aside) is a number, which makes the host an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
    std::vector<std::string_view> parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(), [](char c) { return hex_digit(c) >= 0; });
}

std::string parse_ipv4(std::string_view domain) {
    std::vector<std::string_view> parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > IPV4_PARTS) fail(messages::URL_INVALID_IPV4);
    std::vector<std::uint64_t> numbers;
    for (const std::string_view part : parts) {
        const std::optional<std::uint64_t> number = parse_ipv4_number(part);
        if (!number) fail(messages::URL_INVALID_IPV4);
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) fail(messages::URL_INVALID_IPV4);
    }
    // The last number fills the bytes that the parts before it leave.
    const std::size_t last_bytes = IPV4_PARTS + 1 - numbers.size();
    if (numbers.back() >= (std::uint64_t{1} << (8 * last_bytes))) fail(messages::URL_INVALID_IPV4);
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((address >> shift) & 0xff);
    }
    return out;
}

// An IPv4 address in dotted decimal at the end of an IPv6 address fills two pieces from `index` on.
void parse_embedded_ipv4(std::string_view text, std::size_t& p, Ipv6Groups& pieces, std::size_t& index) {
    if (index > IPV6_GROUPS - 2) fail(messages::URL_INVALID_IPV6);
    int numbers_seen = 0;
    while (p < text.size()) {
        if (numbers_seen > 0) {
            if (text[p] != '.' || numbers_seen >= 4) fail(messages::URL_INVALID_IPV6);
            ++p;
        }
        if (p >= text.size() || !is_ascii_digit(text[p])) fail(messages::URL_INVALID_IPV6);
        int piece = -1;
        while (p < text.size() && is_ascii_digit(text[p])) {
            const int digit = text[p] - '0';
            if (piece == 0) fail(messages::URL_INVALID_IPV6);  // no leading zeros
            piece = piece < 0 ? digit : piece * 10 + digit;
            if (piece > 255) fail(messages::URL_INVALID_IPV6);
            ++p;
        }
        pieces[index] = static_cast<std::uint16_t>(pieces[index] * 0x100 + piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++index;
    }
    if (numbers_seen != 4) fail(messages::URL_INVALID_IPV6);
}

Ipv6Groups parse_ipv6(std::string_view text) {
    Ipv6Groups pieces{};
    std::size_t index = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    if (p < text.size() && text[p] == ':') {
        if (p + 1 >= text.size() || text[p + 1] != ':') fail(messages::URL_INVALID_IPV6);
        p += 2;
        compress = ++index;
    }
    while (p < text.size()) {
        if (index == IPV6_GROUPS) fail(messages::URL_INVALID_IPV6);
        if (text[p] == ':') {
            if (compress) fail(messages::URL_INVALID_IPV6);
            ++p;
            compress = ++index;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        while (length < 4 && p < text.size() && hex_digit(text[p]) >= 0) {
            value = value * 16 + static_cast<std::uint32_t>(hex_digit(text[p]));
            ++p;
            ++length;
        }
        if (p < text.size() && text[p] == '.') {
            if (length == 0) fail(messages::URL_INVALID_IPV6);
            p -= length;
            parse_embedded_ipv4(text, p, pieces, index);
            break;
        }
        if (p < text.size() && text[p] == ':') {
            ++p;
            if (p >= text.size()) fail(messages::URL_INVALID_IPV6);
        } else if (p < text.size()) {
            fail(messages::URL_INVALID_IPV6);
        }
        pieces[index++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Move the pieces after "::" to the end; the compressed run becomes zeros.
        std::size_t swaps = index - *compress;
        index = IPV6_GROUPS - 1;
        while (index != 0 && swaps > 0) {
            std::swap(pieces[index], pieces[*compress + swaps - 1]);
            --index;
            --swaps;
        }
    } else if (index != IPV6_GROUPS) {
        fail(messages::URL_INVALID_IPV6);
    }
    return pieces;
}

// The pieces compressed, in square brackets; an IPv4 tail is written in hexadecimal like any other piece.
std::string serialize_ipv6(const Ipv6Groups& pieces) {
    std::string out = "[";
    append_ipv6_compressed(out, pieces);
    out += ']';
    return out;
}

std::string parse_bracketed_ipv6(std::string_view text) {
    if (text.size() < 2 || text.back() != ']') fail(messages::URL_INVALID_IPV6);
    return serialize_ipv6(parse_ipv6(text.substr(1, text.size() - 2)));
}

// Hosts of other schemes stay as written (brackets aside); only their forbidden characters are refused.
std::string parse_opaque_host(std::string_view text) {
    if (!text.empty() && text.front() == '[') return parse_bracketed_ipv6(text);
    for (const char c : text) {
        if (c != '%' && FORBIDDEN_HOST.find(c) != std::string_view::npos) fail(messages::URL_INVALID_DOMAIN_CHARACTER);
    }
    return std::string(text);
}

struct Authority {
    std::string_view host;
    std::string_view port;
};

// "user:pass@host:port": the host runs from after the last '@' to the first ':' outside square brackets.
Authority split_authority(std::string_view authority) {
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
        if (authority.empty()) fail(messages::URL_EMPTY_HOST);
    }
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) return {authority.substr(0, i), authority.substr(i + 1)};
    }
    return {authority, {}};
}

void check_port(std::string_view port) {
    std::uint32_t value = 0;
    for (const char c : port) {
        if (!is_ascii_digit(c)) fail(messages::URL_INVALID_PORT);
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > MAX_PORT) fail(messages::URL_INVALID_PORT);
    }
}

std::string_view take_until_any(std::string_view text, std::string_view stops) {
    return text.substr(0, text.find_first_of(stops));
}

std::optional<std::string> parse_special_authority(std::string_view scheme, std::string_view rest) {
    if (scheme == "file") {
        // file URLs carry no user or port; a host of "localhost" means no host at all.
        if (rest.size() < 2 || (rest[0] != '/' && rest[0] != '\\') || (rest[1] != '/' && rest[1] != '\\')) {
            return std::string();
        }
        const std::string_view host = take_until_any(rest.substr(2), "/\\?#");
        if (host.empty()) return std::string();
        std::string parsed = parse_special_host(host);
        return parsed == "localhost" ? std::string() : parsed;
    }
    // Any run of slashes (either kind) may come between the scheme and the authority.
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const Authority authority = split_authority(take_until_any(rest, "/\\?#"));
    if (authority.host.empty()) fail(messages::URL_EMPTY_HOST);
    check_port(authority.port);
    return parse_special_host(authority.host);
}

std::optional<std::string> parse_other_authority(std::string_view rest) {
    if (rest.substr(0, 2) != "//") return std::nullopt;  // an opaque path, no host
    const Authority authority = split_authority(take_until_any(rest.substr(2), "/?#"));
    check_port(authority.port);
    return parse_opaque_host(authority.host);
}

}  // namespace

std::string parse_special_host(std::string_view text) {
    if (!text.empty() && text.front() == '[') return parse_bracketed_ipv6(text);
    std::string domain = percent_decode(text);
    if (domain.empty()) fail(messages::URL_EMPTY_HOST);
    bool ascii = true;
    for (char& c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            continue;
        }
        if (FORBIDDEN_HOST.find(c) != std::string_view::npos ||
            FORBIDDEN_DOMAIN_EXTRA.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20) {
            fail(messages::URL_INVALID_DOMAIN_CHARACTER);
        }
        c = to_lower(c);
    }
    if (ascii && ends_in_a_number(domain)) return parse_ipv4(domain);
    return domain;
}

ParsedUrl parse_url(std::string_view text) {
    const std::string input = strip_input(text);
    std::size_t end = 0;
    if (input.empty() || !is_ascii_alpha(input[0])) fail(messages::URL_WITHOUT_SCHEME);
    while (end < input.size() &&
           (is_ascii_alpha(input[end]) || is_ascii_digit(input[end]) || input[end] == '+' || input[end] == '-' ||
            input[end] == '.')) {
        ++end;
    }
    if (end == input.size() || input[end] != ':') fail(messages::URL_WITHOUT_SCHEME);
    ParsedUrl url;
    url.scheme.reserve(end);
    for (std::size_t i = 0; i < end; ++i) url.scheme += to_lower(input[i]);
    const std::string_view rest = std::string_view(input).substr(end + 1);
    url.host = is_special(url.scheme) ? parse_special_authority(url.scheme, rest) : parse_other_authority(rest);
    return url;
}

bool is_local_host(std::string_view host) noexcept {
    return std::find(LOCAL_HOSTS.begin(), LOCAL_HOSTS.end(), host) != LOCAL_HOSTS.end();
}

bool is_localhost(std::string_view url) {
    try {
        const ParsedUrl parsed = parse_url(url);
        return parsed.host && is_local_host(*parsed.host);
    } catch (const UrlParseError&) {
        return false;
    }
}

}  // namespace velmo::rpc
