#pragma once
// Python:
//     class SecretSharingPubkey        # the network's threshold key; made only by the RPC client
//     encrypt_secret(secret, creator_pubkey, sk_pub) -> bytes
#include <utility>

#include "core/secret/secret_sharing_pubkey.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

struct SecretSharingPubkeyObject {
    static constexpr const char* PYTHON_NAME = "SecretSharingPubkey";
    static PyTypeObject* python_type();
    secret::SecretSharingPubkey record;
};

/// Registration step: encrypt_secret.
void register_secret_functions(PyObject* module);

}  // namespace velmo::extension

namespace velmo::pyapi {

/// The threshold key the node reports becomes a new SecretSharingPubkey.
template <>
struct ToPython<secret::SecretSharingPubkey> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(secret::SecretSharingPubkey record) {
        return new_instance(extension::SecretSharingPubkeyObject{std::move(record)});
    }
};

}  // namespace velmo::pyapi
