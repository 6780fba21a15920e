#include "core/json/strict_parser.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/json/messages.hpp"
#include "core/json/tree_teardown.hpp"

namespace velmo::json {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint64_t NEGATIVE_MAGNITUDE_LIMIT = std::uint64_t{1} << 63;  // |INT64_MIN|
constexpr int HEX_ESCAPE_DIGITS = 4;
// An exponent this large already decides overflow or underflow; stop accumulating to avoid overflowing.
constexpr long EXPONENT_SATURATION = 100000;
// Objects look a key up by a scan of the keys held so far until they hold this many; from then on through a
// hash index, so that an object of n members costs O(n) and not O(n^2) (n = 100,000 keys take hours otherwise).
constexpr std::size_t KEY_INDEX_FROM_MEMBERS = 16;
// An object's first growth makes room for this many members.
constexpr std::size_t MIN_MEMBER_ROOM = 4;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) return 1;
    if ((b0 & 0xe0) == 0xc0) { length = 2; cp = b0 & 0x1fu; min = 0x80; }
    else if ((b0 & 0xf0) == 0xe0) { length = 3; cp = b0 & 0x0fu; min = 0x800; }
    else if ((b0 & 0xf8) == 0xf0) { length = 4; cp = b0 & 0x07u; min = 0x10000; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3fu);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return length;
}

/// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> PLAIN_STRING_BYTES = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_white_space_from(std::string_view text, std::size_t index) {
    while (index < text.size() && is_white_space(text[index])) ++index;
    return index;
}

/// A string as the parser read it: the text between its quotes when it holds no escape, else the resolved text.
struct StringToken {
    std::string_view raw;
    std::string unescaped;
    bool escaped = false;

    std::string_view view() const noexcept { return escaped ? std::string_view(unescaped) : raw; }
    std::string take() { return escaped ? std::move(unescaped) : std::string(raw); }
};

/// Appends the members of one object in order. A repeated key keeps its first position and takes the later
/// value, in time linear in the members (see KEY_INDEX_FROM_MEMBERS).
class MemberInserter {
public:
    // The members as the vector they are: looking up by key is this class's work, not ordered_map's scan.
    explicit MemberInserter(Json& object) : m_members(&object.get_ref<Json::object_t&>()) {}

    /// The stored value; it stays where it is until the next insertion.
    Json& insert(std::string&& key, Json&& value) {
        if (const std::optional<std::size_t> found = find(key)) {
            Json& stored = (*m_members)[*found].second;
            tear_down(stored);  // the earlier value may be large
            stored = std::move(value);
            return stored;
        }
        make_room();
        m_members->emplace_back(std::move(key), std::move(value));
        const std::size_t position = m_members->size() - 1;
        if (!m_index.empty()) {
            m_index.emplace(hash_of((*m_members)[position].first), position);
        } else if (m_members->size() == KEY_INDEX_FROM_MEMBERS) {
            for (std::size_t i = 0; i < m_members->size(); ++i) m_index.emplace(hash_of((*m_members)[i].first), i);
        }
        return (*m_members)[position].second;
    }

private:
    static std::size_t hash_of(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

    // Room for one more member, made without copying a value. The vector's own growth copies every member whole
    // (a member's key is const, so it cannot be moved), and a copy that ran out of memory would free the copies
    // made so far with the library's allocating destructor. Here only the keys are copied; the values are
    // swapped over, and swapped back should a key's copy fail.
    void make_room() {
        if (m_members->size() < m_members->capacity()) return;
        Json::object_t::Container grown;
        grown.reserve(std::max(MIN_MEMBER_ROOM, 2 * m_members->size()));
        try {
            for (auto& [name, member] : *m_members) {
                grown.emplace_back(name, nullptr);
                grown.back().second.swap(member);
            }
        } catch (...) {
            for (std::size_t i = 0; i < grown.size(); ++i) grown[i].second.swap((*m_members)[i].second);
            throw;
        }
        m_members->swap(grown);
    }

    std::optional<std::size_t> find(std::string_view key) const {
        if (m_index.empty()) {
            for (std::size_t i = 0; i < m_members->size(); ++i) {
                if ((*m_members)[i].first == key) return i;
            }
            return std::nullopt;
        }
        const auto [first, last] = m_index.equal_range(hash_of(key));
        for (auto it = first; it != last; ++it) {
            if ((*m_members)[it->second].first == key) return it->second;
        }
        return std::nullopt;
    }

    Json::object_t::Container* m_members;
    // Positions by the hash of their key (equal hashes of different keys share a bucket). Positions, not views
    // of the keys: a short key's text moves with its member when the members grow.
    std::unordered_multimap<std::size_t, std::size_t> m_index;
};

/// Builds the value tree from the parser's events. Containers are placed in their parent when they open, so
/// each is filled where it stays; only the innermost open container grows, which keeps the outer ones in place.
class TreeBuilder {
public:
    TreeBuilder() { m_open.reserve(MAX_NESTING_DEPTH); }
    // What a failed parse leaves behind (memory that ran out, malformed text) goes without allocating.
    ~TreeBuilder() { tear_down(m_root); }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    Json take_root() { return std::move(m_root); }

