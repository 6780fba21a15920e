#pragma once
// Helpers of the program tests: byte strings from hex parts, program files in a scratch folder, and the failure
// text of an action ("InvalidInput: Program file is empty"). The scratch folder and the failure text are the
// keyring tests' own.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "../keyring/test_support.hpp"
#include "core/crypto/bytes.hpp"
#include "core/crypto/hex.hpp"

namespace velmo::program::test {

using keyring::test::error_of;
using keyring::test::ScratchDir;

/// The bytes of the hex parts, one after another.
inline crypto::Bytes from_hex(std::initializer_list<std::string_view> parts) {
    std::string hex;
    for (const std::string_view part : parts) hex += part;
    return crypto::hex_decode(hex);
}

/// Writes `content` as the whole file at `path`.
inline void write_bytes(const std::filesystem::path& path, crypto::ByteView content) {
    keyring::test::write_text(path, {reinterpret_cast<const char*>(content.data()), content.size()});
}

}  // namespace velmo::program::test
