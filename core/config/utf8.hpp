#pragma once
// UTF-8 validity, for files that must be read as text.
#include <string_view>

namespace velmo::config {

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace velmo::config
