#include "core/keyring/provider.hpp"

#include <limits>
#include <string>

#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

bool is_valid_keyring_name(std::string_view name) noexcept {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void check_keyring_name(std::string_view name) {
    if (!is_valid_keyring_name(name)) {
        throw error::VelmoError::keyring(messages::fill(messages::INVALID_KEYRING_NAME, {name}));
    }
}

KeypairIndex index_after(KeypairIndex highest) {
    if (highest == std::numeric_limits<KeypairIndex>::max()) {
        throw error::VelmoError::keyring(messages::fill(messages::NO_INDEX_AFTER_HIGHEST, {std::to_string(highest)}));
    }
    return highest + 1;
}

void check_secret_key_length(crypto::ByteView secret_key) {
    if (secret_key.size() != ledger::KEYPAIR_SECRET_KEY_BYTES) {
        throw error::VelmoError::keyring(
            messages::fill(messages::INVALID_SECRET_KEY_LENGTH, {std::to_string(secret_key.size())}));
    }
}

}  // namespace velmo::keyring
