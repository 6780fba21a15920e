// How deeply a TOML text nests, found by one pass over its characters before the TOML reader sees it: the
// reader, the tables it builds and the conversion into configuration values all recurse once per level, so a
// few kilobytes of dotted keys would otherwise overflow the stack.
//
// Levels are counted as nesting_within_limit counts them on the converted value: each part of a key (in a table
// header, before "=", inside an inline table) and each array is one level. The one level not seen here is the
// array that an earlier [[header]] made of a prefix of a later header; so a text that passes nests at most
// twice as deep as the limit, which the reader handles, and the exact check on the converted value follows.
// Malformed text is counted as far as it goes: the TOML reader stops at its first fault anyway.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/config/document_readers.hpp"

namespace velmo::config {

namespace {

/// Ends a bare key: blanks, line breaks and the characters that TOML gives a meaning outside strings.
bool ends_bare_key(char c) {
    return std::string_view(" \t\r\n.=[]{},#\"'").find(c) != std::string_view::npos;
}

/// Ends a number, boolean or date (a date may hold a blank, so blanks do not end it).
bool ends_scalar(char c) { return std::string_view(",]}#\n").find(c) != std::string_view::npos; }

class NestingScan {
public:
    NestingScan(std::string_view text, std::size_t limit) : m_text(text), m_limit(limit) {}

    /// False as soon as some value nests deeper than the limit. Every step reads at least one character or
    /// changes what is expected next, and levels are checked as they open, so the end of the text ends the scan.
    bool run() {
        while (!at_end()) {
            bool within = true;
            switch (m_expect) {
                case Expect::Statement: within = statement(); break;
                case Expect::Value: within = value(); break;
                case Expect::AfterValue: after_value(); break;
                case Expect::InlineKey: within = inline_key(); break;
            }
            if (!within) return false;
        }
        return true;
    }

private:
    enum class Expect : std::uint8_t { Statement, Value, AfterValue, InlineKey };

    /// An open array or inline table, and the level of the value it is.
    struct Open {
        bool is_array;
        std::size_t level;
    };

    bool at_end() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }
    void advance(std::size_t n) { m_pos = m_pos + n < m_text.size() ? m_pos + n : m_text.size(); }
    bool looking_at(std::string_view word) const { return m_text.substr(m_pos, word.size()) == word; }
    bool in_array() const { return !m_open.empty() && m_open.back().is_array; }

    /// Blanks and comments, and line breaks where they are allowed.
    void skip_blank(bool line_breaks) {
        while (!at_end()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || (line_breaks && c == '\n')) {
                advance(1);
            } else if (c == '#') {
                while (!at_end() && peek() != '\n') advance(1);
            } else {
                return;
            }
        }
    }

    /// A string of any of the four kinds, from its opening quote. An unclosed one-line string ends with its line.
    void skip_string() {
        const char quote = peek();
        const bool escapes = quote == '"';
        const std::string_view triple = escapes ? "\"\"\"" : "'''";
        if (looking_at(triple)) {
            advance(3);
            while (!at_end()) {
                if (escapes && peek() == '\\') {
                    advance(2);
                } else if (looking_at(triple)) {
                    advance(3);
                    // Up to two quotes right before the closing three belong to the text.
                    for (int extra = 0; extra < 2 && !at_end() && peek() == quote; ++extra) advance(1);
                    return;
                } else {
                    advance(1);
                }
            }
            return;
        }
        advance(1);
        while (!at_end() && peek() != '\n') {
            const char c = peek();
            advance(escapes && c == '\\' ? 2 : 1);
            if (c == quote) return;
        }
    }

    /// A dotted key; returns the number of its parts.
    std::size_t key_parts() {
        std::size_t parts = 1;
        for (;;) {
            skip_blank(false);
            if (!at_end() && (peek() == '"' || peek() == '\'')) {
                skip_string();
            } else {
                while (!at_end() && !ends_bare_key(peek())) advance(1);
            }
            skip_blank(false);
            if (at_end() || peek() != '.') return parts;
            advance(1);
            ++parts;
        }
    }

    /// After a key: "=" starts its value. A key without one is skipped; a stray character is stepped over.
    void expect_equals(std::size_t key_start) {
        skip_blank(false);
        if (!at_end() && peek() == '=') {
            advance(1);
            m_expect = Expect::Value;
        } else if (m_pos == key_start) {
            advance(1);
        }
    }

    void close() {
        m_level = m_open.back().level;
        m_open.pop_back();
        advance(1);
        m_expect = Expect::AfterValue;
    }

    bool statement() {
        skip_blank(true);
        if (at_end()) return true;
        if (peek() == '[') {
            advance(1);
            const bool array_of_tables = !at_end() && peek() == '[';
            if (array_of_tables) advance(1);
            m_table_level = key_parts() + (array_of_tables ? 1 : 0);
            while (!at_end() && peek() == ']') advance(1);
            return m_table_level <= m_limit;
        }
        const std::size_t key_start = m_pos;
        m_level = m_table_level + key_parts();
        expect_equals(key_start);
        return m_level <= m_limit;
    }

    bool value() {
        skip_blank(in_array());  // an array may break lines between its elements
        if (at_end()) return true;
        const char c = peek();
        if (c == '"' || c == '\'') {
            skip_string();
            m_expect = Expect::AfterValue;
        } else if (c == '[') {
            advance(1);
            m_open.push_back({true, m_level});
            ++m_level;
        } else if (c == '{') {
            advance(1);
            m_open.push_back({false, m_level});
            m_expect = Expect::InlineKey;
        } else if (c == ']' && in_array()) {
            close();  // an empty array, or a comma before the end
        } else {
            while (!at_end() && !ends_scalar(peek())) advance(1);
            m_expect = Expect::AfterValue;
        }
        return m_level <= m_limit;
    }

    void after_value() {
        if (m_open.empty()) {
            m_expect = Expect::Statement;
            return;
        }
        skip_blank(true);
        if (at_end()) return;
        const char c = peek();
        if (c == ',') {
            advance(1);
            m_expect = m_open.back().is_array ? Expect::Value : Expect::InlineKey;
        } else if (c == ']' || c == '}') {
            close();
        } else {
            m_expect = Expect::Value;  // a stray character: read on as a value, which steps over it
        }
    }

    bool inline_key() {
        skip_blank(true);
        if (at_end()) return true;
        if (peek() == '}') {
            close();
            return true;
        }
        const std::size_t key_start = m_pos;
        m_level = m_open.back().level + key_parts();
        expect_equals(key_start);
        return m_level <= m_limit;
    }

    std::string_view m_text;
    std::size_t m_limit;
    std::size_t m_pos = 0;
    Expect m_expect = Expect::Statement;
    std::size_t m_table_level = 0;  // levels of the current table header
    std::size_t m_level = 0;        // levels of the value being read
    std::vector<Open> m_open;
};

}  // namespace

bool toml_nesting_within_limit(std::string_view text) {
    return NestingScan(text, MAX_CONFIG_NESTING_DEPTH).run();
}

}  // namespace velmo::config
