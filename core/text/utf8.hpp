#pragma once
// UTF-8 checks and repairs for bytes that should be text: file contents, names, reply bodies, paths.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::text {

/// Whether `bytes` is well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::string_view bytes) noexcept;

/// The length of the well-formed UTF-8 sequence that starts at byte `index` of `bytes` (1 to 4), or 0 when none
/// starts there. `index` must be within `bytes`.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view bytes, std::size_t index) noexcept;

/// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal invalid subpart; valid
/// UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmo::text
