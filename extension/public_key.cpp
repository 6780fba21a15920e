// Python:
//     class PyPublicKey:
//         def __init__(self, bytes): ...            # exactly 32 bytes, else VelmoException code 1002
//         @staticmethod
//         def from_string(s: str) -> PyPublicKey    # base58; failures VelmoException code 1003
//         def to_bytes(self) -> bytes
//         def __str__(self) -> str                  # base58
//         def __repr__(self) -> str                 # "PyPublicKey('<base58>')"
#include "extension/public_key.hpp"

#include <string>
#include <vector>

#include "core/error/error_codes.hpp"
#include "core/ledger/parse_error.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

namespace codes = error::codes;

constexpr const char* CLASS_DOC = "Python-compatible wrapper for PublicKey";
constexpr const char* EMPTY_TEXT = "Empty string cannot be parsed as PublicKey";
constexpr const char* WRONG_LENGTH = "Invalid public key length: must be 32 bytes, got ";

PublicKeyObject make_public_key(std::vector<std::uint8_t> bytes) {
    if (bytes.size() != ledger::PUBKEY_BYTES) {
        throw new_err_with_code(WRONG_LENGTH + std::to_string(bytes.size()), codes::INVALID_BASE58);
    }
    return {ledger::Pubkey(std::span<const std::uint8_t, ledger::PUBKEY_BYTES>(bytes.data(), ledger::PUBKEY_BYTES))};
}

// The all-ones text is the all-zero key (the system program's id) and parses like any other key text, so
// that from_string(str(key)) gives the key back for every key.
PublicKeyObject public_key_from_string(std::string text) {
    if (text.empty()) throw new_err_with_code(EMPTY_TEXT, codes::INVALID_MNEMONIC);
    try {
        return {ledger::Pubkey::from_str(text)};
    } catch (const ledger::ParsePubkeyError& error) {
        throw new_err_with_code(error.what(), codes::INVALID_MNEMONIC);
    }
}

pyapi::Ref public_key_to_bytes(const PublicKeyObject& self) { return pyapi::to_python(self.key.bytes()); }

std::string public_key_str(const PublicKeyObject& self) { return self.key.to_string(); }

std::string public_key_repr(const PublicKeyObject& self) { return "PyPublicKey('" + self.key.to_string() + "')"; }

}  // namespace

PyTypeObject* PublicKeyObject::python_type() {
    static PyMethodDef methods[] = {
        pyapi::static_method<PublicKeyObject, "from_string", &public_key_from_string, "s">(
            "Create a PublicKey from a base58 string"),
        pyapi::method<"to_bytes", &public_key_to_bytes>("Get the PublicKey as bytes"),
        pyapi::END_OF_METHODS,
    };
    static const PyType_Slot slots[] = {
        pyapi::str_slot<&public_key_str>(),
        pyapi::repr_slot<&public_key_repr>(),
        pyapi::END_OF_SLOTS,
    };
    static PyTypeObject* const type = pyapi::create_type<PublicKeyObject>({
        .doc = CLASS_DOC,
        .constructor = pyapi::constructor<&make_public_key, "bytes">(),
        .methods = methods,
        .slots = slots,
    });
    return type;
}

void register_public_key(PyObject* module) { pyapi::add_class<PublicKeyObject>(module); }

}  // namespace velmo::extension
