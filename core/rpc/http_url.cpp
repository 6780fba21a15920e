#include "core/rpc/http_url.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rpc/ipv6_text.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/hex_digit.hpp"

namespace velmo::rpc {

namespace {

constexpr std::size_t IPV4_PARTS = 4;
constexpr std::uint32_t MAX_PORT = 65535;
constexpr std::string_view SPECIAL_SCHEMES[] = {"http", "https", "ws", "wss", "ftp", "file"};
// Code points that may not stand in any host, and in addition in a domain (percent and controls).
constexpr std::string_view FORBIDDEN_HOST = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
constexpr std::string_view FORBIDDEN_DOMAIN_EXTRA = "%\x7f";
// What the kit's own texts show in place of a password or a query.
constexpr std::string_view HIDDEN = "***";

[[noreturn]] void fail(UrlFault fault) { throw UrlParseError(fault); }

std::string_view fault_text(UrlFault fault) noexcept {
    switch (fault) {
        case UrlFault::NoScheme: return messages::URL_WITHOUT_SCHEME;
        case UrlFault::EmptyHost: return messages::URL_EMPTY_HOST;
        case UrlFault::InvalidPort: return messages::URL_INVALID_PORT;
        case UrlFault::InvalidIpv4: return messages::URL_INVALID_IPV4;
        case UrlFault::InvalidIpv6: return messages::URL_INVALID_IPV6;
        case UrlFault::InvalidDomainCharacter: return messages::URL_INVALID_DOMAIN_CHARACTER;
    }
    return {};
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The input that the parser reads, and where each of its bytes stands in the text as given.
struct StrippedInput {
    std::string text;
    std::vector<std::size_t> positions;
};

// Leading and trailing C0 controls and spaces go, and so do tabs and line breaks anywhere.
StrippedInput strip_input(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_c0_or_space(text[begin])) ++begin;
    while (end > begin && is_c0_or_space(text[end - 1])) --end;
    StrippedInput input;
    input.text.reserve(end - begin);
    input.positions.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r') continue;
        input.text += text[i];
        input.positions.push_back(i);
    }
    return input;
}

bool is_special(std::string_view scheme) {
    return std::find(std::begin(SPECIAL_SCHEMES), std::end(SPECIAL_SCHEMES), scheme) != std::end(SPECIAL_SCHEMES);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text::hex_digit_value(text[i + 1]) >= 0 &&
            text::hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(text::hex_digit_value(text[i + 1]) * 16 + text::hex_digit_value(text[i + 2]));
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
        const int digit = text::hex_digit_value(c);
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
           std::all_of(last.begin() + 2, last.end(), [](char c) { return text::hex_digit_value(c) >= 0; });
}

std::string parse_ipv4(std::string_view domain) {
    std::vector<std::string_view> parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > IPV4_PARTS) fail(UrlFault::InvalidIpv4);
    std::vector<std::uint64_t> numbers;
    for (const std::string_view part : parts) {
        const std::optional<std::uint64_t> number = parse_ipv4_number(part);
        if (!number) fail(UrlFault::InvalidIpv4);
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) fail(UrlFault::InvalidIpv4);
    }
    // The last number fills the bytes that the parts before it leave.
    const std::size_t last_bytes = IPV4_PARTS + 1 - numbers.size();
    if (numbers.back() >= (std::uint64_t{1} << (8 * last_bytes))) fail(UrlFault::InvalidIpv4);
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
    if (index > IPV6_GROUPS - 2) fail(UrlFault::InvalidIpv6);
    int numbers_seen = 0;
    while (p < text.size()) {
        if (numbers_seen > 0) {
            if (text[p] != '.' || numbers_seen >= 4) fail(UrlFault::InvalidIpv6);
            ++p;
        }
        if (p >= text.size() || !is_ascii_digit(text[p])) fail(UrlFault::InvalidIpv6);
        int piece = -1;
        while (p < text.size() && is_ascii_digit(text[p])) {
            const int digit = text[p] - '0';
            if (piece == 0) fail(UrlFault::InvalidIpv6);  // no leading zeros
            piece = piece < 0 ? digit : piece * 10 + digit;
            if (piece > 255) fail(UrlFault::InvalidIpv6);
            ++p;
        }
        pieces[index] = static_cast<std::uint16_t>(pieces[index] * 0x100 + piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++index;
    }
    if (numbers_seen != 4) fail(UrlFault::InvalidIpv6);
}

