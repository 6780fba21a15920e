#pragma once
// BIP-32 derivation-path text, the kit's path scheme, and SLIP-10 key derivation for Ed25519.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"

namespace velmo::keyring {

/// Levels are numbers below 2^31; hardening sets the top bit of the derivation index.
inline constexpr std::uint32_t HARDENED_OFFSET = 0x8000'0000;
inline constexpr std::uint32_t BIP44_PURPOSE = 44;
inline constexpr std::uint32_t VELMO_COIN_TYPE = 756;
inline constexpr std::size_t KIT_PATH_LEVELS = 4;

struct ChildNumber {
    std::uint32_t number = 0;  // below HARDENED_OFFSET
    bool hardened = false;

    friend bool operator==(const ChildNumber&, const ChildNumber&) = default;
};
using DerivationPath = std::vector<ChildNumber>;

/// The kit's path text for `index`: "m/44'/756'/{index}'/0'".
std::string kit_derivation_path(KeypairIndex index);

/// Parses "m" followed by levels "/N" or "/N'" (N decimal, below 2^31). Throws VelmoError Keyring
/// messages::CANNOT_PARSE_PATH for anything else, an index of 2^31 or more included.
DerivationPath parse_derivation_path(std::string_view text);

/// Whether the path follows the kit's scheme: four levels 44', 756', then two hardened levels.
[[nodiscard]] bool validate_path(const DerivationPath& path);

/// SLIP-10 for Ed25519: master key from HMAC-SHA512 keyed "ed25519 seed", then one hardened step per level.
/// Ed25519 has no public derivation, so every level is taken as hardened. Returns the 32-byte secret key.
SecretKey slip10_ed25519_derive(crypto::ByteView seed, const DerivationPath& path);

}  // namespace velmo::keyring
