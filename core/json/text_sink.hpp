#pragma once
// The sink that writes compact JSON text (no white space), appended to a string: request bodies are written with
// it straight from their records. Its text is byte for byte what the value tree's own writer makes of the same
// value: strings with the two-character escapes and \u00XX (lower-case hex) for the other control characters,
// every other character as it is, floats in the shortest form that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::json {

class TextSink {
public:
    /// Appends to `out`, which may already hold text: a value written first follows it without a comma.
    explicit TextSink(std::string& out) noexcept : m_out(&out), m_begin(out.size()) {}

    void null();
    void boolean(bool flag);
    void unsigned_number(std::uint64_t number);
    void signed_number(std::int64_t number);
    void float_number(double number);
    /// Throws nlohmann::json::type_error (316, "invalid UTF-8 byte at index ...") when `text` is not UTF-8, as
    /// the value tree's writer does.
    void string(std::string_view text);
    void begin_array(std::size_t size);
    void end_array();
    void begin_object(std::size_t size);
    void key(std::string_view name);
    void end_object();

private:
    // A comma goes before every element and member but the first of its container.
    void separate();

    std::string* m_out;
    std::size_t m_begin;  // where the first value goes
};

}  // namespace velmo::json