Ipv6Groups parse_ipv6(std::string_view text) {
    Ipv6Groups pieces{};
    std::size_t index = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    if (p < text.size() && text[p] == ':') {
        if (p + 1 >= text.size() || text[p + 1] != ':') fail(UrlFault::InvalidIpv6);
        p += 2;
        compress = ++index;
    }
    while (p < text.size()) {
        if (index == IPV6_GROUPS) fail(UrlFault::InvalidIpv6);
        if (text[p] == ':') {
            if (compress) fail(UrlFault::InvalidIpv6);
            ++p;
            compress = ++index;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        while (length < 4 && p < text.size() && text::hex_digit_value(text[p]) >= 0) {
            value = value * 16 + static_cast<std::uint32_t>(text::hex_digit_value(text[p]));
            ++p;
            ++length;
        }
        if (p < text.size() && text[p] == '.') {
            if (length == 0) fail(UrlFault::InvalidIpv6);
            p -= length;
            parse_embedded_ipv4(text, p, pieces, index);
            break;
        }
        if (p < text.size() && text[p] == ':') {
            ++p;
            if (p >= text.size()) fail(UrlFault::InvalidIpv6);
        } else if (p < text.size()) {
            fail(UrlFault::InvalidIpv6);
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
        fail(UrlFault::InvalidIpv6);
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
    if (text.size() < 2 || text.back() != ']') fail(UrlFault::InvalidIpv6);
    return serialize_ipv6(parse_ipv6(text.substr(1, text.size() - 2)));
}

bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7e; }
bool in_query_set(unsigned char c) {
    return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(unsigned char c) { return in_query_set(c) || c == '\''; }
bool in_path_set(unsigned char c) {
    return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo_set(unsigned char c) {
    return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
           c == '|';
}

// Appends `c`, as %XX (upper-case hexadecimal) when it is in the percent-encode set `in_set`. Bytes from 0x80 up
// are in every set, so a code point beyond ASCII goes as the %XX of each of its UTF-8 bytes.
void append_encoded(std::string& out, char c, bool (*in_set)(unsigned char)) {
    const auto byte = static_cast<unsigned char>(c);
    if (!in_set(byte)) {
        out += c;
        return;
    }
    constexpr std::string_view HEX = "0123456789ABCDEF";
    out += '%';
    out += HEX[byte >> 4];
    out += HEX[byte & 0xf];
}

// Hosts of other schemes keep their case; their forbidden characters are refused, controls and bytes beyond
// ASCII percent-encoded.
std::string parse_opaque_host(std::string_view text) {
    if (!text.empty() && text.front() == '[') return parse_bracketed_ipv6(text);
    std::string out;
    for (const char c : text) {
        if (c != '%' && FORBIDDEN_HOST.find(c) != std::string_view::npos) fail(UrlFault::InvalidDomainCharacter);
        append_encoded(out, c, in_c0_control_set);
    }
    return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (to_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ignoring_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ignoring_case(segment, ".%2e") || equals_ignoring_case(segment, "%2e.") ||
           equals_ignoring_case(segment, "%2e%2e");
}

// "C:" or "C|"; normalised, only "C:".
bool is_windows_drive_letter(std::string_view text, bool normalised = false) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || (!normalised && text[1] == '|'));
}

constexpr int END = -1;  // the code point after the last: the end of the input

/// The URL Standard's basic URL parser for an absolute URL without a base and without a state override, on input
/// already stripped (strip_input). Runs its state machine over the bytes of the input: multi-byte code points
/// pass through unchanged or are percent-encoded byte for byte, which is what encoding each whole code point
/// gives.
class UrlParser {
public:
    explicit UrlParser(std::string input) : m_input(std::move(input)) {}

    ParsedUrl run() {
        for (;; ++m_pointer) {
            step(at(m_pointer));
            if (m_pointer >= static_cast<std::ptrdiff_t>(m_input.size())) break;
        }
        finish_path();
        return std::move(m_url);
    }

    /// `text`, the input as given (before strip_input, whose `positions` are passed), with the password, the query
    /// and the fragment that run() read each replaced by "***" where they are not empty, and all of it after the
    /// scheme so replaced when no "//" follows the scheme.
    std::string redact(std::string_view text, const std::vector<std::size_t>& positions) const {
        struct Span {
            std::size_t begin;
            std::size_t end;
        };
        std::vector<Span> hidden;  // in the input as given, in order
        const auto hide = [&](std::size_t begin, std::size_t end) {
            if (begin < end) hidden.push_back({positions[begin], positions[end - 1] + 1});
        };
        if (!m_slashes_after_scheme) {
            // What the writer meant as user information may stand anywhere in such a rest: "user:PASSWORD@host"
            // reads as the scheme "user" and a path.
            hide(m_scheme_end + 1, m_input.size());
        } else {
            if (m_last_at_sign) {
                // The password starts after the first ':' of the user information, whatever '@' came between.
                const std::string_view user_info =
                    std::string_view(m_input).substr(m_authority_begin, *m_last_at_sign - m_authority_begin);
                const std::size_t colon = user_info.find(':');
                if (colon != std::string_view::npos) hide(m_authority_begin + colon + 1, *m_last_at_sign);
            }
            if (m_query_begin) hide(*m_query_begin, m_query_end);
            if (m_fragment_begin) hide(*m_fragment_begin, m_input.size());
        }
        std::string out;
        std::size_t copied = 0;
        for (const Span& span : hidden) {
            out.append(text.substr(copied, span.begin - copied));
            out += HIDDEN;
            copied = span.end;
        }
        out.append(text.substr(copied));
        return out;
    }

    /// What of the URL has been read that a text may show: the scheme and the host where they parsed, never the
    /// user information, path or query, nor the text of a host that did not parse (in a file URL it may hold
    /// "user:password@").
    std::string shown() const {
        if (m_url.scheme.empty()) return {};
        return m_url.scheme + "://" + m_url.host.value_or("");
    }

private:
    enum class State {
        SchemeStart,
        Scheme,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        PathOrAuthority,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    int at(std::ptrdiff_t index) const {
        return index < static_cast<std::ptrdiff_t>(m_input.size()) ? static_cast<unsigned char>(m_input[index]) : END;
    }
    // The input after the current code point.
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(m_pointer + 1);
        return next < m_input.size() ? std::string_view(m_input).substr(next) : std::string_view();
    }
    bool special() const { return is_special(m_url.scheme); }
    // Where a path segment, the host or the port ends: a slash, and in special URLs a backslash too.
    bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }

    std::string parse_host(std::string_view text) const {
        return special() ? parse_special_host(text) : parse_opaque_host(text);
    }

    void step(int c) {
        switch (m_state) {
            case State::SchemeStart: return scheme_start(c);
            case State::Scheme: return scheme(c);
            case State::SpecialAuthoritySlashes:
                m_state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && remaining().starts_with('/')) {
                    ++m_pointer;
                } else {
                    --m_pointer;
                }
                return;
            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    m_state = State::Authority;
                    --m_pointer;
                }
                return;
            case State::PathOrAuthority:
                if (c == '/') {
                    m_state = State::Authority;
                } else {
                    m_state = State::Path;
                    --m_pointer;
                }
                return;
            case State::Authority: return authority(c);
            case State::Host: return host(c);
            case State::Port: return port(c);
            case State::File:
            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    m_state = m_state == State::File ? State::FileSlash : State::FileHost;
                } else {
                    m_state = State::Path;
                    --m_pointer;
                }
                return;
            case State::FileHost: return file_host(c);
            case State::PathStart: return path_start(c);
            case State::Path: return path(c);
            case State::OpaquePath: return opaque_path(c);
            case State::Query:
                if (c == '#' || c == END) m_query_end = static_cast<std::size_t>(m_pointer);
                if (c == '#') {
                    start_fragment();
                } else if (c != END) {
                    append_encoded(*m_url.query, static_cast<char>(c), special() ? in_special_query_set : in_query_set);
                }
                return;
            case State::Fragment: return;  // never sent, never shown
        }
    }

    void scheme_start(int c) {
        if (c == END || !is_ascii_alpha(static_cast<char>(c))) fail(UrlFault::NoScheme);
        m_buffer += to_lower(static_cast<char>(c));
        m_state = State::Scheme;
    }

    void scheme(int c) {
        const auto ch = static_cast<char>(c);
        if (c != END && (is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == '+' || ch == '-' || ch == '.')) {
            m_buffer += to_lower(ch);
            return;
        }
        if (c != ':') fail(UrlFault::NoScheme);
        m_url.scheme = std::move(m_buffer);
        m_buffer.clear();
        m_scheme_end = static_cast<std::size_t>(m_pointer);
        m_slashes_after_scheme = remaining().starts_with("//");
        if (m_url.scheme == "file") {
            m_url.host = "";
            m_state = State::File;
        } else if (special()) {
            m_state = State::SpecialAuthoritySlashes;
        } else if (remaining().starts_with('/')) {
            m_state = State::PathOrAuthority;
            ++m_pointer;
        } else {
            m_opaque = true;
            m_state = State::OpaquePath;
        }
    }

    void authority(int c) {
        if (!m_authority_started) {
            m_authority_started = true;
            m_authority_begin = static_cast<std::size_t>(m_pointer);
        }
        if (c == '@') {
            m_last_at_sign = static_cast<std::size_t>(m_pointer);
            if (m_at_sign_seen) m_buffer.insert(0, "%40");
            m_at_sign_seen = true;
            for (const char code : m_buffer) {
                if (code == ':' && !m_password_token_seen) {
                    m_password_token_seen = true;
                    continue;
                }
                append_encoded(m_password_token_seen ? m_url.password : m_url.username, code, in_userinfo_set);
            }
            m_buffer.clear();
        } else if (c == END || is_slash(c) || c == '?' || c == '#') {
            if (m_at_sign_seen && m_buffer.empty()) fail(UrlFault::EmptyHost);
            m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
            m_buffer.clear();
            m_state = State::Host;
        } else {
            m_buffer += static_cast<char>(c);
        }
    }

    void host(int c) {
        if (c == ':' && !m_inside_brackets) {
            if (m_buffer.empty()) fail(UrlFault::EmptyHost);
            m_url.host = parse_host(m_buffer);
            m_buffer.clear();
            m_state = State::Port;
        } else if (c == END || is_slash(c) || c == '?' || c == '#') {
            --m_pointer;
            if (special() && m_buffer.empty()) fail(UrlFault::EmptyHost);
            m_url.host = parse_host(m_buffer);
            m_buffer.clear();
            m_state = State::PathStart;
        } else {
            if (c == '[') m_inside_brackets = true;
            if (c == ']') m_inside_brackets = false;
            m_buffer += static_cast<char>(c);
        }
    }

    void port(int c) {
        if (c != END && is_ascii_digit(static_cast<char>(c))) {
            m_buffer += static_cast<char>(c);
            return;
        }
        if (c != END && !is_slash(c) && c != '?' && c != '#') fail(UrlFault::InvalidPort);
        if (!m_buffer.empty()) {
            std::uint32_t value = 0;
            for (const char digit : m_buffer) {
                value = value * 10 + static_cast<std::uint32_t>(digit - '0');
                if (value > MAX_PORT) fail(UrlFault::InvalidPort);
            }
            const auto number = static_cast<std::uint16_t>(value);
            if (number != default_port(m_url.scheme)) m_url.port = number;
            m_buffer.clear();
        }
        m_state = State::PathStart;
        --m_pointer;
    }

    void file_host(int c) {
        if (c != END && c != '/' && c != '\\' && c != '?' && c != '#') {
            m_buffer += static_cast<char>(c);
            return;
        }
        --m_pointer;
        if (is_windows_drive_letter(m_buffer)) {
            m_state = State::Path;  // the drive letter stays in the buffer as the first segment
            return;
        }
        if (!m_buffer.empty()) {
            std::string parsed = parse_host(m_buffer);
            m_url.host = parsed == "localhost" ? std::string() : std::move(parsed);
            m_buffer.clear();
        }
        m_state = State::PathStart;
    }

    void path_start(int c) {
        if (special()) {
            m_state = State::Path;
            if (c != '/' && c != '\\') --m_pointer;
        } else if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c != END) {
            m_state = State::Path;
            if (c != '/') --m_pointer;
        }
    }

    void path(int c) {
        if (c != END && !is_slash(c) && c != '?' && c != '#') {
            append_encoded(m_buffer, static_cast<char>(c), in_path_set);
            return;
        }
        if (is_double_dot_segment(m_buffer)) {
            shorten_path();
            if (!is_slash(c)) m_segments.emplace_back();
        } else if (is_single_dot_segment(m_buffer)) {
            if (!is_slash(c)) m_segments.emplace_back();
        } else {
            if (m_url.scheme == "file" && m_segments.empty() && is_windows_drive_letter(m_buffer)) m_buffer[1] = ':';
            m_segments.push_back(std::move(m_buffer));
        }
        m_buffer.clear();
        if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        }
    }

    void start_query() {
        m_url.query.emplace();
        m_query_begin = static_cast<std::size_t>(m_pointer) + 1;
        m_state = State::Query;
    }

    void start_fragment() {
        m_fragment_begin = static_cast<std::size_t>(m_pointer) + 1;
        m_state = State::Fragment;
    }

    void shorten_path() {
        if (m_url.scheme == "file" && m_segments.size() == 1 && is_windows_drive_letter(m_segments[0], true)) return;
        if (!m_segments.empty()) m_segments.pop_back();
    }

    void opaque_path(int c) {
        if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c == ' ') {
            const std::string_view rest = remaining();
            m_url.path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
        } else if (c != END) {
            append_encoded(m_url.path, static_cast<char>(c), in_c0_control_set);
        }
    }

    // The path as the serialiser writes it; "/." keeps a path that starts with an empty segment from reading as
    // a host when the URL has none.
    void finish_path() {
        if (m_opaque) return;
        if (!m_url.host && m_segments.size() > 1 && m_segments[0].empty()) m_url.path = "/.";
        for (const std::string& segment : m_segments) {
            m_url.path += '/';
            m_url.path += segment;
        }
    }

    std::string m_input;
    std::ptrdiff_t m_pointer = 0;
    State m_state = State::SchemeStart;
    std::string m_buffer;
    bool m_at_sign_seen = false;
    bool m_password_token_seen = false;
    bool m_inside_brackets = false;
    bool m_opaque = false;
    std::vector<std::string> m_segments;
    // Where the scheme ends, the user information, the query and the fragment stand in the input, for redact().
    std::size_t m_scheme_end = 0;  // its ':'
    bool m_slashes_after_scheme = false;
    bool m_authority_started = false;
    std::size_t m_authority_begin = 0;
    std::optional<std::size_t> m_last_at_sign;
    std::optional<std::size_t> m_query_begin;
    std::size_t m_query_end = 0;
    std::optional<std::size_t> m_fragment_begin;
    ParsedUrl m_url;
};

