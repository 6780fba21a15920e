#pragma once
// Python:
//     class DerivedKeypair    # one key pair of a keyring, handed out by Keyring.get_keypair
//     class Account           # its deprecated twin, registered but never handed out
#include "core/keyring/keyring.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct DerivedKeypairObject {
    static constexpr const char* PYTHON_NAME = "DerivedKeypair";
    static PyTypeObject* python_type();
    keyring::DerivedKeypair keypair;
};

struct AccountObject {
    static constexpr const char* PYTHON_NAME = "Account";
    static PyTypeObject* python_type();
    keyring::DerivedKeypair keypair;
};

}  // namespace velmo::extension
