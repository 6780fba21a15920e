#pragma once
// Python:
//     class Keyring           # one kit keyring, owned by the object
//     class Wallet            # its deprecated twin: the same content, a smaller surface
//     create_keyring_with_mnemonic, recover_keyring_from_mnemonic,
//     create_wallet_with_mnemonic, recover_wallet_from_mnemonic
#include <utility>

#include "core/keyring/keyring.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

struct KeyringObject {
    static constexpr const char* PYTHON_NAME = "Keyring";
    static PyTypeObject* python_type();
    keyring::Keyring keyring;
};

struct WalletObject {
    static constexpr const char* PYTHON_NAME = "Wallet";
    static PyTypeObject* python_type();
    keyring::Keyring keyring;
};

/// Registration step: the four mnemonic functions, in their registration order.
void register_mnemonic_keyring_functions(PyObject* module);

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A keyring the kit hands back becomes a new Keyring object holding it (the deprecated Wallet classes ask for
/// their own class with result_as<WalletObject>).
template <>
struct ToPython<keyring::Keyring> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(keyring::Keyring keyring) { return new_instance(extension::KeyringObject{std::move(keyring)}); }
};

}  // namespace velmo::pyapi
