#pragma once
// Signature: a 64-byte Ed25519 signature, R then s. All zero bytes mark an unsigned slot.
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
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

inline constexpr std::size_t SIGNATURE_BYTES = 64;
/// The longest base58 text of 64 bytes.
inline constexpr std::size_t MAX_BASE58_SIGNATURE_LEN = 88;

class Signature {
public:
    using Array = std::array<crypto::Byte, SIGNATURE_BYTES>;

    /// The all-zero signature: an unsigned slot.
    constexpr Signature() noexcept : m_bytes{} {}
    constexpr explicit Signature(const Array& bytes) noexcept : m_bytes(bytes) {}
    explicit Signature(std::span<const crypto::Byte, SIGNATURE_BYTES> bytes) noexcept;

    /// Parses base58 text. Throws ParseSignatureError: WrongSize ("string decoded to wrong size for signature")
    /// for a text longer than 88 characters or a decoded length other than 64; Invalid ("failed to decode string
    /// to signature") for a character outside the alphabet or a value that needs more than 64 bytes.
    static Signature from_str(std::string_view text);

    constexpr const Array& bytes() const noexcept { return m_bytes; }
    crypto::ByteView view() const noexcept { return {m_bytes.data(), m_bytes.size()}; }
    /// The base58 text (at most 88 characters); also the display and debug form.
    std::string to_string() const;
    /// True for the all-zero value, the mark of an unsigned slot.
    bool is_zero() const noexcept;

    /// Strict Ed25519 verification of `message` under `pubkey` (crypto::ed25519_verify).
    [[nodiscard]] bool verify(const Pubkey& pubkey, crypto::ByteView message) const;

    friend constexpr auto operator<=>(const Signature&, const Signature&) noexcept = default;
    friend constexpr bool operator==(const Signature&, const Signature&) noexcept = default;

private:
    Array m_bytes;
};

std::ostream& operator<<(std::ostream& out, const Signature& signature);

}  // namespace velmo::ledger

template <>
struct std::hash<velmo::ledger::Signature> {
    std::size_t operator()(const velmo::ledger::Signature& signature) const noexcept;
};
