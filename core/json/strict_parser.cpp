#include "core/json/strict_parser.hpp"

#include <charconv>
#include <limits>
#include <system_error>

#include "core/json/messages.hpp"

namespace velmo::json {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint64_t NEGATIVE_MAGNITUDE_LIMIT = std::uint64_t{1} << 63;  // |INT64_MIN|
constexpr int HEX_ESCAPE_DIGITS = 4;
// An exponent this large already decides overflow or underflow; stop accumulating to avoid overflowing.
constexpr long EXPONENT_SATURATION = 100000;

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

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_white_space_from(std::string_view text, std::size_t index) {
    while (index < text.size() && is_white_space(text[index])) ++index;
    return index;
}

/// Builds the value tree straight from the parser.
struct TreeBuilder {
    using Value = Json;
    static Value null_value(std::size_t, std::size_t) { return Value(); }
    static Value boolean(bool b, std::size_t, std::size_t) { return Value(b); }
    static Value unsigned_number(std::uint64_t n, std::size_t, std::size_t) { return Value(n); }
    static Value negative_number(std::int64_t n, std::size_t, std::size_t) { return Value(n); }
    static Value float_number(double d, std::size_t, std::size_t) { return Value(d); }
    static Value string(std::string&& s, std::size_t, std::size_t) { return Value(std::move(s)); }
    static Value array(std::size_t) { return Value::array(); }
    static Value object(std::size_t) { return Value::object(); }
    static void append(Value& array, Value&& element) { array.push_back(std::move(element)); }
    static void insert(Value& object, std::string&& key, std::size_t, Value&& value) {
        // operator[] keeps a repeated key where it first stood and takes the later value.
        object[std::move(key)] = std::move(value);
    }
    static void close(Value&, std::size_t) {}
};

/// Builds the located tree for records read straight from text.
struct LocatedBuilder {
    using Value = LocatedValue;
    static Value scalar(ValueKind kind, std::size_t begin, std::size_t end) {
        Value v;
        v.kind = kind;
        v.begin = begin;
        v.end = end;
        return v;
    }
    static Value null_value(std::size_t b, std::size_t e) { return scalar(ValueKind::Null, b, e); }
    static Value boolean(bool flag, std::size_t b, std::size_t e) {
        Value v = scalar(ValueKind::Boolean, b, e);
        v.boolean = flag;
        return v;
    }
    static Value unsigned_number(std::uint64_t n, std::size_t b, std::size_t e) {
        Value v = scalar(ValueKind::Unsigned, b, e);
        v.unsigned_number = n;
        return v;
    }
    static Value negative_number(std::int64_t n, std::size_t b, std::size_t e) {
        Value v = scalar(ValueKind::Negative, b, e);
        v.negative_number = n;
        return v;
    }
    static Value float_number(double d, std::size_t b, std::size_t e) {
        Value v = scalar(ValueKind::Float, b, e);
        v.float_number = d;
        return v;
    }
    static Value string(std::string&& s, std::size_t b, std::size_t e) {
        Value v = scalar(ValueKind::String, b, e);
        v.text = std::move(s);
        return v;
    }
    static Value array(std::size_t b) { return scalar(ValueKind::Array, b, b); }
    static Value object(std::size_t b) { return scalar(ValueKind::Object, b, b); }
    static void append(Value& array, Value&& element) { array.elements.push_back(std::move(element)); }
    static void insert(Value& object, std::string&& key, std::size_t key_end, Value&& value) {
        object.members.push_back(LocatedMember{std::move(key), key_end, std::move(value)});
    }
    static void close(Value& container, std::size_t end) { container.end = end; }
};

template <class Builder>
class Parser {
public:
    using Value = typename Builder::Value;

    explicit Parser(std::string_view text) : m_text(text) {}

