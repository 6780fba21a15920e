/*
 * Implements TextSink's writing calls, each appending compact JSON to the string the sink was
 * given. Every call that starts a value or key first runs separate(), which chooses a comma from
 * the last byte written. Strings are copied in runs that plain_run_end finds. The bytes where a
 * run stops are handled one at a time: UTF-8 sequences pass through, and the rest are escaped.
 * Floats and the error for ill-formed UTF-8 come from nlohmann's own writer, so text and
 * exceptions match it.
 */
#include "core/json/text_sink.hpp"

#include <array>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/json/plain_text.hpp"
#include "core/panic.hpp"
#include "core/text/hex_digit.hpp"
#include "core/text/utf8.hpp"

namespace velmo::json {

namespace {

// The two-character escape of a control character or of the two characters JSON reserves, or nothing.
char short_escape(char c) {
    switch (c) {
        case '"': return '"';
        case '\\': return '\\';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        default: return '\0';
    }
}

template <class Integer>
void append_integer(std::string& out, Integer number) {
    // digits10 of uint64 is 19, so 21 chars hold UINT64_MAX's 20 digits or INT64_MIN's 19 digits
    // and its minus sign.
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 2> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

// Ill-formed UTF-8 is refused with the tree writer's own error, made by that writer from the same text.
[[noreturn]] void refuse_text(std::string_view text) {
    (void)nlohmann::ordered_json(std::string(text)).dump();
    throw Panic("the JSON writers disagree on whether a text is UTF-8");
}

}  // namespace

void TextSink::separate() {
    // Nothing written since construction means this is the first value, so text already in the
    // string before m_begin gets no comma.
    if (m_out->size() == m_begin) return;
    const char last = m_out->back();
    // After '[' or '{' comes the first element, and after ':' comes the key's value; otherwise
    // "[1" followed by 2 becomes "[1,2".
    if (last != '[' && last != '{' && last != ':') *m_out += ',';
}

void TextSink::null() {
    separate();
    *m_out += "null";
}

void TextSink::boolean(bool flag) {
    separate();
    *m_out += flag ? "true" : "false";
}

void TextSink::unsigned_number(std::uint64_t number) {
    separate();
    append_integer(*m_out, number);
}

void TextSink::signed_number(std::int64_t number) {
    separate();
    append_integer(*m_out, number);
}

void TextSink::float_number(double number) {
    separate();
    // Floats are rare in what the kit writes; the tree writer's own form keeps them byte for byte the same.
    *m_out += nlohmann::ordered_json(number).dump();
}

void TextSink::string(std::string_view text) {
    separate();
    std::string& out = *m_out;
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t run = i;
        i = static_cast<std::size_t>(plain_run_end(text.data() + i, text.data() + text.size()) - text.data());
        out.append(text.substr(run, i - run));
        if (i == text.size()) break;
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = text::utf8_sequence_length(text, i);
            // A length of 0 marks an ill-formed sequence.
            if (length == 0) refuse_text(text);
            out.append(text.substr(i, length));
            i += length;
        } else if (const char escape = short_escape(c); escape != '\0') {
            out += '\\';
            out += escape;
            ++i;
        } else {
            out += "\\u00";
            out += text::LOWER_HEX_DIGITS[static_cast<unsigned char>(c) >> 4];
            out += text::LOWER_HEX_DIGITS[static_cast<unsigned char>(c) & 0x0f];
            ++i;
        }
    }
    out += '"';
}

void TextSink::begin_array(std::size_t) {
    separate();
    *m_out += '[';
}

void TextSink::end_array() { *m_out += ']'; }

void TextSink::begin_object(std::size_t) {
    separate();
    *m_out += '{';
}

void TextSink::key(std::string_view name) {
    // The comma before a second member comes from string's separate; the ':' then keeps the value
    // that follows from getting one.
    string(name);
    *m_out += ':';
}

void TextSink::end_object() { *m_out += '}'; }

}  // namespace velmo::json
