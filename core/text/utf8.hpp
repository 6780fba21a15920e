#pragma once
// UTF-8 checks and repairs for bytes that should be text: file contents, names, reply bodies, paths.
#include <string>
#include <string_view>

namespace velmo::text {

/// Whether `bytes` is well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::string_view bytes) noexcept;

/// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal invalid subpart; valid
/// UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmo::text
