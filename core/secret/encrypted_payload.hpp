#pragma once
// The encrypted-secret payload: one format byte, then the DkgEncryptedPayload record with little-endian
// integers and 32-bit lengths before the two byte strings.
#include <cstddef>
#include <cstdint>

#include "core/crypto/bytes.hpp"
#include "core/crypto/chacha20poly1305.hpp"
#include "core/crypto/ristretto255.hpp"

namespace velmo::secret {

/// The first byte of every payload, naming this layout.
inline constexpr crypto::Byte DKG_PAYLOAD_FORMAT = 0x02;
inline constexpr std::size_t DKG_PAYLOAD_FORMAT_BYTES = 1;
inline constexpr std::size_t DKG_EPOCH_BYTES = 8;
/// Byte strings of the record carry their length as an unsigned 32-bit integer.
inline constexpr std::size_t DKG_LENGTH_BYTES = 4;

struct DkgEncryptedPayload {
    std::uint64_t epoch = 0;
    crypto::Ristretto255Point ephemeral_pubkey{};
    /// The encrypted secret followed by the 16-byte Poly1305 tag.
    crypto::Bytes ciphertext;
    crypto::ChaCha20Poly1305Nonce nonce{};
    /// The access-control data: the access-control tag, then the creator's public key.
    crypto::Bytes acl;

    static void fields(auto& self, auto& io) {
        io(self.epoch, self.ephemeral_pubkey, self.ciphertext, self.nonce, self.acl);
    }
};

/// The format byte followed by the record. Throws Panic if a byte string is longer than a 32-bit length can
/// state, which the secret size limit rules out.
crypto::Bytes write_dkg_payload(const DkgEncryptedPayload& payload);

}  // namespace velmo::secret
