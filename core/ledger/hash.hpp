#pragma once
// Hash: 32 bytes, such as a blockhash. A distinct type from Pubkey although both hold 32 bytes.
#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/crypto/bytes.hpp"
#include "core/ledger/parse_error.hpp"

namespace velmo::ledger {

inline constexpr std::size_t HASH_BYTES = 32;
/// The longest base58 text of 32 bytes.
inline constexpr std::size_t MAX_BASE58_HASH_LEN = 44;

class Hash {
public:
    using Array = std::array<crypto::Byte, HASH_BYTES>;

    constexpr Hash() noexcept : m_bytes{} {}
    constexpr explicit Hash(const Array& bytes) noexcept : m_bytes(bytes) {}
    explicit Hash(std::span<const crypto::Byte, HASH_BYTES> bytes) noexcept;

    /// Parses base58 text. Throws ParseHashError: WrongSize ("string decoded to wrong size for hash") for a text
    /// longer than 44 characters or a decoded length other than 32; Invalid ("failed to decoded string to hash")
    /// for a character outside the alphabet or a value that needs more than 32 bytes.
    static Hash from_str(std::string_view text);

    constexpr const Array& bytes() const noexcept { return m_bytes; }
    crypto::ByteView view() const noexcept { return {m_bytes.data(), m_bytes.size()}; }
    /// The base58 text (at most 44 characters); also the display and debug form.
    std::string to_string() const;

    friend constexpr auto operator<=>(const Hash&, const Hash&) noexcept = default;
    friend constexpr bool operator==(const Hash&, const Hash&) noexcept = default;

private:
    Array m_bytes;
};

std::ostream& operator<<(std::ostream& out, const Hash& hash);

}  // namespace velmo::ledger

template <>
struct std::hash<velmo::ledger::Hash> {
    std::size_t operator()(const velmo::ledger::Hash& hash) const noexcept;
};
