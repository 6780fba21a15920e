#pragma once
// UTF-8 checks and repairs for bytes that should be text: file contents, names, reply bodies, paths.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::text {

/// Whether `bytes` is well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::string_view bytes) noexcept;

/// The length of the well-formed UTF-8 sequence that starts at byte `index` of `bytes` (1 to 4), or 0 when none
/// starts there. `index` must be within `bytes`.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view bytes, std::size_t index) noexcept;

/// The bytes [begin, end) of a text that make one maximal invalid subpart of UTF-8 (1 to 3 bytes): what
/// utf8_lossy, and Python's decoder with errors="replace", turn into one U+FFFD.
struct IllFormedSequence {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// The first maximal invalid subpart of `bytes` that starts at byte `from` or after it, or nothing when the rest is
/// well-formed. `from` is 0, or the end of a sequence, well-formed or not, of the same bytes.
[[nodiscard]] std::optional<IllFormedSequence> next_ill_formed(std::string_view bytes, std::size_t from) noexcept;

/// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal invalid subpart; valid
/// UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmo::text
