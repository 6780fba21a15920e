#pragma once
// Python: class PyPublicKey   (a 32-byte public key; the payload other bindings take and return)
#include "core/ledger/pubkey.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct PublicKeyObject {
    static constexpr const char* PYTHON_NAME = "PyPublicKey";
    /// The class, made on first use.
    static PyTypeObject* python_type();

    ledger::Pubkey key;
};

/// Registration step: adds PyPublicKey to the module.
void register_public_key(PyObject* module);

}  // namespace velmo::extension
