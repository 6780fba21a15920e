#include "core/program/program_file.hpp"

#include <string>

#include "core/error/velmo_error.hpp"
#include "core/io/text_file.hpp"
#include "core/program/messages.hpp"
#include "core/program/program_format.hpp"

namespace velmo::program {

namespace {

/// What a failed read says after the path: the program's own texts for what is no regular file and for what is
/// too large, else the system's text.
std::string reason_of(const io::FileReadError& failure) {
    switch (failure.stage()) {
        case io::FileReadError::Stage::NotRegular: return std::string(messages::NOT_A_REGULAR_FILE);
        case io::FileReadError::Stage::TooLarge:
            return messages::program_too_large(failure.seen_bytes(), MAX_PROGRAM_BYTES);
        default: return failure.what();
    }
}

}  // namespace

crypto::Bytes read_program_file(const std::filesystem::path& path, std::string_view shown_path) {
    try {
        return io::read_regular_file<crypto::Bytes>(path, MAX_PROGRAM_BYTES);
    } catch (const io::FileReadError& failure) {
        throw error::VelmoError::invalid_input(messages::failed_to_read(shown_path, reason_of(failure)));
    }
}

}  // namespace velmo::program
