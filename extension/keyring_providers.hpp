#pragma once
// Python: the keyring stores.
//     class InMemoryKeyringProvider     # keyrings in process memory, lost with the object
//     class FileKeyringProvider         # one password-encrypted keyring file per keyring under a base folder
//     class InMemoryWalletProvider      # deprecated twins: five of the fourteen methods, handing out Wallets
//     class FileWalletProvider
#include <memory>

#include "core/keyring/file_provider.hpp"
#include "core/keyring/memory_provider.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

// Each holds one shared handle to its kit provider (pyapi::ServiceClass); a running call holds a reference of its
// own.

struct InMemoryKeyringProviderObject {
    static constexpr const char* PYTHON_NAME = "InMemoryKeyringProvider";
    static PyTypeObject* python_type();
    std::shared_ptr<keyring::InMemoryKeyringProvider> service;
};

struct FileKeyringProviderObject {
    static constexpr const char* PYTHON_NAME = "FileKeyringProvider";
    static PyTypeObject* python_type();
    std::shared_ptr<keyring::FileKeyringProvider> service;
};

struct InMemoryWalletProviderObject {
    static constexpr const char* PYTHON_NAME = "InMemoryWalletProvider";
    static PyTypeObject* python_type();
    std::shared_ptr<keyring::InMemoryKeyringProvider> service;
};

struct FileWalletProviderObject {
    static constexpr const char* PYTHON_NAME = "FileWalletProvider";
    static PyTypeObject* python_type();
    std::shared_ptr<keyring::FileKeyringProvider> service;
};

}  // namespace velmo::extension