    void null_value(std::size_t, std::size_t) { add(Json()); }
    void boolean(bool flag, std::size_t, std::size_t) { add(Json(flag)); }
    void unsigned_number(std::uint64_t n, std::size_t, std::size_t) { add(Json(n)); }
    void negative_number(std::int64_t n, std::size_t, std::size_t) { add(Json(n)); }
    void float_number(double d, std::size_t, std::size_t) { add(Json(d)); }
    void string(StringToken&& token, std::size_t, std::size_t) { add(Json(token.take())); }
    void begin_array(std::size_t) { m_open.push_back(Open{&add(Json::array()), std::nullopt, {}}); }
    void begin_object(std::size_t) {
        Json& object = add(Json::object());
        m_open.push_back(Open{&object, MemberInserter(object), {}});
    }
    void key(StringToken&& token, std::size_t, std::size_t) { m_open.back().key = token.take(); }
    void end_container(std::size_t) { m_open.pop_back(); }

private:
    struct Open {
        Json* container;
        std::optional<MemberInserter> members;  // objects only
        std::string key;                        // the key whose value comes next
    };

    Json& add(Json&& value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return m_root;
        }
        Open& parent = m_open.back();
        if (parent.members) return parent.members->insert(std::move(parent.key), std::move(value));
        auto& elements = parent.container->get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        return elements.back();
    }

    Json m_root;
    std::vector<Open> m_open;
};

/// Builds the located nodes from the parser's events.
class LocatedBuilder {
public:
    explicit LocatedBuilder(LocatedValue& value) : m_value(value) { m_open.reserve(MAX_NESTING_DEPTH); }

    void null_value(std::size_t b, std::size_t e) { add(ValueKind::Null, 0, b, e); }
    void boolean(bool flag, std::size_t b, std::size_t e) { add(ValueKind::Boolean, flag ? 1 : 0, b, e); }
    void unsigned_number(std::uint64_t n, std::size_t b, std::size_t e) { add(ValueKind::Unsigned, n, b, e); }
    void negative_number(std::int64_t n, std::size_t b, std::size_t e) {
        add(ValueKind::Negative, std::bit_cast<std::uint64_t>(n), b, e);
    }
    void float_number(double d, std::size_t b, std::size_t e) {
        add(ValueKind::Float, std::bit_cast<std::uint64_t>(d), b, e);
    }
    void string(StringToken&& token, std::size_t b, std::size_t e) { add(ValueKind::String, keep(token), b, e); }
    void begin_array(std::size_t b) { open(ValueKind::Array, b); }
    void begin_object(std::size_t b) { open(ValueKind::Object, b); }
    // A key counts as a member of its object; its value then counts nothing more.
    void key(StringToken&& token, std::size_t b, std::size_t key_end) {
        ++m_value.nodes[m_open.back()].count;
        push(ValueKind::String, keep(token), b, key_end);
    }
    void end_container(std::size_t e) {
        LocatedNode& container = m_value.nodes[m_open.back()];
        container.end = static_cast<std::uint32_t>(e);
        container.payload = m_value.nodes.size() - m_open.back();
        m_open.pop_back();
    }

private:
    std::uint64_t keep(StringToken& token) {
        if (!token.escaped) return 0;
        m_value.unescaped.push_back(std::move(token.unescaped));
        return m_value.unescaped.size();
    }

    void push(ValueKind kind, std::uint64_t payload, std::size_t b, std::size_t e) {
        // Offsets fit: parse_located_value refuses longer texts before it starts.
        m_value.nodes.push_back(
            LocatedNode{payload, static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e), 0, kind});
    }

    void add(ValueKind kind, std::uint64_t payload, std::size_t b, std::size_t e) {
        if (!m_open.empty()) {
            LocatedNode& parent = m_value.nodes[m_open.back()];
            if (parent.kind == ValueKind::Array) ++parent.count;
        }
        push(kind, payload, b, e);
    }

    void open(ValueKind kind, std::size_t b) {
        add(kind, 0, b, b);
        m_open.push_back(m_value.nodes.size() - 1);
    }

    LocatedValue& m_value;
    std::vector<std::size_t> m_open;  // the nodes of the open containers, innermost last
};

