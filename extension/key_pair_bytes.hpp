#pragma once
// Key pairs cross the Python boundary as 64 bytes: the secret key, then the public key. Only the secret half is
// read; the public key is always derived from it, so a wrong second half can never sign as another key.
#include <string>

#include "core/crypto/secure_buffer.hpp"
#include "core/error/error_codes.hpp"
#include "core/ledger/keypair.hpp"
#include "core/text/fill.hpp"
#include "extension/messages.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

/// The key pair of the first 32 of 64 bytes. Any other length raises `wrong_length` (its "{}" filled with the
/// length) with code 1002.
inline ledger::Keypair keypair_from_secret_half(const crypto::SecretBytes& keypair, const char* wrong_length) {
    if (keypair.size() != ledger::KEYPAIR_BYTES) {
        throw new_err_with_code(text::fill(wrong_length, {std::to_string(keypair.size())}),
                                error::codes::INVALID_BASE58);
    }
    return ledger::Keypair::from_seed(keypair.view().first<ledger::KEYPAIR_SECRET_KEY_BYTES>());
}

}  // namespace velmo::extension
