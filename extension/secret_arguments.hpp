#pragma once
// Arguments that carry secrets (key bytes, passwords, mnemonic phrases) are converted straight into the
// kit's self-wiping buffers, so the extension's own copy is wiped when the call ends. (The caller's Python
// object is the caller's: it stays as it was.) Secret results leave the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secret_memory.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::pyapi {

/// A byte sequence, as std::vector<std::uint8_t> takes it. The bytes read are wiped on every exit, also when a
/// later item is refused; the reader fills a secret-sized buffer without reallocating, so it leaves no other copy.
template <>
struct FromPython<crypto::SecretBytes> {
    static crypto::SecretBytes convert(PyObject* object) {
        std::vector<std::uint8_t> bytes;
        const crypto::WipeOnExit wipe_on_exit(bytes);
        read_byte_sequence(object, bytes);
        return crypto::SecretBytes(crypto::ByteView(bytes));
    }
};

/// A parameter that accepts only a bytes object (not bytearray, not a sequence) and holds secret bytes, such as
/// a key pair's 64-byte form: copied straight from the object into a self-wiping buffer.
struct SecretBytesObject {
    crypto::SecretBytes bytes;
};

template <>
struct FromPython<SecretBytesObject> {
    static SecretBytesObject convert(PyObject* object) {
        if (!PyBytes_Check(object)) raise_wrong_type(object, "bytes");
        char* data = nullptr;
        Py_ssize_t size = 0;
        check(PyBytes_AsStringAndSize(object, &data, &size));
        return {crypto::SecretBytes(crypto::ByteView(reinterpret_cast<const crypto::Byte*>(data),
                                                     static_cast<std::size_t>(size)))};
    }
};

/// A byte view parameter of a kit operation (a secret key to import, say): the bytes are held in a self-wiping
/// buffer for the call, since any of them may be secret.
template <>
struct FromPython<crypto::ByteView> {
    using Owner = crypto::SecretBytes;
    static Owner convert(PyObject* object) { return FromPython<crypto::SecretBytes>::convert(object); }
    static crypto::ByteView view(const Owner& owner) noexcept { return owner.view(); }
};

/// A str, as std::string takes it.
template <>
struct FromPython<crypto::SecretString> {
    static crypto::SecretString convert(PyObject* object) {
        return crypto::SecretString(FromPython<std::string_view>::convert(object));
    }
};

/// A secret text the kit hands back (a new mnemonic phrase) becomes a str; the C++ copy wipes itself.
template <>
struct ToPython<crypto::SecretString> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const crypto::SecretString& text) { return to_python(text.view()); }
};

}  // namespace velmo::pyapi
