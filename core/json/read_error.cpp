/*
 * Builds the text of JSON reading errors. Each ReadError stores its message and optional position,
 * and renders the full text once, so what() returns a stored string. Factories fill message
 * templates. at() adds a position later and re-renders the text. position_after turns a byte
 * offset into a line and column.
 */
#include "core/json/read_error.hpp"

#include "core/json/messages.hpp"
#include "core/text/fill.hpp"

namespace velmo::json {

namespace {

using text::fill;

// With no position the text is the bare message. Otherwise POSITION_SUFFIX is filled with the line
// and column and appended.
std::string render(const std::string& message, const std::optional<TextPosition>& position) {
    if (!position) {
        return message;
    }
    return message + fill(messages::POSITION_SUFFIX,
                          {std::to_string(position->line), std::to_string(position->column)});
}

std::string backquoted(std::string_view name) {
    std::string out = "`";
    out += name;
    out += '`';
    return out;
}

}  // namespace

TextPosition position_after(std::string_view text, std::size_t end) noexcept {
    if (end > text.size()) {
        end = text.size();
    }
    TextPosition position;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            line_start = i + 1;
        }
    }
    position.column = end - line_start;
    return position;
}

// m_text is initialised after m_message and m_position because it is declared after them, so
// render reads members that are already set.
ReadError::ReadError(std::string message, std::optional<TextPosition> position)
    : m_message(std::move(message)), m_position(position), m_text(render(m_message, m_position)) {}

// An existing position is kept. The text is re-rendered only when the position changes, since
// what() returns m_text.
ReadError ReadError::at(TextPosition position) && {
    if (!m_position) {
        m_position = position;
        m_text = render(m_message, m_position);
    }
    return std::move(*this);
}

ReadError ReadError::invalid_type(std::string_view unexpected, std::string_view expected) {
    return ReadError(fill(messages::INVALID_TYPE, {unexpected, expected}));
}

ReadError ReadError::invalid_value(std::string_view unexpected, std::string_view expected) {
    return ReadError(fill(messages::INVALID_VALUE, {unexpected, expected}));
}

ReadError ReadError::invalid_length(std::size_t length, std::string_view expected) {
    return ReadError(fill(messages::INVALID_LENGTH, {std::to_string(length), expected}));
}

ReadError ReadError::missing_field(std::string_view key) { return ReadError(fill(messages::MISSING_FIELD, {key})); }

ReadError ReadError::duplicate_field(std::string_view key) {
    return ReadError(fill(messages::DUPLICATE_FIELD, {key}));
}

ReadError ReadError::unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    return ReadError(fill(messages::UNKNOWN_VARIANT, {name, expected_names(variants)}));
}

ReadError ReadError::unknown_field(std::string_view key, std::span<const std::string_view> fields) {
    return ReadError(fill(messages::UNKNOWN_FIELD, {key, expected_names(fields)}));
}

// Wording depends on the count: one name is backquoted alone, two are joined by "or", and three or
// more follow the EXPECT_ONE_OF prefix, separated by commas.
std::string expected_names(std::span<const std::string_view> names) {
    if (names.size() == 1) {
        return backquoted(names[0]);
    }
    if (names.size() == 2) {
        return backquoted(names[0]) + " or " + backquoted(names[1]);
    }
    std::string out(messages::EXPECT_ONE_OF);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += backquoted(names[i]);
    }
    return out;
}

}  // namespace velmo::json
