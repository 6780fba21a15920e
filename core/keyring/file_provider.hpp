#pragma once
// The file keyring provider: one keyring file per keyring under a base directory, read afresh by every
// operation and rewritten whole after every change. Holds nothing but the directory path. Every write holds
// the keyring's KeyringFileLock from the read to the rename, so that processes changing one keyring at once
// lose no change; reads take no lock. Where a password is given, stored data that disagree (a public key that
// its secret key does not give, a phrase that does not give the first pair) are refused as a changed file.
#include <filesystem>

#include "core/keyring/keyring_file.hpp"
#include "core/keyring/provider.hpp"

namespace velmo::keyring {

class FileKeyringProvider final : public KeyringProvider {
public:
    /// Keeps the path unchanged; touches no disk. The directory is made by the first operation that needs it.
    explicit FileKeyringProvider(std::filesystem::path base_dir) : m_base_dir(std::move(base_dir)) {}

    const std::filesystem::path& base_dir() const noexcept { return m_base_dir; }

    Keyring load(std::string_view name, std::string_view password) override;
    std::vector<std::string> list() override;
    std::vector<DerivedKeypairInfo> list_keypairs(std::string_view name) override;
    bool exists(std::string_view name) override;
    DerivedKeypairInfo derive_keypair(std::string_view name, KeypairIndex index, std::string_view password) override;
    DerivedKeypairInfo import_secret_key(std::string_view name, crypto::ByteView secret_key,
                                         std::optional<std::string_view> derivation_path,
                                         std::string_view password) override;
    std::vector<std::pair<std::string, DerivedKeypairInfo>> list_public_keys() override;
    ledger::Pubkey get_public_key(std::string_view name) override;
    DerivedKeypairInfo get_keypair_info(std::string_view name, KeypairIndex index) override;
    KeypairIndex next_keypair_index(std::string_view name) override;

private:
    void prepare_new() override;
    /// Writes the file of a new keyring (its pair 0 encrypted under `password`), never replacing one.
    void store_new(const Keyring& keyring, std::string_view password) override;
    void make_base_dir() const;
    /// Runs `exists`: Keyring messages::KEYRING_NOT_FOUND when false.
    void check_exists(std::string_view name);
    /// Runs `exists` and reads the file: Keyring messages::KEYRING_NOT_FOUND or the read failures.
    KeyringFile read_existing(std::string_view name);

    std::filesystem::path m_base_dir;
};

}  // namespace velmo::keyring
