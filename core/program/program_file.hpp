#pragma once
// Whole-file reads of program files. Programs are binary, so this reader checks no encoding; it refuses what is
// not a regular file (a FIFO could block, a device like /dev/zero never end) and files too large to deploy.
#include <filesystem>
#include <string_view>

#include "core/crypto/bytes.hpp"

namespace velmo::program {

/// The whole content of the regular file at `path`, at most MAX_PROGRAM_BYTES. Throws VelmoError InvalidInput
/// messages::failed_to_read with `shown_path` and a reason: the operating system's error text,
/// messages::NOT_A_REGULAR_FILE, the text for a path holding a NUL byte, or messages::program_too_large; the size
/// is checked on the open file before anything is read.
crypto::Bytes read_program_file(const std::filesystem::path& path, std::string_view shown_path);

}  // namespace velmo::program
