#pragma once
// How the kit's result records write public keys and signatures for Python: as arrays of their 32 or 64 byte
// values, not as base58 text. The kit never reads these records back, so there is no reading rule.
#include <nlohmann/json.hpp>

#include "core/json/writer.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::json {

template <>
struct Codec<ledger::Pubkey> {
    static nlohmann::ordered_json write(const ledger::Pubkey& key) { return to_json_value(key.bytes()); }
};

template <>
struct Codec<ledger::Signature> {
    static nlohmann::ordered_json write(const ledger::Signature& signature) {
        return to_json_value(signature.bytes());
    }
};

}  // namespace velmo::json
