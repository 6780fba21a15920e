#pragma once
// Arguments that carry secrets (key bytes, passwords, mnemonic phrases) are converted straight into the
// kit's self-wiping buffers, so the extension's own copy is wiped when the call ends. (The caller's Python
// object is the caller's: it stays as it was.)
#include <cstdint>
#include <vector>

#include <sodium/utils.h>

#include "core/crypto/secure_buffer.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

/// Wipes a plain buffer (a std::string or byte vector the kit handed back) that holds a secret when the scope
/// ends, on every exit.
template <class Buffer>
class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer) noexcept : m_buffer(buffer) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { sodium_memzero(m_buffer.data(), m_buffer.size()); }

private:
    Buffer& m_buffer;
};

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A byte sequence, as std::vector<std::uint8_t> takes it. The conversion reserves room for any secret-sized
/// sequence up front, so no reallocation leaves an unwiped copy behind.
template <>
struct FromPython<crypto::SecretBytes> {
    static crypto::SecretBytes convert(PyObject* object) {
        std::vector<std::uint8_t> bytes = FromPython<std::vector<std::uint8_t>>::convert(object);
        crypto::SecretBytes secret(bytes);
        sodium_memzero(bytes.data(), bytes.size());
        return secret;
    }
};

/// A str, as std::string takes it.
template <>
struct FromPython<crypto::SecretString> {
    static crypto::SecretString convert(PyObject* object) {
        return crypto::SecretString(FromPython<std::string_view>::convert(object));
    }
};

}  // namespace velmo::pyapi