/// The strict recursive reader; `Handler` receives the values in text order (TreeBuilder, LocatedBuilder).
template <class Handler>
class Parser {
public:
    Parser(std::string_view text, Handler& handler) : m_text(text), m_handler(handler) {}

    /// Reads the value at the start of the text, after white space; what follows it is left unread.
    void parse_first_value() {
        skip_white_space();
        parse_value(0);
    }

    /// Just after the last byte read.
    std::size_t offset() const noexcept { return m_index; }

private:
    bool at_end() const { return m_index >= m_text.size(); }
    char peek() const { return m_text[m_index]; }

    void skip_white_space() { m_index = skip_white_space_from(m_text, m_index); }

    // Errors name the position just after the offending byte, or the end of the text at its end.
    [[noreturn]] void fail_after(std::size_t end, std::string_view message) const {
        throw ReadError(std::string(message), position_after(m_text, end));
    }
    [[noreturn]] void fail_at_byte(std::string_view message) const {
        fail_after(at_end() ? m_text.size() : m_index + 1, message);
    }
    [[noreturn]] void fail_at_end_of_text(std::string_view message) const { fail_after(m_text.size(), message); }

    void parse_value(std::size_t depth) {
        if (at_end()) fail_at_end_of_text(messages::EOF_VALUE);
        const std::size_t begin = m_index;
        switch (peek()) {
            case '{': return parse_object(depth + 1);
            case '[': return parse_array(depth + 1);
            case '"': {
                StringToken token = parse_string();
                return m_handler.string(std::move(token), begin, m_index);
            }
            case 't': parse_literal("true"); return m_handler.boolean(true, begin, m_index);
            case 'f': parse_literal("false"); return m_handler.boolean(false, begin, m_index);
            case 'n': parse_literal("null"); return m_handler.null_value(begin, m_index);
            default:
                if (peek() == '-' || is_digit(peek())) return parse_number();
                fail_at_byte(messages::EXPECTED_VALUE);
        }
    }

    void parse_literal(std::string_view literal) {
        for (const char expected : literal) {
            if (at_end()) fail_at_end_of_text(messages::EOF_VALUE);
            if (peek() != expected) fail_at_byte(messages::EXPECTED_IDENT);
            ++m_index;
        }
    }

    void expect_digit() {
        if (at_end()) fail_at_end_of_text(messages::EOF_VALUE);
        if (!is_digit(peek())) fail_at_byte(messages::INVALID_NUMBER);
    }

