#include "core/text/debug_quoted.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace velmo::text {

namespace {

// A UTF-8 sequence is at most this long; the decoder looks at no more.
constexpr std::size_t MAX_SEQUENCE_BYTES = 4;

void append_unicode_escape(std::string& out, std::uint32_t code_point) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", code_point);
    out += buffer;
}

/// Whether a non-ASCII character is shown as its escape: one that combines with what stands before it (it would
/// merge into the quotation mark or the previous escape), and one that is not printable (a control, format,
/// private-use, surrogate or unassigned code point, and every separator but the plain space).
bool escaped(UChar32 code_point) {
    if (u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(code_point)) {
        case U_UNASSIGNED:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (byte < 0x20 || byte == 0x7f) {
                        append_unicode_escape(out, byte);
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++i;
            continue;
        }
        const auto* sequence = reinterpret_cast<const std::uint8_t*>(text.data() + i);
        const auto available = static_cast<std::int32_t>(std::min(MAX_SEQUENCE_BYTES, text.size() - i));
        std::int32_t length = 0;
        UChar32 code_point = 0;
        U8_NEXT(sequence, length, available, code_point);
        if (code_point < 0) {
            out += static_cast<char>(byte);  // not UTF-8: the byte as it is
            ++i;
            continue;
        }
        if (escaped(code_point)) {
            append_unicode_escape(out, static_cast<std::uint32_t>(code_point));
        } else {
            out.append(text.substr(i, static_cast<std::size_t>(length)));
        }
        i += static_cast<std::size_t>(length);
    }
    out += '"';
    return out;
}

}  // namespace velmo::text
