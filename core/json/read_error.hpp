#pragma once
// The one error of JSON reading: a message text, and for text read straight from a string, the line and
// column at which it was found ("... at line 3 column 7"). Errors read from a value tree carry no position.
#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmo::json {

/// Line counted from 1; column counted in bytes from the line's start, 0 before its first byte.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

/// The position just after the first `end` bytes of `text`.
TextPosition position_after(std::string_view text, std::size_t end) noexcept;

class ReadError : public std::exception {
public:
    explicit ReadError(std::string message, std::optional<TextPosition> position = std::nullopt);

    // One factory per template of the reading rules; built only on the failure path.
    static ReadError invalid_type(std::string_view unexpected, std::string_view expected);
    static ReadError invalid_value(std::string_view unexpected, std::string_view expected);
    static ReadError invalid_length(std::size_t length, std::string_view expected);
    static ReadError missing_field(std::string_view key);
    static ReadError duplicate_field(std::string_view key);
    /// "unknown variant `x`, expected `A` or `B`" (wording by the number of variants; at least one).
    static ReadError unknown_variant(std::string_view name, std::span<const std::string_view> variants);
    /// "unknown field `x`, expected `a`" (wording by the number of fields; at least one).
    static ReadError unknown_field(std::string_view key, std::span<const std::string_view> fields);

    /// The message without the position.
    const std::string& message() const noexcept { return m_message; }
    const std::optional<TextPosition>& position() const noexcept { return m_position; }
    /// The whole text: the message, then " at line L column C" when a position is known.
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& text() const noexcept { return m_text; }

    /// The same error placed at `position`, unless it already has one (an inner value's position wins).
    ReadError at(TextPosition position) &&;

private:
    std::string m_message;
    std::optional<TextPosition> m_position;
    std::string m_text;
};

/// The expected-text list of variants or fields: "`A`", "`A` or `B`", "one of `A`, `B`, `C`".
std::string expected_names(std::span<const std::string_view> names);

}  // namespace velmo::json
