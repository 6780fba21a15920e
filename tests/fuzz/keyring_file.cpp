// Keyring files, read through the keyring file's record reader. Invariants: a refusal is the Keyring error only;
// a file that reads writes back out (the canonical pretty-printed form), that text reads back to the same file,
// and writing it again gives the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;

std::optional<keyring::KeyringFile> read(std::string_view text) {
    try {
        return keyring::parse_keyring_text(text);
    } catch (const error::VelmoError& error) {
        require(error.kind() == error::ErrorKind::Keyring, "a keyring file refused with another error kind");
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<keyring::KeyringFile> file = read(fuzz::text_of(data, size));
    if (!file) return 0;
    // What the reader accepted is valid UTF-8 with values in range: writing it must not fail.
    const std::string written = keyring::write_keyring_text(*file);
    const std::optional<keyring::KeyringFile> again = read(written);
    require(again == file, "the written file reads back to another keyring");
    require(keyring::write_keyring_text(*again) == written, "the canonical form is not stable");
    return 0;
}
