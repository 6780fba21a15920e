#pragma once
// Python: the value classes of the ledger's fixed-size values, and the payloads other bindings take and return.
//     class PyHash          # one 32-byte hash
//     class PyPublicKey     # one 32-byte public key
//     class PySignature     # one 64-byte signature
#include "core/ledger/hash.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

struct HashObject {
    static constexpr const char* PYTHON_NAME = "PyHash";
    static PyTypeObject* python_type();
    ledger::Hash value;
};

struct PublicKeyObject {
    static constexpr const char* PYTHON_NAME = "PyPublicKey";
    static PyTypeObject* python_type();
    ledger::Pubkey value;
};

struct SignatureObject {
    static constexpr const char* PYTHON_NAME = "PySignature";
    static PyTypeObject* python_type();
    ledger::Signature value;
};

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A public key the kit hands back becomes a new PyPublicKey.
template <>
struct ToPython<ledger::Pubkey> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const ledger::Pubkey& key) { return new_instance(extension::PublicKeyObject{key}); }
};

/// A signature the kit hands back becomes a new PySignature.
template <>
struct ToPython<ledger::Signature> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const ledger::Signature& signature) {
        return new_instance(extension::SignatureObject{signature});
    }
};

// A key, signature or hash parameter of a kit operation takes only an instance of its value class, whose bytes
// are copied out under a shared borrow.
template <>
struct FromPython<ledger::Pubkey> {
    static ledger::Pubkey convert(PyObject* object) { return Shared<extension::PublicKeyObject>(object)->value; }
};
template <>
struct FromPython<ledger::Signature> {
    static ledger::Signature convert(PyObject* object) { return Shared<extension::SignatureObject>(object)->value; }
};
template <>
struct FromPython<ledger::Hash> {
    static ledger::Hash convert(PyObject* object) { return Shared<extension::HashObject>(object)->value; }
};

}  // namespace velmo::pyapi
