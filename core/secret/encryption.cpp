/*
 * Encrypts a secret to a threshold public key. A fresh ephemeral scalar r gives the public point R
 * carried in the payload, and r × PK serves as the Diffie-Hellman secret. HKDF-SHA256 turns that
 * secret into a one-time ChaCha20-Poly1305 key. The HKDF info joins the epoch, R and the
 * access-control data, so a different value of any of them yields a different key. The payload
 * carries R, the nonce, the ciphertext and the access-control data, which are what the decrypting
 * side needs to rebuild the same info.
 */
#include "core/secret/encryption.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/crypto/chacha20poly1305.hpp"
#include "core/crypto/hkdf.hpp"
#include "core/crypto/little_endian.hpp"
#include "core/crypto/random.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/error/velmo_error.hpp"
#include "core/panic.hpp"
#include "core/secret/encrypted_payload.hpp"
#include "core/secret/labels.hpp"
#include "core/secret/messages.hpp"

namespace velmo::secret {
namespace {

// The access-control data has a fixed size: the tag, then the creator's key, with no length
// between them.
constexpr std::size_t ACL_BYTES = DKG_ACL_TAG_BYTES + ledger::PUBKEY_BYTES;
constexpr std::size_t HKDF_INFO_BYTES = DKG_EPOCH_BYTES + crypto::RISTRETTO255_POINT_BYTES + ACL_BYTES;

using Acl = std::array<crypto::Byte, ACL_BYTES>;

// The tag and key sizes are fixed by the constants, so the two copies fill the array exactly with
// nothing left over.
Acl access_control_data(const ledger::Pubkey& creator_pubkey) {
    Acl acl{};
    const auto tag = crypto::as_bytes(DKG_ACL_TAG);
    const auto after_tag = std::copy(tag.begin(), tag.end(), acl.begin());
    std::copy(creator_pubkey.bytes().begin(), creator_pubkey.bytes().end(), after_tag);
    return acl;
}

// info = epoch (little-endian) || R || access-control data: the key is bound to all three.
std::array<crypto::Byte, HKDF_INFO_BYTES> key_derivation_info(std::uint64_t epoch,
                                                              const crypto::Ristretto255Point& ephemeral_pubkey,
                                                              const Acl& acl) {
    std::array<crypto::Byte, HKDF_INFO_BYTES> info{};
    auto out = info.begin();
    // store_little_endian returns the position after the epoch's 8 bytes, so each copy starts
    // where the previous one ended. Epoch 1 is written as 01 00 00 00 00 00 00 00.
    out = crypto::store_little_endian(epoch, DKG_EPOCH_BYTES, out);
    out = std::copy(ephemeral_pubkey.begin(), ephemeral_pubkey.end(), out);
    std::copy(acl.begin(), acl.end(), out);
    return info;
}

struct Ephemeral {
    crypto::Ristretto255Scalar scalar;
    crypto::Ristretto255Point pubkey;
};

// A zero scalar (probability 2^-252 or less) has no public point; drawing again keeps r uniform on the rest.
Ephemeral ephemeral_keypair() {
    for (;;) {
        Ephemeral ephemeral{crypto::ristretto255_scalar_random(), {}};
        if (const auto pubkey = crypto::ristretto255_scalarmult_base(ephemeral.scalar)) {
            ephemeral.pubkey = *pubkey;
            return ephemeral;
        }
    }
}

}  // namespace

crypto::Bytes encrypt_secret(crypto::ByteView secret, const ledger::Pubkey& creator_pubkey,
                             const SecretSharingPubkey& sk_pub) {
    // The key is parsed first, so bad hex or a wrong length fails before the secret itself is
    // checked.
    const crypto::Ristretto255Point threshold_key = sk_pub.parsed_pubkey();
    return encrypt_secret_bytes_with_epoch(secret, creator_pubkey, sk_pub.epoch, threshold_key);
}

crypto::Bytes encrypt_secret_bytes_with_epoch(crypto::ByteView secret, const ledger::Pubkey& creator_pubkey,
                                              std::uint64_t epoch, const crypto::Ristretto255Point& threshold_key) {
    if (secret.empty()) throw error::VelmoError::invalid_input(std::string(messages::SECRET_EMPTY));
    if (secret.size() > SECRET_BYTES_MAX) {
        throw error::VelmoError::invalid_input(messages::secret_too_long(SECRET_BYTES_MAX, secret.size()));
    }
    // The identity is a valid encoding, but r × identity is the identity for every r: the "shared" secret
    // would be public and anyone could derive the key.
    if (!crypto::ristretto255_is_valid_point(threshold_key) || crypto::ristretto255_is_identity(threshold_key)) {
        throw error::VelmoError::invalid_input(std::string(messages::INVALID_THRESHOLD_KEY));
    }

    // All input checks are done before the ephemeral key pair is drawn.
    const Acl acl = access_control_data(creator_pubkey);
    const Ephemeral ephemeral = ephemeral_keypair();
    const auto shared_secret = crypto::ristretto255_scalarmult(threshold_key, ephemeral.scalar);
    if (!shared_secret) throw Panic(std::string(messages::SHARED_SECRET_IS_IDENTITY));

    const auto info = key_derivation_info(epoch, ephemeral.pubkey, acl);
    // The output length is the cipher's key size. The salt is the fixed protocol label, and the
    // input key material is the encoded shared point.
    const auto derived = crypto::hkdf_sha256(crypto::CHACHA20POLY1305_IETF_KEY_BYTES, info,
                                             crypto::as_bytes(DKG_HKDF_SALT), shared_secret->view());
    if (!derived) throw error::VelmoError::encryption(std::string(messages::KEY_DERIVATION_FAILED));
    const crypto::ChaCha20Poly1305Key key(derived->view());

    DkgEncryptedPayload payload;
    payload.epoch = epoch;
    payload.ephemeral_pubkey = ephemeral.pubkey;
    // The nonce is drawn at random and stored in the payload so the decrypting side can use it.
    crypto::random_bytes(payload.nonce);
    // acl goes in as associated data, so it is authenticated but not encrypted. It is also stored
    // in clear in the payload, because the decrypting side needs it both for the cipher and for
    // the HKDF info.
    auto ciphertext = crypto::chacha20poly1305_ietf_encrypt(secret, acl, payload.nonce, key);
    if (!ciphertext) throw error::VelmoError::encryption(std::string(messages::ENCRYPTION_FAILED));
    payload.ciphertext = std::move(*ciphertext);
    payload.acl.assign(acl.begin(), acl.end());
    return write_dkg_payload(payload);
}

}  // namespace velmo::secret
