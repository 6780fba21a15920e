#pragma once
// Where a deployment takes its program bytes from: a program data source, whose one operation returns the
// program's bytes or throws VelmoError. The kit's source reads a program file.
#include <concepts>
#include <filesystem>
#include <string>

#include "core/crypto/bytes.hpp"

namespace velmo::program {

template <class Source>
concept ProgramDataSource = requires(const Source& source) {
    { source.load_program_data() } -> std::same_as<crypto::Bytes>;
};

/// A program file. Making one touches no file: the file is read, whole, by each load.
class FileProgramDataSource {
public:
    explicit FileProgramDataSource(std::filesystem::path path);

    /// The path as text, for messages: bytes that are not UTF-8 are shown as U+FFFD, while the file itself is
    /// opened by the path's own bytes.
    const std::string& path() const noexcept { return m_path_text; }

    /// The file's bytes, unchanged, once they pass check_program_format. Throws VelmoError InvalidInput: the
    /// reader's failures (read_program_file) or the format check's.
    crypto::Bytes load_program_data() const;

private:
    std::filesystem::path m_path;
    std::string m_path_text;
};

static_assert(ProgramDataSource<FileProgramDataSource>);

}  // namespace velmo::program
