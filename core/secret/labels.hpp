#pragma once
// Protocol constants shared with the decrypting side (the validators holding the threshold key shares).
// Changing either breaks every payload already written.
#include <cstddef>
#include <string_view>

namespace velmo::secret {

/// HKDF-SHA256 salt of the one-time encryption key.
inline constexpr std::string_view DKG_HKDF_SALT = "velmo-dkg-hkdf-salt-v1";
inline constexpr std::size_t DKG_HKDF_SALT_BYTES = 22;
static_assert(DKG_HKDF_SALT.size() == DKG_HKDF_SALT_BYTES);

/// Leads the access-control data, ahead of the creator's public key.
inline constexpr std::string_view DKG_ACL_TAG = "velmo-dkg-acl-v1";
inline constexpr std::size_t DKG_ACL_TAG_BYTES = 16;
static_assert(DKG_ACL_TAG.size() == DKG_ACL_TAG_BYTES);

}  // namespace velmo::secret