std::string serialize(const ParsedUrl& url) {
    std::string out = url.scheme + ':';
    if (url.host) {
        out += "//";
        if (!url.username.empty() || !url.password.empty()) {
            out += url.username;
            if (!url.password.empty()) {
                out += ':';
                out += url.password;
            }
            out += '@';
        }
        out += *url.host;
        if (url.port) {
            out += ':';
            out += std::to_string(*url.port);
        }
    }
    out += url.path;
    if (url.query) {
        out += '?';
        out += *url.query;
    }
    return out;
}

}  // namespace

UrlParseError::UrlParseError(UrlFault fault, std::string shown)
    : std::runtime_error(std::string(fault_text(fault))), m_fault(fault), m_shown(std::move(shown)) {}

std::string parse_special_host(std::string_view text) {
    if (!text.empty() && text.front() == '[') return parse_bracketed_ipv6(text);
    std::string domain = percent_decode(text);
    if (domain.empty()) fail(UrlFault::EmptyHost);
    bool ascii = true;
    for (char& c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            continue;
        }
        if (FORBIDDEN_HOST.find(c) != std::string_view::npos ||
            FORBIDDEN_DOMAIN_EXTRA.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20) {
            fail(UrlFault::InvalidDomainCharacter);
        }
        c = to_lower(c);
    }
    if (ascii && ends_in_a_number(domain)) return parse_ipv4(domain);
    return domain;
}

ParsedUrl parse_url(std::string_view text) {
    UrlParser parser(strip_input(text).text);
    try {
        return parser.run();
    } catch (const UrlParseError& error) {
        throw UrlParseError(error.fault(), parser.shown());
    }
}

std::string serialize_url(const ParsedUrl& url) { return serialize(url); }

std::string redacted_url(std::string_view text) {
    StrippedInput input = strip_input(text);
    UrlParser parser(std::move(input.text));
    (void)parser.run();
    return parser.redact(text, input.positions);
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
