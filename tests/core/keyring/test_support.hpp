#pragma once
// Helpers shared by the keyring tests: catching a failure's text, fixed keys, the zero-entropy phrase and
// scratch folders.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/error/velmo_error.hpp"
#include "core/ledger/keypair.hpp"

namespace velmo::keyring::test {

/// The BIP-39 phrase of 128 zero bits.
inline constexpr std::string_view ZERO_PHRASE =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

/// The keyring fixture files and the independent keyring reader.
inline const std::filesystem::path FIXTURES = std::filesystem::path(VELMO_TEST_DATA_DIR) / "keyring";

/// The key pair whose 32-byte secret key is `fill` repeated.
inline ledger::Keypair key_of(crypto::Byte fill) {
    std::array<crypto::Byte, ledger::KEYPAIR_SECRET_KEY_BYTES> seed{};
    seed.fill(fill);
    return ledger::Keypair::from_seed(seed);
}

/// The variant and detail of the VelmoError that `action` throws ("Keyring: Keyring not found: a"), or
/// "<no error>". The detail may hold a NUL, which the display text would cut short.
std::string error_of(const auto& action) {
    try {
        action();
    } catch (const error::VelmoError& failure) {
        return std::string(error::error_kind_name(failure.kind())) + ": " + std::string(failure.detail());
    }
    return "<no error>";
}

/// The detail of the Keyring error that `action` throws, or "<no error>"; another variant fails the test.
std::string keyring_error_of(const auto& action) {
    try {
        action();
    } catch (const error::VelmoError& failure) {
        EXPECT_EQ(failure.kind(), error::ErrorKind::Keyring) << failure.what();
        return std::string(failure.detail());
    }
    return "<no error>";
}

/// A fresh folder under the system's temporary folder, removed with everything in it when the test ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-keyring-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

/// The bytes of a file.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// Writes `text` as the whole file.
inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace velmo::keyring::test
