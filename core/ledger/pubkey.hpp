#pragma once
// Pubkey: a 32-byte Ed25519 public key, account address or program id.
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

inline constexpr std::size_t PUBKEY_BYTES = 32;
/// The longest base58 text of 32 bytes.
inline constexpr std::size_t MAX_BASE58_PUBKEY_LEN = 44;

class Pubkey {
public:
    using Array = std::array<crypto::Byte, PUBKEY_BYTES>;

    /// The all-zero key, the system program's id ("11111111111111111111111111111111").
    constexpr Pubkey() noexcept : m_bytes{} {}
    constexpr explicit Pubkey(const Array& bytes) noexcept : m_bytes(bytes) {}
    explicit Pubkey(std::span<const crypto::Byte, PUBKEY_BYTES> bytes) noexcept;

    /// Parses base58 text. Throws ParsePubkeyError: WrongSize ("String is the wrong size") for a text longer
    /// than 44 characters or a decoded length other than 32; Invalid ("Invalid Base58 string") for a character
    /// outside the alphabet or a value that needs more than 32 bytes.
    static Pubkey from_str(std::string_view text);

    constexpr const Array& bytes() const noexcept { return m_bytes; }
    crypto::ByteView view() const noexcept { return {m_bytes.data(), m_bytes.size()}; }
    /// The base58 text (at most 44 characters); also the display and debug form.
    std::string to_string() const;

    // Byte-by-byte unsigned order: the order of accounts inside a compiled message.
    friend constexpr auto operator<=>(const Pubkey&, const Pubkey&) noexcept = default;
    friend constexpr bool operator==(const Pubkey&, const Pubkey&) noexcept = default;

private:
    Array m_bytes;
};

std::ostream& operator<<(std::ostream& out, const Pubkey& key);

}  // namespace velmo::ledger

template <>
struct std::hash<velmo::ledger::Pubkey> {
    std::size_t operator()(const velmo::ledger::Pubkey& key) const noexcept;
};
