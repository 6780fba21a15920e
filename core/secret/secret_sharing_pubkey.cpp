/*
 * Turns the hex text of the threshold key into a 32-byte point. Bad hex and a wrong decoded length
 * are reported as InvalidInput, and no curve property is checked here.
 */
#include "core/secret/secret_sharing_pubkey.hpp"

#include <algorithm>

#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/secret/messages.hpp"

namespace velmo::secret {

crypto::Ristretto255Point SecretSharingPubkey::parsed_pubkey() const {
    crypto::Bytes decoded;
    try {
        decoded = crypto::hex_decode(public_key);
    } catch (const crypto::HexDecodeError& failure) {
        throw error::VelmoError::invalid_input(messages::threshold_key_not_hex(failure.what()));
    }
    crypto::Ristretto255Point point{};
    // A 64-digit hex text decodes to 32 bytes and passes. A 62-digit text gives 31 bytes and is
    // refused here.
    if (decoded.size() != point.size()) {
        throw error::VelmoError::invalid_input(messages::threshold_key_wrong_length(decoded.size()));
    }
    std::copy(decoded.begin(), decoded.end(), point.begin());
    return point;
}

}  // namespace velmo::secret
