/*
 * Turns BIP-32 path text into a list of levels, checks that a path follows the kit's four-level
 * scheme, and derives an Ed25519 secret key from a seed by SLIP-10. parse_derivation_path throws
 * on any text it cannot read. The text that kit_derivation_path builds always parses to a path
 * that validate_path accepts.
 */
#include "core/keyring/derivation.hpp"

#include <array>
#include <charconv>
#include <string>

#include "core/crypto/secure_buffer.hpp"
#include "core/crypto/sha2.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

namespace {

// The HMAC key for the master node. Every HMAC-SHA512 output splits into a 32-byte key (first
// half) and a 32-byte chain code (second half).
constexpr std::string_view SLIP10_ED25519_KEY = "ed25519 seed";
constexpr std::size_t SLIP10_KEY_BYTES = 32;
constexpr std::size_t SLIP10_CHAIN_CODE_BYTES = 32;
// A hardened step hashes a zero byte, the 32-byte parent key and the 4-byte index.
constexpr std::size_t SLIP10_CHILD_INPUT_BYTES = 1 + SLIP10_KEY_BYTES + 4;

error::VelmoError cannot_parse_path() {
    return error::VelmoError::keyring(std::string(messages::CANNOT_PARSE_PATH));
}

// For example, "756'" gives {756, hardened}. "2147483648" is refused because it reaches
// HARDENED_OFFSET. Twenty or more digits overflow the 64-bit value, and from_chars then reports an
// error.
ChildNumber parse_level(std::string_view text) {
    ChildNumber child;
    if (!text.empty() && text.back() == '\'') {
        child.hardened = true;
        text.remove_suffix(1);
    }
    // Digits only: no sign, no blanks, no empty level.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) throw cannot_parse_path();
    std::uint64_t value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value >= HARDENED_OFFSET) {
        throw cannot_parse_path();
    }
    child.number = static_cast<std::uint32_t>(value);
    return child;
}

}  // namespace

std::string kit_derivation_path(KeypairIndex index) {
    return "m/44'/756'/" + std::to_string(index) + "'/0'";
}

DerivationPath parse_derivation_path(std::string_view text) {
    // An empty text fails here too, since its first character is empty. A plain "m" passes and
    // gives an empty path.
    if (text.substr(0, 1) != "m") throw cannot_parse_path();
    text.remove_prefix(1);
    DerivationPath path;
    while (!text.empty()) {
        if (text.front() != '/') throw cannot_parse_path();
        text.remove_prefix(1);
        // Trace of "m/44'/0": the level "44'" leaves "/0", then "0" leaves nothing. A trailing or
        // doubled "/" hands parse_level an empty level, which throws.
        const std::size_t end = text.find('/');
        path.push_back(parse_level(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    return path;
}

// Levels 2 and 3 must be hardened, but any number below 2^31 is accepted there.
bool validate_path(const DerivationPath& path) {
    return path.size() == KIT_PATH_LEVELS && path[0] == ChildNumber{BIP44_PURPOSE, true} &&
           path[1] == ChildNumber{VELMO_COIN_TYPE, true} && path[2].hardened && path[3].hardened;
}

SecretKey slip10_ed25519_derive(crypto::ByteView seed, const DerivationPath& path) {
    crypto::HmacSha512Mac node = crypto::hmac_sha512(seed, crypto::as_bytes(SLIP10_ED25519_KEY));
    crypto::SecretArray<SLIP10_CHILD_INPUT_BYTES> input;
    for (const ChildNumber& child : path) {
        // Each step is hardened whatever the level's flag says: a plain level 0 becomes index
        // 0x80000000.
        const std::uint32_t index = child.number | HARDENED_OFFSET;
        input[0] = 0;
        for (std::size_t i = 0; i < SLIP10_KEY_BYTES; ++i) input[1 + i] = node[i];
        for (std::size_t i = 0; i < 4; ++i) {
            // The index goes in big-endian: i = 0 takes the top byte (shift 24) and i = 3 the
            // lowest.
            input[1 + SLIP10_KEY_BYTES + i] = static_cast<crypto::Byte>(index >> (24 - 8 * i));
        }
        // This view points into node. The HMAC is fully computed before the assignment overwrites
        // node.
        const crypto::ByteView chain_code = node.view().subspan(SLIP10_KEY_BYTES, SLIP10_CHAIN_CODE_BYTES);
        node = crypto::hmac_sha512(input.view(), chain_code);
    }
    // An empty path returns the master key itself.
    return SecretKey(node.view().first(SLIP10_KEY_BYTES));
}

}  // namespace velmo::keyring