    void parse_number() {
        const std::size_t begin = m_index;
        const bool negative = peek() == '-';
        if (negative) ++m_index;
        expect_digit();
        std::uint64_t magnitude = 0;
        bool overflow = false;
        std::size_t integer_digits = 0;  // without leading zeros, for the overflow/underflow decision
        if (peek() == '0') {
            ++m_index;
            if (!at_end() && is_digit(peek())) fail_at_byte(messages::INVALID_NUMBER);
        } else {
            while (!at_end() && is_digit(peek())) {
                const auto digit = static_cast<std::uint64_t>(peek() - '0');
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
                if (!overflow) magnitude = magnitude * 10 + digit;
                ++integer_digits;
                ++m_index;
            }
        }
        bool is_float = overflow;
        long leading_fraction_zeros = 0;
        bool fraction_nonzero = false;
        if (!at_end() && peek() == '.') {
            is_float = true;
            ++m_index;
            expect_digit();
            while (!at_end() && is_digit(peek())) {
                if (peek() != '0') fraction_nonzero = true;
                if (!fraction_nonzero) ++leading_fraction_zeros;
                ++m_index;
            }
        }
        long exponent = 0;
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            ++m_index;
            bool exponent_negative = false;
            if (!at_end() && (peek() == '+' || peek() == '-')) {
                exponent_negative = peek() == '-';
                ++m_index;
            }
            expect_digit();
            while (!at_end() && is_digit(peek())) {
                if (exponent < EXPONENT_SATURATION) exponent = exponent * 10 + (peek() - '0');
                ++m_index;
            }
            if (exponent_negative) exponent = -exponent;
        }
        const std::size_t end = m_index;
        if (!is_float) {
            if (!negative) return m_handler.unsigned_number(magnitude, begin, end);
            // "-0" is no negative integer; like every integer outside both ranges it is held as a float.
            if (magnitude != 0 && magnitude <= NEGATIVE_MAGNITUDE_LIMIT) {
                const auto value = magnitude == NEGATIVE_MAGNITUDE_LIMIT ? std::numeric_limits<std::int64_t>::min()
                                                                         : -static_cast<std::int64_t>(magnitude);
                return m_handler.negative_number(value, begin, end);
            }
        }
        double value = 0.0;
        const auto result = std::from_chars(m_text.data() + begin, m_text.data() + end, value);
        if (result.ec == std::errc::result_out_of_range) {
            const long magnitude_exponent = integer_digits > 0 ? static_cast<long>(integer_digits) + exponent
                                                               : exponent - leading_fraction_zeros;
            if (magnitude_exponent > 0) fail_after(end, messages::NUMBER_OUT_OF_RANGE);
            value = negative ? -0.0 : 0.0;  // too small for a double: it reads as zero
        }
        m_handler.float_number(value, begin, end);
    }

    std::uint32_t parse_hex_escape() {
        std::uint32_t cp = 0;
        for (int k = 0; k < HEX_ESCAPE_DIGITS; ++k) {
            if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
            const int digit = hex_value(peek());
            if (digit < 0) fail_at_byte(messages::INVALID_ESCAPE);
            cp = (cp << 4) | static_cast<std::uint32_t>(digit);
            ++m_index;
        }
        return cp;
    }

    // Most strings hold no escape: they are checked in place and handed on as the text between their quotes.
    // The first escape starts a resolved copy, which takes every later piece.
    StringToken parse_string() {
        ++m_index;  // opening quote
        const std::size_t start = m_index;
        StringToken token;
        for (;;) {
            const std::size_t run = m_index;
            while (!at_end() && PLAIN_STRING_BYTES[static_cast<unsigned char>(peek())]) ++m_index;
            if (token.escaped) token.unescaped.append(m_text.substr(run, m_index - run));
            if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
            const char c = peek();
            if (c == '"') {
                if (!token.escaped) token.raw = m_text.substr(start, m_index - start);
                ++m_index;
                return token;
            }
            if (c == '\\') {
                if (!token.escaped) {
                    token.escaped = true;
                    token.unescaped.assign(m_text.substr(start, m_index - start));
                }
                ++m_index;
                parse_escape(token.unescaped);
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) fail_at_byte(messages::CONTROL_CHARACTER);
            const std::size_t length = utf8_sequence_length(m_text, m_index);
            if (length == 0) fail_at_byte(messages::INVALID_UNICODE);
            if (token.escaped) token.unescaped.append(m_text.substr(m_index, length));
            m_index += length;
        }
    }

    // After the backslash.
    void parse_escape(std::string& out) {
        if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
        const char escape = peek();
        ++m_index;
        switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': append_utf8(out, parse_unicode_escape()); break;
            default: fail_after(m_index, messages::INVALID_ESCAPE);
        }
    }

    std::uint32_t parse_unicode_escape() {
        const std::uint32_t cp = parse_hex_escape();
        if (cp >= 0xdc00 && cp <= 0xdfff) fail_after(m_index, messages::INVALID_UNICODE);
        if (cp < 0xd800 || cp > 0xdbff) return cp;
        // A leading surrogate must be followed by an escaped trailing one.
        if (m_index + 1 >= m_text.size() || m_text[m_index] != '\\' || m_text[m_index + 1] != 'u') {
            fail_after(m_index, messages::LONE_SURROGATE);
        }
        m_index += 2;
        const std::uint32_t low = parse_hex_escape();
        if (low < 0xdc00 || low > 0xdfff) fail_after(m_index, messages::LONE_SURROGATE);
        return 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
    }

    void check_depth(std::size_t depth) const {
        if (depth > MAX_NESTING_DEPTH) fail_at_byte(messages::RECURSION_LIMIT);
    }

    void parse_array(std::size_t depth) {
        check_depth(depth);
        m_handler.begin_array(m_index);
        parse_items(']', messages::EOF_LIST, messages::EXPECTED_LIST_COMMA_OR_END, [&] { parse_value(depth); });
    }

    void parse_object(std::size_t depth) {
        check_depth(depth);
        m_handler.begin_object(m_index);
        parse_items('}', messages::EOF_OBJECT, messages::EXPECTED_OBJECT_COMMA_OR_END, [&] {
            if (peek() != '"') fail_at_byte(messages::KEY_MUST_BE_STRING);
            const std::size_t key_begin = m_index;
            StringToken key = parse_string();
            m_handler.key(std::move(key), key_begin, m_index);
            skip_white_space();
            if (at_end()) fail_at_end_of_text(messages::EOF_OBJECT);
            if (peek() != ':') fail_at_byte(messages::EXPECTED_COLON);
            ++m_index;
            skip_white_space();
            parse_value(depth);
        });
    }

    // The walk that arrays and objects share: the opening bracket at the current byte, items separated by commas
    // (no comma before the closing bracket), the closing bracket. `parse_item` reads one element or member; it
    // starts on a byte that is not white space and not the end of the text.
    template <class ParseItem>
    void parse_items(char close, std::string_view eof_inside, std::string_view expected_comma_or_close,
                     ParseItem parse_item) {
        ++m_index;
        skip_white_space();
        if (at_end()) fail_at_end_of_text(eof_inside);
        if (peek() != close) {
            for (;;) {
                parse_item();
                skip_white_space();
                if (at_end()) fail_at_end_of_text(eof_inside);
                if (peek() == close) break;
                if (peek() != ',') fail_at_byte(expected_comma_or_close);
                ++m_index;
                skip_white_space();
                if (at_end()) fail_at_end_of_text(messages::EOF_VALUE);
                if (peek() == close) fail_at_byte(messages::TRAILING_COMMA);
            }
        }
        ++m_index;
        m_handler.end_container(m_index);
    }

    std::string_view m_text;
    std::size_t m_index = 0;
    Handler& m_handler;
};

