/*
 * Turns a keypair file into its 64 bytes in three stages: a bounded UTF-8 read, a JSON parse into
 * numbers, then a length check. Each stage's failure becomes its own VelmoError naming the path.
 */
#include "core/keyring/keypair_file.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "core/crypto/secret_memory.hpp"
#include "core/error/velmo_error.hpp"
#include "core/io/regular_file.hpp"
#include "core/json/reader.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

KeypairFileBytes read_keypair_file(const std::filesystem::path& path) {
    const std::string& path_text = path.native();
    std::string text;
    try {
        text = io::read_utf8_file(path, KEYPAIR_FILE_MAX_BYTES);
    } catch (const io::FileReadError& failure) {
        throw error::VelmoError::io(messages::fill(messages::KEYPAIR_FILE_UNREADABLE, {path_text, failure.what()}));
    }
    // Declared before parsing so that the text is wiped on every later exit, including the two
    // throws below.
    const crypto::WipeOnExit wipe_text(text);
    std::vector<std::uint8_t> numbers;
    try {
        numbers = json::from_json_text<std::vector<std::uint8_t>>(text);
    } catch (const json::ReadError& failure) {
        throw error::VelmoError::json(messages::fill(messages::KEYPAIR_FILE_UNPARSABLE, {path_text, failure.text()}));
    }
    const crypto::WipeOnExit wipe_numbers(numbers);
    // An array of 63 numbers parses without error and is refused only here.
    if (numbers.size() != ledger::KEYPAIR_BYTES) {
        throw error::VelmoError::invalid_input(
            messages::fill(messages::KEYPAIR_FILE_LENGTH, {path_text, std::to_string(numbers.size())}));
    }
    return KeypairFileBytes(numbers);
}

}  // namespace velmo::keyring
