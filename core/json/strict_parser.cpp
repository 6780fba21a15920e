#include "core/json/strict_parser.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/json/messages.hpp"
#include "core/json/plain_text.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/text/hex_digit.hpp"
#include "core/text/utf8.hpp"

namespace velmo::json {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint64_t NEGATIVE_MAGNITUDE_LIMIT = std::uint64_t{1} << 63;  // |INT64_MIN|
// Nineteen decimal digits always fit 64 bits. From the twentieth on, a number grows past 2^64 - 1 with its next
// digit when it is above a tenth of that, or at it with a larger digit.
constexpr std::size_t DIGITS_WITHOUT_OVERFLOW = 19;
constexpr std::uint64_t U64_MAX_TENTH = std::numeric_limits<std::uint64_t>::max() / 10;
constexpr std::uint64_t U64_MAX_LAST_DIGIT = std::numeric_limits<std::uint64_t>::max() % 10;
constexpr int HEX_ESCAPE_DIGITS = 4;
// A written exponent is held up to this bound, beyond which only its sign decides "too large" or "too small". No
// text holds that many digits (64-bit address spaces end at 2^57 bytes), so a digit count added to it neither
// turns the sign of the sum nor takes it past 64 bits.
constexpr std::int64_t EXPONENT_BOUND = std::int64_t{1} << 62;
// Objects look a key up by a scan of the keys held so far until they hold this many; from then on through a
// hash index, so that an object of n members costs O(n) and not O(n^2) (make bench times n = 100,000 in its line
// "parse_strict, one object of 100,000 keys").
constexpr std::size_t KEY_INDEX_FROM_MEMBERS = 16;
// An object's first growth makes room for this many members.
constexpr std::size_t MIN_MEMBER_ROOM = 4;
// A located object's keys are checked for repeats pair by pair as they come up to this many members, by sorting
// when it closes beyond.
constexpr std::size_t PAIRWISE_KEY_CHECK_MEMBERS = 16;
// A located value reserves one node for this many bytes of text up front: about what records of numbers and short
// texts take, so that a reply seldom grows its nodes; a text of small values grows them as it goes.
constexpr std::size_t TEXT_BYTES_PER_RESERVED_NODE = 8;
constexpr std::size_t MIN_RESERVED_NODES = 16;
// A string that holds escapes is resolved in the parser's room, made this long at first and kept from one string to
// the next; a shorter resolved text is copied out of it. A string whose text outgrows the room gets a room that can
// hold its text, which its resolved text never exceeds, found by looking ahead for its closing quote; a resolved text
// of this length or more is handed on in its room. A string of megabytes (an error's message) is then written once,
// where it stays, and a short one costs no look-ahead.
constexpr std::size_t STRING_ROOM_BYTES = 4096;
// A room that can hold a whole string is used (its size grown, which fills it) this much at a time ahead of the
// resolved text: escapes make that text shorter than the string's, and room it never reaches is never touched, so a
// message of megabytes dense with escapes holds its resolved length in memory and not its text's.
constexpr std::size_t ROOM_STEP_BYTES = 64 * 1024;
// The most text that one step of resolving reads, an escaped surrogate pair ("\ud83d\ude00"); no step writes more
// than it reads.
constexpr std::size_t LONGEST_STEP_BYTES = 12;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes the UTF-8 form of `cp` (one to four bytes) at `out`; returns the end of what it wrote.
char* write_utf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xc0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xe0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        *out++ = static_cast<char>(0xf0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_white_space_from(std::string_view text, std::size_t index) {
    while (index < text.size() && is_white_space(text[index])) ++index;
    return index;
}

/// A string as the parser read it: the text between its quotes when it holds no escape, else its resolved text in
/// the parser's room, valid until the next string. There is one token per string, neither copied nor moved, and
/// handlers take it at once: take() spends it, so that its text is never read from a room that went with it.
class StringToken {
public:
    static StringToken as_written(std::string_view text) noexcept { return StringToken(text, nullptr); }
    /// The first `length` bytes of `room`.
    static StringToken resolved_in(std::string& room, std::size_t length) noexcept {
        return StringToken(std::string_view(room.data(), length), &room);
    }
    StringToken(const StringToken&) = delete;
    StringToken& operator=(const StringToken&) = delete;

    bool escaped() const noexcept { return m_room != nullptr; }
    std::string_view text() const noexcept { return m_text; }
    /// The string's text; a long resolved text takes the room over. The token is left empty.
    std::string take() && {
        const std::string_view text = std::exchange(m_text, {});
        std::string* const room = std::exchange(m_room, nullptr);
        if (room == nullptr || text.size() < STRING_ROOM_BYTES) return std::string(text);
        room->resize(text.size());
        return std::exchange(*room, std::string());
    }

private:
    StringToken(std::string_view text, std::string* room) noexcept : m_text(text), m_room(room) {}

    std::string_view m_text;
    std::string* m_room;  // the room that holds the resolved text, when the string held an escape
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
    void string(StringToken&& token, std::size_t, std::size_t) { add(Json(std::move(token).take())); }
    void begin_array(std::size_t) { m_open.push_back(Open{&add(Json::array()), std::nullopt, {}}); }
    void begin_object(std::size_t) {
        Json& object = add(Json::object());
        m_open.push_back(Open{&object, MemberInserter(object), {}});
    }
    void key(StringToken&& token, std::size_t, std::size_t) { m_open.back().key = std::move(token).take(); }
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

/// A key's text, left unset until written (a builder's array of them costs nothing to make).
struct KeyText {
    const char* data;
    std::size_t size;
    std::string_view view() const noexcept { return {data, size}; }
};

/// The keys of one open object that a located builder has seen (the first `count` of `texts`), until there are
/// too many of them or one holds an escape: then the object's keys are checked for repeats when it closes.
struct OpenObjectKeys {
    std::array<KeyText, PAIRWISE_KEY_CHECK_MEMBERS> texts;
    std::size_t count;
    bool check_when_closed;
};

/// Builds the located nodes from the parser's events.
class LocatedBuilder {
public:
    explicit LocatedBuilder(LocatedValue& value) : m_value(value) {}

    void null_value(std::size_t b, std::size_t e) { add(ValueKind::Null, 0, b, e); }
    void boolean(bool flag, std::size_t b, std::size_t e) { add(ValueKind::Boolean, flag ? 1 : 0, b, e); }
    void unsigned_number(std::uint64_t n, std::size_t b, std::size_t e) { add(ValueKind::Unsigned, n, b, e); }
    void negative_number(std::int64_t n, std::size_t b, std::size_t e) {
        add(ValueKind::Negative, std::bit_cast<std::uint64_t>(n), b, e);
    }
    void float_number(double d, std::size_t b, std::size_t e) {
        add(ValueKind::Float, std::bit_cast<std::uint64_t>(d), b, e);
    }
    void string(StringToken&& token, std::size_t b, std::size_t e) {
        count_element();
        push_string(std::move(token), b, e);
    }
    void begin_array(std::size_t b) { open(ValueKind::Array, b); }
    void begin_object(std::size_t b) {
        open(ValueKind::Object, b);
        m_keys_of[m_depth - 1].count = 0;
        m_keys_of[m_depth - 1].check_when_closed = false;
    }
    // A key counts as a member of its object; its value then counts nothing more.
    void key(StringToken&& token, std::size_t b, std::size_t key_end) {
        LocatedNode& object = m_value.nodes[m_open[m_depth - 1]];
        ++object.count;
        note_key(object, m_keys_of[m_depth - 1], token);
        push_string(std::move(token), b, key_end);
    }
    void end_container(std::size_t e) {
        const std::size_t index = m_open[--m_depth];
        LocatedNode& container = m_value.nodes[index];
        container.end = static_cast<std::uint32_t>(e);
        container.payload = m_value.nodes.size() - index;
        if (container.kind == ValueKind::Object && !container.repeated_keys &&
            m_keys_of[m_depth].check_when_closed) {
            container.repeated_keys = has_repeated_keys(index);
        }
    }

private:
    // Where a String node finds its text: its payload and, for a resolved text, its length.
    struct StringPlace {
        std::uint64_t payload;
        std::size_t resolved_length;
    };

    // Reads what the node needs of `token` before the token is spent.
    StringPlace keep(StringToken&& token) {
        if (!token.escaped()) return {0, 0};
        const std::size_t offset = m_value.unescaped.size();
        const std::size_t length = token.text().size();
        // The first is taken over as it stands: a reply's one large string that holds escapes (an error's message)
        // is then held once, and release_string can hand it on without a copy.
        if (offset == 0) {
            m_value.unescaped = std::move(token).take();
        } else {
            m_value.unescaped += token.text();
        }
        return {offset + 1, length};
    }

    void push(ValueKind kind, std::uint64_t payload, std::size_t b, std::size_t e, std::size_t count = 0) {
        // Offsets fit: parse_located_value refuses longer texts before it starts.
        m_value.nodes.push_back(LocatedNode{payload, static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e),
                                            static_cast<std::uint32_t>(count), kind});
    }

    void push_string(StringToken&& token, std::size_t b, std::size_t e) {
        const StringPlace place = keep(std::move(token));
        push(ValueKind::String, place.payload, b, e, place.resolved_length);
    }

    // A value inside an array counts as one of its elements (inside an object, its key counted it).
    void count_element() {
        if (m_depth == 0) return;
        LocatedNode& parent = m_value.nodes[m_open[m_depth - 1]];
        if (parent.kind == ValueKind::Array) ++parent.count;
    }

    void add(ValueKind kind, std::uint64_t payload, std::size_t b, std::size_t e) {
        count_element();
        push(kind, payload, b, e);
    }

    void open(ValueKind kind, std::size_t b) {
        add(kind, 0, b, b);
        // The parser refuses a container deeper than MAX_NESTING_DEPTH before it opens.
        m_open[m_depth++] = m_value.nodes.size() - 1;
    }

    // The keys of an open object are compared with the ones before them as they come, while they are few and stand
    // in the text as they are (the usual record of a few members); any other object is checked when it closes.
    static void note_key(LocatedNode& object, OpenObjectKeys& keys, const StringToken& token) {
        if (object.repeated_keys || keys.check_when_closed) return;
        if (token.escaped() || keys.count == PAIRWISE_KEY_CHECK_MEMBERS) {
            keys.check_when_closed = true;
            return;
        }
        const std::string_view text = token.text();
        for (std::size_t j = 0; j < keys.count; ++j) {
            if (keys.texts[j].view() == text) {
                object.repeated_keys = true;
                return;
            }
        }
        keys.texts[keys.count++] = KeyText{text.data(), text.size()};
    }

    // Whether two keys of the closed object at `index` are the same text, found by sorting them: a large object
    // costs n log n.
    bool has_repeated_keys(std::size_t index) {
        const std::size_t members = m_value.nodes[index].count;
        m_keys.clear();
        for (std::size_t i = 0, key = index + 1; i < members; ++i, key = m_value.next(key + 1)) {
            m_keys.push_back(m_value.string_at(key));
        }
        std::sort(m_keys.begin(), m_keys.end());
        return std::adjacent_find(m_keys.begin(), m_keys.end()) != m_keys.end();
    }

    LocatedValue& m_value;
    // The nodes of the open containers, innermost last; only the first m_depth are ever read.
    std::array<std::size_t, MAX_NESTING_DEPTH> m_open;
    std::size_t m_depth = 0;
    // The keys seen so far of each open object (at its depth), and the keys of a closed object being sorted.
    std::array<OpenObjectKeys, MAX_NESTING_DEPTH> m_keys_of;
    std::vector<std::string_view> m_keys;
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

    void skip_white_space() {
        // Compact text has no white space between tokens: one look settles most calls.
        if (m_index < m_text.size() && !is_white_space(m_text[m_index])) return;
        m_index = skip_white_space_from(m_text, m_index);
    }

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
            const std::size_t digits_begin = m_index;
            while (!at_end() && is_digit(peek()) && m_index - digits_begin < DIGITS_WITHOUT_OVERFLOW) {
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(peek() - '0');
                ++m_index;
            }
            while (!at_end() && is_digit(peek())) {
                const auto digit = static_cast<std::uint64_t>(peek() - '0');
                if (magnitude > U64_MAX_TENTH || (magnitude == U64_MAX_TENTH && digit > U64_MAX_LAST_DIGIT)) {
                    overflow = true;
                }
                if (!overflow) magnitude = magnitude * 10 + digit;
                ++m_index;
            }
            integer_digits = m_index - digits_begin;
        }
        bool is_float = overflow;
        std::int64_t leading_fraction_zeros = 0;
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
        std::int64_t exponent = 0;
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
                exponent = exponent < EXPONENT_BOUND / 10 ? exponent * 10 + (peek() - '0') : EXPONENT_BOUND;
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
            // The decimal exponent of the leading digit, plus one: above zero the value is at least 1.
            const std::int64_t magnitude_exponent = integer_digits > 0
                                                        ? static_cast<std::int64_t>(integer_digits) + exponent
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
            const int digit = text::hex_digit_value(peek());
            if (digit < 0) fail_at_byte(messages::INVALID_ESCAPE);
            cp = (cp << 4) | static_cast<std::uint32_t>(digit);
            ++m_index;
        }
        return cp;
    }

    // Most strings hold no escape: they are checked in place and handed on as the text between their quotes.
    StringToken parse_string() {
        ++m_index;  // opening quote
        const std::size_t start = m_index;
        for (;;) {
            m_index = plain_run_end_from(m_index, m_text.size());
            if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
            const char c = peek();
            if (c == '"') {
                ++m_index;
                return StringToken::as_written(m_text.substr(start, m_index - 1 - start));
            }
            if (c == '\\') return parse_escaped_string(start);
            step_over_character();
        }
    }

    // The rest of a string from its first escape (at the current byte), resolved in the room (see STRING_ROOM_BYTES).
    // No step writes more than it reads. Until the room is as long as the whole string, no step starts at or past
    // `limit` (read_limit), so that what it writes fits: a limit stays good as the steps go, as they write no more
    // than they read. Once the room is that long, no step reads past the closing quote (no escape ends on it: this
    // is how closing_quote told it from an escaped one).
    StringToken parse_escaped_string(std::size_t start) {
        if (m_room.size() < STRING_ROOM_BYTES) m_room.resize(STRING_ROOM_BYTES);
        std::size_t whole = std::string_view::npos;  // the string's text length, once the room can hold it
        std::size_t length = 0;
        std::size_t run = start;  // the plain text from here to the current byte is not in the room yet
        std::size_t limit = start + m_room.size() - LONGEST_STEP_BYTES;  // read_limit of the room as it stands
        for (;;) {
            if (m_index >= limit) limit = grow_room(start, run, length, whole);
            m_index = plain_run_end_from(m_index, std::min(limit, m_text.size()));
            length = copy_to_room(length, run, m_index);
            if (m_index != limit) {  // else the room ran out, and the next turn makes more
                if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
                const char c = peek();
                if (c == '"') break;
                if (c == '\\') {
                    ++m_index;
                    length = static_cast<std::size_t>(parse_escape(m_room.data() + length) - m_room.data());
                } else {
                    const std::size_t character = m_index;
                    step_over_character();
                    length = copy_to_room(length, character, m_index);
                }
            }
            run = m_index;
        }
        ++m_index;
        return StringToken::resolved_in(m_room, length);
    }

    // Copies the text from `from` to `to` into the room at `at`; returns the end of the copy there. A short piece (as
    // between the escapes of a text dense with them) moves as sixteen bytes whole where the text and the room have
    // them: a copy of a fixed size is two instructions, one of any size a call.
    std::size_t copy_to_room(std::size_t at, std::size_t from, std::size_t to) {
        constexpr std::size_t BLOCK_BYTES = 16;
        const std::size_t length = to - from;
        if (length <= BLOCK_BYTES && from + BLOCK_BYTES <= m_text.size() && at + BLOCK_BYTES <= m_room.size()) {
            std::memcpy(m_room.data() + at, m_text.data() + from, BLOCK_BYTES);
        } else {
            std::memcpy(m_room.data() + at, m_text.data() + from, length);
        }
        return at + length;
    }

    // How far parse_escaped_string may read from `run` before the room must grow: as far as the room takes, its first
    // `length` bytes resolved and each step writing no more than it reads, less a step's worth (a step may start just
    // before the limit); no limit once the room is as long as the whole string's text (`whole`).
    std::size_t read_limit(std::size_t run, std::size_t length, std::size_t whole) const {
        if (m_room.size() >= whole) return std::string_view::npos;
        const std::size_t free = m_room.size() - length;
        return free > LONGEST_STEP_BYTES ? run + free - LONGEST_STEP_BYTES : run;
    }

    // Grows the room so that the steps from `run` can go on past the current byte, first giving it the capacity of
    // the whole string, whose text length `whole` then holds; returns the new limit (see read_limit).
    std::size_t grow_room(std::size_t start, std::size_t run, std::size_t length, std::size_t& whole) {
        if (whole == std::string_view::npos) whole = reserve_room_for_string(start, length);
        m_room.resize(std::min(whole, length + (m_index - run) + LONGEST_STEP_BYTES + ROOM_STEP_BYTES));
        return read_limit(run, length, whole);
    }

    // Gives the room the capacity for the text of the string that starts at `start` (a new room, holding the `length`
    // bytes resolved so far, where it has less) without filling it; returns that text's length.
    std::size_t reserve_room_for_string(std::size_t start, std::size_t length) {
        const std::size_t whole = closing_quote(start) - start;
        if (m_room.capacity() < whole) {
            std::string room;
            room.reserve(whole);
            room.assign(m_room.data(), length);
            m_room.swap(room);
        }
        return whole;
    }

    // The index of the quote that closes the string whose text starts at `start`, or the end of the text when none
    // does; looked for from the current byte. A quote closes it unless an odd run of backslashes stands before it
    // (the last of them escapes it; the others pair up as escaped backslashes). Jumping from quote to quote passes
    // over the other escapes without a stop; the backslashes before a quote are counted once.
    std::size_t closing_quote(std::size_t start) const {
        const char* const text = m_text.data();
        const char* const end = text + m_text.size();
        for (const char* from = text + m_index; from != end;) {
            const auto* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end - from)));
            if (quote == nullptr) break;
            const char* backslashes = quote;
            while (backslashes != text + start && backslashes[-1] == '\\') --backslashes;
            if ((quote - backslashes) % 2 == 0) return static_cast<std::size_t>(quote - text);
            from = quote + 1;
        }
        return m_text.size();
    }

    // The end of the run of plain string bytes from `index`, at most `end`.
    std::size_t plain_run_end_from(std::size_t index, std::size_t end) const {
        const char* const text = m_text.data();
        return static_cast<std::size_t>(plain_run_end(text + index, text + end) - text);
    }

    // Steps over the character at the current byte, which is not plain in a string and neither a quote nor a
    // backslash: a control character is refused, as is a byte that starts no well-formed UTF-8 sequence.
    void step_over_character() {
        if (static_cast<unsigned char>(peek()) < 0x20) fail_at_byte(messages::CONTROL_CHARACTER);
        const std::size_t length = text::utf8_sequence_length(m_text, m_index);
        if (length == 0) fail_at_byte(messages::INVALID_UNICODE);
        m_index += length;
    }

    // After the backslash: writes what the escape stands for at `out`, and returns the end of what it wrote.
    char* parse_escape(char* out) {
        if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
        const char escape = peek();
        ++m_index;
        switch (escape) {
            case '"': *out = '"'; break;
            case '\\': *out = '\\'; break;
            case '/': *out = '/'; break;
            case 'b': *out = '\b'; break;
            case 'f': *out = '\f'; break;
            case 'n': *out = '\n'; break;
            case 'r': *out = '\r'; break;
            case 't': *out = '\t'; break;
            case 'u': return write_utf8(out, parse_unicode_escape());
            default: fail_after(m_index, messages::INVALID_ESCAPE);
        }
        return out + 1;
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
    std::string m_room;  // where strings that hold escapes are resolved (see STRING_ROOM_BYTES)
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
    value.nodes.reserve(text.size() / TEXT_BYTES_PER_RESERVED_NODE + MIN_RESERVED_NODES);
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

std::string LocatedValue::release_string(std::size_t node) {
    const LocatedNode& located = nodes[node];
    if (located.payload != 1 || located.count != unescaped.size()) return take_string(node);
    std::string whole;
    whole.swap(unescaped);
    return whole;
}

Json LocatedValue::release_tree(std::size_t node) {
    if (nodes[node].kind == ValueKind::String) return Json(release_string(node));
    return take_tree(node);
}

std::string_view LocatedValue::string_at(std::size_t node) const noexcept {
    const LocatedNode& located = nodes[node];
    if (located.payload != 0) return std::string_view(unescaped).substr(located.payload - 1, located.count);
    return text.substr(located.begin + 1, located.end - located.begin - 2);
}

Json LocatedValue::take_tree(std::size_t node) const {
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
                // The name first: a value taken but not yet placed would go with the library's destructor if
                // taking the name failed.
                std::string name = take_string(key);
                members.insert(std::move(name), take_tree(key + 1));
            }
            return object.release();
        }
    }
    return Json();
}

const std::vector<TreeMember>& LocatedValue::tree_members(std::size_t node) {
    const auto made = m_tree_members.find(node);
    if (made != m_tree_members.end()) return made->second;
    std::vector<TreeMember> members;
    std::unordered_map<std::string_view, std::size_t> position_of;
    for (std::size_t i = 0, key = node + 1; i < nodes[node].count; ++i, key = next(key + 1)) {
        const auto [at, added] = position_of.emplace(string_at(key), members.size());
        if (added) {
            members.push_back({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key + 1)});
        } else {
            members[at->second].value = static_cast<std::uint32_t>(key + 1);
        }
    }
    return m_tree_members.emplace(node, std::move(members)).first->second;
}

}  // namespace velmo::json
