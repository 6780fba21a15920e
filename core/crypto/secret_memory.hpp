#pragma once
// Handling secret bytes in plain memory: wiping them so that no copy outlives its use, and comparing them in
// time that does not depend on their content. The self-wiping holders (secure_buffer.hpp) are built on these.
#include <cstddef>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// Zeroes `size` bytes at `data` with stores the compiler cannot drop, though the memory is about to be freed.
void wipe(void* data, std::size_t size) noexcept;

/// Whether `a` and `b` hold the same bytes. The time depends on their lengths only, never on their content.
[[nodiscard]] bool constant_time_equal(ByteView a, ByteView b) noexcept;

/// Wipes a plain buffer that holds a secret (a std::string or byte vector that a library hands back) when the
/// scope ends, on every exit.
template <class Buffer>
class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer) noexcept : m_buffer(buffer) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { wipe(m_buffer.data(), m_buffer.size() * sizeof(*m_buffer.data())); }

private:
    Buffer& m_buffer;
};

}  // namespace velmo::crypto
