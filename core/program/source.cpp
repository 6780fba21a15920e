/*
 * Reads the program file whole on every load and hands its bytes on only once the format check
 * accepts them.
 */
#include "core/program/source.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/program/program_file.hpp"
#include "core/program/program_format.hpp"
#include "core/text/utf8.hpp"

namespace velmo::program {

FileProgramDataSource::FileProgramDataSource(std::filesystem::path path)
    : m_path(std::move(path)), m_path_text(text::utf8_lossy(m_path.native())) {}

crypto::Bytes FileProgramDataSource::load_program_data() const {
    crypto::Bytes bytes = read_program_file(m_path, m_path_text);
    // A failed check throws, so the caller never receives bytes that fail it.
    check_program_format(bytes);
    return bytes;
}

}  // namespace velmo::program
