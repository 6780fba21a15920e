#pragma once
// Keypair files: a JSON array of the 64 numbers of one key pair, the 32-byte secret key then the 32-byte public
// key, the format other Ed25519 tools write.
#include <cstdint>
#include <filesystem>

#include "core/crypto/secure_buffer.hpp"
#include "core/ledger/keypair.hpp"

namespace velmo::keyring {

using KeypairFileBytes = crypto::SecretArray<ledger::KEYPAIR_BYTES>;

/// A key-pair file is about 250 bytes; anything past a mebibyte was named by mistake.
inline constexpr std::uint64_t KEYPAIR_FILE_MAX_BYTES = std::uint64_t{1} << 20;

/// The 64 bytes of the file at `path`, as they stand: nothing checks that the halves form a key pair. The file's
/// text and the list of numbers read from it are wiped once used. Throws VelmoError
///   Io           messages::KEYPAIR_FILE_UNREADABLE (the path, the system's text) when it cannot be read as UTF-8
///                text (also when it is not a regular file or is larger than KEYPAIR_FILE_MAX_BYTES),
///   Json         messages::KEYPAIR_FILE_UNPARSABLE (the path, the reader's text) unless it is a JSON array of
///                numbers from 0 to 255,
///   InvalidInput messages::KEYPAIR_FILE_LENGTH (the path, the count) unless the array has 64 numbers.
KeypairFileBytes read_keypair_file(const std::filesystem::path& path);

}  // namespace velmo::keyring