    /// The value at the start of the text, after white space; what follows it is left unread.
    Value parse_first_value() {
        skip_white_space();
        return parse_value(0);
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

    Value parse_value(std::size_t depth) {
        if (at_end()) fail_at_end_of_text(messages::EOF_VALUE);
        const std::size_t begin = m_index;
        switch (peek()) {
            case '{': return parse_object(depth + 1);
            case '[': return parse_array(depth + 1);
            case '"': {
                std::string text = parse_string();
                return Builder::string(std::move(text), begin, m_index);
            }
            case 't': parse_literal("true"); return Builder::boolean(true, begin, m_index);
            case 'f': parse_literal("false"); return Builder::boolean(false, begin, m_index);
            case 'n': parse_literal("null"); return Builder::null_value(begin, m_index);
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

    Value parse_number() {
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
            if (!negative) return Builder::unsigned_number(magnitude, begin, end);
            // "-0" is no negative integer; like every integer outside both ranges it is held as a float.
            if (magnitude != 0 && magnitude <= NEGATIVE_MAGNITUDE_LIMIT) {
                const auto value = magnitude == NEGATIVE_MAGNITUDE_LIMIT ? std::numeric_limits<std::int64_t>::min()
                                                                         : -static_cast<std::int64_t>(magnitude);
                return Builder::negative_number(value, begin, end);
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
        return Builder::float_number(value, begin, end);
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

    std::string parse_string() {
        ++m_index;  // opening quote
        std::string out;
        for (;;) {
            if (at_end()) fail_at_end_of_text(messages::EOF_STRING);
            const char c = peek();
            if (c == '"') {
                ++m_index;
                return out;
            }
            if (c == '\\') {
                ++m_index;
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
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) fail_at_byte(messages::CONTROL_CHARACTER);
            const std::size_t length = utf8_sequence_length(m_text, m_index);
            if (length == 0) fail_at_byte(messages::INVALID_UNICODE);
            out.append(m_text.substr(m_index, length));
            m_index += length;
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

    Value parse_array(std::size_t depth) {
        return parse_container(Builder::array(m_index), ']', messages::EOF_LIST, messages::EXPECTED_LIST_COMMA_OR_END,
                               depth, [&](Value& array) { Builder::append(array, parse_value(depth)); });
    }

    Value parse_object(std::size_t depth) {
        return parse_container(Builder::object(m_index), '}', messages::EOF_OBJECT,
                               messages::EXPECTED_OBJECT_COMMA_OR_END, depth, [&](Value& object) {
                                   if (peek() != '"') fail_at_byte(messages::KEY_MUST_BE_STRING);
                                   std::string key = parse_string();
                                   const std::size_t key_end = m_index;
                                   skip_white_space();
                                   if (at_end()) fail_at_end_of_text(messages::EOF_OBJECT);
                                   if (peek() != ':') fail_at_byte(messages::EXPECTED_COLON);
                                   ++m_index;
                                   skip_white_space();
                                   Value value = parse_value(depth);
                                   Builder::insert(object, std::move(key), key_end, std::move(value));
                               });
    }

    // The walk that arrays and objects share: the opening bracket at the current byte, items separated by commas
    // (no comma before the closing bracket), the closing bracket. `parse_item` reads one element or member; it
    // starts on a byte that is not white space and not the end of the text.
    template <class ParseItem>
    Value parse_container(Value container, char close, std::string_view eof_inside,
                         std::string_view expected_comma_or_close, std::size_t depth, ParseItem parse_item) {
        check_depth(depth);
        ++m_index;
        skip_white_space();
        if (at_end()) fail_at_end_of_text(eof_inside);
        if (peek() != close) {
            for (;;) {
                parse_item(container);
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
        Builder::close(container, m_index);
        return container;
    }

    std::string_view m_text;
    std::size_t m_index = 0;
};

}  // namespace

void expect_only_white_space_after(std::string_view text, std::size_t end) {
    const std::size_t rest = skip_white_space_from(text, end);
    if (rest < text.size()) {
        throw ReadError(std::string(messages::TRAILING_CHARACTERS), position_after(text, rest + 1));
    }
}

Json parse_strict(std::string_view text) {
    Parser<TreeBuilder> parser(text);
    Json value = parser.parse_first_value();
    expect_only_white_space_after(text, parser.offset());
    return value;
}

LocatedValue parse_located_value(std::string_view text) { return Parser<LocatedBuilder>(text).parse_first_value(); }

Json LocatedValue::take_tree() {
    switch (kind) {
        case ValueKind::Null: return Json();
        case ValueKind::Boolean: return Json(boolean);
        case ValueKind::Unsigned: return Json(unsigned_number);
        case ValueKind::Negative: return Json(negative_number);
        case ValueKind::Float: return Json(float_number);
        case ValueKind::String: return Json(std::move(text));
        case ValueKind::Array: {
            Json array = Json::array();
            for (auto& element : elements) array.push_back(element.take_tree());
            return array;
        }
        case ValueKind::Object: {
            Json object = Json::object();
            for (auto& member : members) object[std::move(member.key)] = member.value.take_tree();
            return object;
        }
    }
    return Json();
}

std::string LocatedValue::describe() const {
    switch (kind) {
        case ValueKind::Null: return std::string(messages::DESCRIBE_NULL);
        case ValueKind::Boolean: return describe_boolean(boolean);
        case ValueKind::Unsigned: return describe_unsigned(unsigned_number);
        case ValueKind::Negative: return describe_negative(negative_number);
        case ValueKind::Float: return describe_float(float_number);
        case ValueKind::String: return describe_string(text);
        case ValueKind::Array: return std::string(messages::DESCRIBE_SEQUENCE);
        case ValueKind::Object: return std::string(messages::DESCRIBE_MAP);
    }
    return std::string(messages::DESCRIBE_NULL);
}

}  // namespace velmo::json
