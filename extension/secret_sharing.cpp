// Python:
//     class SecretSharingPubkey:                    # no constructor
//         public_key: str                           # read-only; the node's hex text, unchanged
//         epoch: int                                # read-only
//         def __repr__(self) -> str                 # 'SecretSharingPubkey(public_key="<hex>", epoch=<n>)'
//     def encrypt_secret(secret: str, creator_pubkey: PyPublicKey, sk_pub: SecretSharingPubkey) -> bytes
#include "extension/secret_sharing.hpp"

#include <string>

#include "core/crypto/secure_buffer.hpp"
#include "core/secret/encryption.hpp"
#include "core/text/debug_quoted.hpp"
#include "extension/ledger_values.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/secret_arguments.hpp"

namespace velmo::extension {

namespace {

// Docstring of the SecretSharingPubkey type. The type is created below with no constructor, so
// Python code gets instances only from the ToPython conversion of a node's reply.
constexpr const char* CLASS_DOC =
    "The active threshold public key used for secret sharing.\n"
    "\n"
    "Returned by PyHttpRpcClient.get_secret_sharing_pubkey() and passed directly to encrypt_secret().";

constexpr const char* ENCRYPT_SECRET_DOC =
    "Encrypt a secret using the active threshold public key and return the raw encrypted bytes.\n"
    "\n"
    "Args:\n"
    "    secret: The secret text to encrypt (at most 64 KB of UTF-8).\n"
    "    creator_pubkey: The creator's public key, bound into the authenticated data.\n"
    "    sk_pub: The SecretSharingPubkey from PyHttpRpcClient.get_secret_sharing_pubkey().\n"
    "\n"
    "Example:\n"
    "    sk_pub = client.get_secret_sharing_pubkey()\n"
    "    payload = encrypt_secret(\"api-token\", keyring.get_public_key(), sk_pub)";

// The getter returns a copy of the hex text exactly as the node reported it; nothing here checks
// or re-encodes it.
std::string public_key(const SecretSharingPubkeyObject& self) { return self.record.public_key; }

std::uint64_t epoch(const SecretSharingPubkeyObject& self) { return self.record.epoch; }

// The key goes through debug_quoted, so it appears quoted and any odd characters stay visible. The
// epoch is printed in decimal, so epoch 7 gives ', epoch=7)'.
std::string representation(const SecretSharingPubkeyObject& self) {
    return "SecretSharingPubkey(public_key=" + text::debug_quoted(self.record.public_key) +
           ", epoch=" + std::to_string(self.record.epoch) + ")";
}

// The secret arrives as a self-wiping SecretString, and its view is handed to the kit as bytes.
// The creator's key and the whole threshold record go along with it, and the kit's result is
// converted to Python bytes. Any limit on the secret's size is applied by the kit, not here.
pyapi::Ref encrypt_secret(const crypto::SecretString& secret, const PublicKeyObject& creator_pubkey,
                          const SecretSharingPubkeyObject& sk_pub) {
    return pyapi::to_python(
        secret::encrypt_secret(crypto::as_bytes(secret.view()), creator_pubkey.value, sk_pub.record));
}

// The quoted names after the function pointer become the Python keyword names. They must stay in
// the same order as encrypt_secret's C++ parameters.
PyMethodDef FUNCTIONS[] = {
    pyapi::function<"encrypt_secret", &encrypt_secret, "secret", "creator_pubkey", "sk_pub">(ENCRYPT_SECRET_DOC),
};

}  // namespace

// Function-local statics build the type only once, on the first call. The property and slot arrays
// must be static as well, because the type object keeps pointing at them for the life of the
// process.
PyTypeObject* SecretSharingPubkeyObject::python_type() {
    static PyGetSetDef properties[] = {
        pyapi::property<"public_key", &public_key>("The compressed 32-byte Ristretto public key, as hex."),
        pyapi::property<"epoch", &epoch>("The active epoch this threshold key belongs to."),
        pyapi::END_OF_PROPERTIES,
    };
    static const PyType_Slot slots[] = {pyapi::repr_slot<&representation>(), pyapi::END_OF_SLOTS};
    static PyTypeObject* const type = pyapi::create_type<SecretSharingPubkeyObject>({
        .doc = CLASS_DOC,
        .properties = properties,
        .slots = slots,
    });
    return type;
}

// The rows are not const because add_function takes a PyMethodDef&.
void register_secret_functions(PyObject* module) {
    for (PyMethodDef& row : FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
