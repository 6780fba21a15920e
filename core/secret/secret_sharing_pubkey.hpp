#pragma once
// The network's threshold public key for secret sharing, as the node reports it.
#include <cstdint>
#include <string>

#include "core/crypto/ristretto255.hpp"

namespace velmo::secret {

struct SecretSharingPubkey {
    /// Hex text (digits of either case) of the 32-byte compressed Ristretto255 point; not checked on receipt.
    std::string public_key;
    /// The epoch this key belongs to.
    std::uint64_t epoch = 0;

    /// The 32 bytes of `public_key`. Throws VelmoError InvalidInput: messages::threshold_key_not_hex with the hex
    /// decoder's text (odd length reported before a bad character), or messages::threshold_key_wrong_length.
    /// Whether the bytes encode a point is checked by the encryption.
    crypto::Ristretto255Point parsed_pubkey() const;
};

}  // namespace velmo::secret
