#include "core/program/source.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

#include "core/program/program_file.hpp"
#include "core/program/program_format.hpp"

namespace velmo::program {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

/// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal invalid subpart.
std::string utf8_lossy(std::string_view bytes) {
    const auto* units = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::ptrdiff_t>(bytes.size());
    std::string text;
    text.reserve(bytes.size());
    std::ptrdiff_t i = 0;
    while (i < length) {
        const std::ptrdiff_t start = i;
        UChar32 c = 0;
        U8_NEXT(units, i, length, c);
        if (c < 0) {
            text += REPLACEMENT_CHARACTER;
        } else {
            text.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return text;
}

}  // namespace

FileProgramDataSource::FileProgramDataSource(std::filesystem::path path)
    : m_path(std::move(path)), m_path_text(utf8_lossy(m_path.native())) {}

crypto::Bytes FileProgramDataSource::load_program_data() const {
    crypto::Bytes bytes = read_program_file(m_path, m_path_text);
    check_program_format(bytes);
    return bytes;
}

}  // namespace velmo::program