bool is_container(ValueKind kind) noexcept { return kind == ValueKind::Array || kind == ValueKind::Object; }

}  // namespace

void expect_only_white_space_after(std::string_view text, std::size_t end) {
    const std::size_t rest = skip_white_space_from(text, end);
    if (rest < text.size()) {
        throw ReadError(std::string(messages::TRAILING_CHARACTERS), position_after(text, rest + 1));
    }
}

Json parse_strict(std::string_view text) {
    TreeBuilder builder;
    Parser<TreeBuilder> parser(text, builder);
    parser.parse_first_value();
    expect_only_white_space_after(text, parser.offset());
    return builder.take_root();
}

LocatedValue parse_located_value(std::string_view text) {
    if (text.size() > MAX_LOCATED_TEXT_BYTES) {
        throw ReadError(std::string(messages::TEXT_TOO_LONG), position_after(text, MAX_LOCATED_TEXT_BYTES + 1));
    }
    LocatedValue value;
    value.text = text;
    LocatedBuilder builder(value);
    Parser<LocatedBuilder> parser(text, builder);
    parser.parse_first_value();
    value.end = value.nodes.front().end;
    return value;
}

std::size_t LocatedValue::next(std::size_t node) const noexcept {
    const LocatedNode& located = nodes[node];
    return node + (is_container(located.kind) ? located.payload : 1);
}

std::string_view LocatedValue::string_at(std::size_t node) const {
    const LocatedNode& located = nodes[node];
    if (located.payload != 0) return unescaped[located.payload - 1];
    return text.substr(located.begin + 1, located.end - located.begin - 2);
}

std::string LocatedValue::take_string(std::size_t node) {
    const LocatedNode& located = nodes[node];
    if (located.payload != 0) return std::move(unescaped[located.payload - 1]);
    return std::string(string_at(node));
}

Json LocatedValue::take_tree(std::size_t node) {
    const LocatedNode& located = nodes[node];
    switch (located.kind) {
        case ValueKind::Null: return Json();
        case ValueKind::Boolean: return Json(located.payload != 0);
        case ValueKind::Unsigned: return Json(located.payload);
        case ValueKind::Negative: return Json(std::bit_cast<std::int64_t>(located.payload));
        case ValueKind::Float: return Json(std::bit_cast<double>(located.payload));
        case ValueKind::String: return Json(take_string(node));
        // A container is held as an OwnedTree while it fills, so that what it holds goes without allocating
        // should memory run out part of the way. Its room is reserved first: a value taken but not yet placed
        // would be freed by the library's own destructor if placing it failed.
        case ValueKind::Array: {
            OwnedTree array(Json::array());
            auto& elements = array.get().get_ref<Json::array_t&>();
            elements.reserve(located.count);
            for (std::size_t i = 0, child = node + 1; i < located.count; ++i, child = next(child)) {
                elements.push_back(take_tree(child));
            }
            return array.release();
        }
        case ValueKind::Object: {
            OwnedTree object(Json::object());
            object.get().get_ref<Json::object_t&>().reserve(located.count);
            MemberInserter members(object.get());
            for (std::size_t i = 0, key = node + 1; i < located.count; ++i, key = next(key + 1)) {
                std::string name = take_string(key);
                members.insert(std::move(name), take_tree(key + 1));
            }
            return object.release();
        }
    }
    return Json();
}

}  // namespace velmo::json
