#pragma once
// Fills the "{}" placeholders of a fixed text in order; the kit's fixed texts with values in them are written
// that way.
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmo::text {

inline std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size() + 32);
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}' && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace velmo::text
