// Python (no constructors; nothing exposes the secret key):
//     class DerivedKeypair:
//         index: int                                # read-only
//         pubkey: PyPublicKey                       # read-only
//         def pubkey_string(self) -> str
//         def derivation_path(self) -> str | None
//         def sign(self, message: bytes) -> PySignature
//     class Account: ...                            # the same code, deprecated documentation
#include "extension/derived_keypair.hpp"

#include <optional>
#include <string>

#include "extension/ledger_values.hpp"
#include "extension/pyapi/class_builder.hpp"

namespace velmo::extension {

namespace {

// Only the two specializations below are defined, so make_keypair_class compiles only for
// DerivedKeypairObject and AccountObject; any other Object fails where Texts members are read.
template <class Object>
struct KeypairTexts;
template <>
struct KeypairTexts<DerivedKeypairObject> {
    static constexpr const char* CLASS_DOC =
        "Python-compatible wrapper for DerivedKeypair (formerly Account)\n"
        "\n"
        "A single Ed25519 keypair with its derivation metadata (index and optional derivation path).\n"
        "\n"
        "Note: this is NOT an on-chain account. It is the key material that signs transactions;\n"
        "accounts and their balances live on-chain under its public key.";
    static constexpr const char* INDEX_DOC = "Get the keypair index";
    static constexpr const char* PUBKEY_DOC = "Get the keypair public key as a PyPublicKey";
    static constexpr const char* PUBKEY_STRING_DOC = "Get the keypair public key as a base58 string";
    static constexpr const char* SIGN_DOC = "Sign a message with this keypair";
};
template <>
struct KeypairTexts<AccountObject> {
    // Account reuses every accessor, method and property of DerivedKeypair; only these
    // documentation texts differ between the two Python classes.
    static constexpr const char* CLASS_DOC = "Deprecated: Use PyDerivedKeypair instead";
    static constexpr const char* INDEX_DOC = "Get the account index";
    static constexpr const char* PUBKEY_DOC = "Get the account public key as a PyPublicKey";
    static constexpr const char* PUBKEY_STRING_DOC = "Get the account public key as a base58 string";
    static constexpr const char* SIGN_DOC = "Sign a message with this account's keypair";
};

// Each accessor is a template over the wrapper type so one body serves both classes; all of them
// read through the wrapped keyring::DerivedKeypair in `keypair`.
template <class Object>
std::uint32_t index(const Object& self) {
    return self.keypair.index();
}

// Wraps the key in a new PublicKeyObject on every read, which the binding hands to Python as a
// PyPublicKey.
template <class Object>
PublicKeyObject pubkey(const Object& self) {
    return {self.keypair.pubkey()};
}

template <class Object>
std::string pubkey_string(const Object& self) {
    return self.keypair.pubkey_string();
}

template <class Object>
std::optional<std::string> derivation_path(const Object& self) {
    return self.keypair.derivation_path();
}

// The binding converts the Python bytes argument to this vector before the call; the returned
// signature is wrapped as a SignatureObject.
template <class Object>
SignatureObject sign(const Object& self, const std::vector<std::uint8_t>& message) {
    return {self.keypair.sign(message)};
}

// The method and property tables are function-local statics, so each instantiation has its own
// arrays, and they live for the whole program while the created type refers to them.
template <class Object>
PyTypeObject* make_keypair_class() {
    using Texts = KeypairTexts<Object>;
    static PyMethodDef methods[] = {
        pyapi::method<"pubkey_string", &pubkey_string<Object>>(Texts::PUBKEY_STRING_DOC),
        pyapi::method<"derivation_path", &derivation_path<Object>>("Get the derivation path if available"),
        pyapi::method<"sign", &sign<Object>, "message">(Texts::SIGN_DOC),
        pyapi::END_OF_METHODS,
    };
    // Both properties have getters only, so Python sees index and pubkey as read-only; no
    // constructor is passed to create_type, so Python code cannot create instances directly.
    static PyGetSetDef properties[] = {
        pyapi::property<"index", &index<Object>>(Texts::INDEX_DOC),
        pyapi::property<"pubkey", &pubkey<Object>>(Texts::PUBKEY_DOC),
        pyapi::END_OF_PROPERTIES,
    };
    return pyapi::create_type<Object>({.doc = Texts::CLASS_DOC, .methods = methods, .properties = properties});
}

}  // namespace

// The function-local static builds the type once, on the first call; every later call returns that
// same type object.
PyTypeObject* DerivedKeypairObject::python_type() {
    static PyTypeObject* const type = make_keypair_class<DerivedKeypairObject>();
    return type;
}

// Built the same way as DerivedKeypair, but as a separate type object with its own tables and
// deprecated texts.
PyTypeObject* AccountObject::python_type() {
    static PyTypeObject* const type = make_keypair_class<AccountObject>();
    return type;
}

}  // namespace velmo::extension
