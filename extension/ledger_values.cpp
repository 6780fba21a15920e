// Python:
//     class PyHash:                                 # PyHash(bytes): exactly 32 bytes, else code 1002
//         @staticmethod
//         def from_string(s: str) -> PyHash         # base58; failures code 1003
//         def to_bytes(self) -> bytes
//         def __str__(self) -> str                  # base58
//         def __repr__(self) -> str                 # "PyHash('<base58>')"
//     class PyPublicKey: ...                        # the same for 32-byte public keys
//     class PySignature: ...                        # the same for 64-byte signatures, and __len__ -> 64
// No equality, ordering or hashing: objects compare by identity.
#include "extension/ledger_values.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error_codes.hpp"
#include "core/ledger/parse_error.hpp"
#include "core/text/fill.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

/// What differs between the three classes; the code below is the same for all of them.
template <class Object>
struct ValueTexts;
template <>
struct ValueTexts<HashObject> {
    using ParseError = ledger::ParseHashError;
    static constexpr const char* CLASS_DOC = "Python-compatible wrapper for Hash";
    static constexpr const char* WRONG_LENGTH = messages::HASH_LENGTH;
    static constexpr const char* FROM_STRING_DOC = "Create a Hash from a base58 string";
    static constexpr const char* TO_BYTES_DOC = "Get the Hash as bytes";
};
template <>
struct ValueTexts<PublicKeyObject> {
    using ParseError = ledger::ParsePubkeyError;
    static constexpr const char* CLASS_DOC = "Python-compatible wrapper for PublicKey";
    static constexpr const char* WRONG_LENGTH = messages::PUBKEY_LENGTH;
    static constexpr const char* FROM_STRING_DOC = "Create a PublicKey from a base58 string";
    static constexpr const char* TO_BYTES_DOC = "Get the PublicKey as bytes";
};
template <>
struct ValueTexts<SignatureObject> {
    using ParseError = ledger::ParseSignatureError;
    static constexpr const char* CLASS_DOC = "Python-compatible wrapper for Signature";
    static constexpr const char* WRONG_LENGTH = messages::SIGNATURE_LENGTH;
    static constexpr const char* FROM_STRING_DOC = "Create a Signature from a base58 string";
    static constexpr const char* TO_BYTES_DOC = "Get the Signature as bytes";
};

template <class Object>
using ValueOf = decltype(Object::value);

template <class Object>
Object from_bytes(std::vector<std::uint8_t> bytes) {
    constexpr std::size_t size = std::tuple_size_v<typename ValueOf<Object>::Array>;
    if (bytes.size() != size) {
        throw new_err_with_code(text::fill(ValueTexts<Object>::WRONG_LENGTH, {std::to_string(bytes.size())}),
                                error::codes::INVALID_BASE58);
    }
    return {ValueOf<Object>(std::span<const std::uint8_t, size>(bytes.data(), size))};
}

template <class Object>
Object from_string(std::string_view text) {
    try {
        return {ValueOf<Object>::from_str(text)};
    } catch (const typename ValueTexts<Object>::ParseError& error) {
        throw new_err_with_code(error.what(), error::codes::INVALID_MNEMONIC);
    }
}

// An empty text gets a message of its own. The all-zero key's text reads back like any other: it is the system
// program's id, the owner of every wallet account.
PublicKeyObject public_key_from_string(std::string_view text) {
    if (text.empty()) throw new_err_with_code(messages::PUBKEY_EMPTY_TEXT, error::codes::INVALID_MNEMONIC);
    return from_string<PublicKeyObject>(text);
}

template <class Object>
pyapi::Ref to_bytes(const Object& self) {
    return pyapi::to_python(self.value.bytes());
}

template <class Object>
std::string text_form(const Object& self) {
    return self.value.to_string();
}

template <class Object>
std::string representation(const Object& self) {
    return std::string(Object::PYTHON_NAME) + "('" + self.value.to_string() + "')";
}

std::size_t signature_length(const SignatureObject&) { return ledger::SIGNATURE_BYTES; }

/// The text slots every value class has.
template <class Object>
const PyType_Slot TEXT_SLOTS[] = {pyapi::str_slot<&text_form<Object>>(), pyapi::repr_slot<&representation<Object>>(),
                                  pyapi::END_OF_SLOTS};

template <class Object, auto FromString>
PyTypeObject* make_value_class(const PyType_Slot* slots) {
    using Texts = ValueTexts<Object>;
    static PyMethodDef methods[] = {
        pyapi::static_method<Object, "from_string", FromString, "s">(Texts::FROM_STRING_DOC),
        pyapi::method<"to_bytes", &to_bytes<Object>>(Texts::TO_BYTES_DOC),
        pyapi::END_OF_METHODS,
    };
    return pyapi::create_type<Object>({
        .doc = Texts::CLASS_DOC,
        .constructor = pyapi::constructor<&from_bytes<Object>, "bytes">(),
        .methods = methods,
        .slots = slots,
    });
}

}  // namespace

PyTypeObject* HashObject::python_type() {
    static PyTypeObject* const type = make_value_class<HashObject, &from_string<HashObject>>(TEXT_SLOTS<HashObject>);
    return type;
}

PyTypeObject* PublicKeyObject::python_type() {
    static PyTypeObject* const type =
        make_value_class<PublicKeyObject, &public_key_from_string>(TEXT_SLOTS<PublicKeyObject>);
    return type;
}

PyTypeObject* SignatureObject::python_type() {
    static const PyType_Slot slots[] = {pyapi::str_slot<&text_form<SignatureObject>>(),
                                        pyapi::repr_slot<&representation<SignatureObject>>(),
                                        pyapi::length_slot<&signature_length>(), pyapi::END_OF_SLOTS};
    static PyTypeObject* const type = make_value_class<SignatureObject, &from_string<SignatureObject>>(slots);
    return type;
}

}  // namespace velmo::extension
