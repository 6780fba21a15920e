#pragma once
// The in-memory keyring provider: keyrings kept in the clear beside their passwords, behind one reader-writer
// lock, lost when the last handle goes. Copies of the provider share one store.
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "core/crypto/secure_buffer.hpp"
#include "core/keyring/provider.hpp"

namespace velmo::keyring {

class InMemoryKeyringProvider final : public KeyringProvider {
public:
    /// A new, empty store of its own.
    InMemoryKeyringProvider();

    Keyring load(std::string_view name, std::string_view password) override;
    std::vector<std::string> list() override;
    std::vector<DerivedKeypairInfo> list_keypairs(std::string_view name) override;
    bool exists(std::string_view name) override;
    /// Without a mnemonic the new pair is a random key with no path, at any index.
    DerivedKeypairInfo derive_keypair(std::string_view name, KeypairIndex index, std::string_view password) override;
    DerivedKeypairInfo import_secret_key(std::string_view name, crypto::ByteView secret_key,
                                         std::optional<std::string_view> derivation_path,
                                         std::string_view password) override;
    /// Each keyring with the info of its active pair.
    std::vector<std::pair<std::string, DerivedKeypairInfo>> list_public_keys() override;
    ledger::Pubkey get_public_key(std::string_view name) override;
    DerivedKeypairInfo get_keypair_info(std::string_view name, KeypairIndex index) override;
    KeypairIndex next_keypair_index(std::string_view name) override;

private:
    struct Entry {
        Keyring keyring;
        crypto::SecretString password;
    };
    struct Store {
        std::shared_mutex lock;
        std::map<std::string, Entry, std::less<>> keyrings;
    };

    /// Inserts a copy under the write lock; a name taken since the existence check is refused.
    void store_new(const Keyring& keyring, std::string_view password) override;
    /// The entry of `name` (Keyring messages::KEYRING_NOT_FOUND); the caller holds the lock.
    Entry& entry_of(std::string_view name);

    std::shared_ptr<Store> m_store;
};

}  // namespace velmo::keyring
