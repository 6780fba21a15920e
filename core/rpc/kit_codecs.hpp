#pragma once
// How the kit's result records write public keys and signatures for Python: as arrays of their 32 or 64 byte
// values, not as base58 text. The kit never reads these records back, so there is no reading rule.
#include "core/json/writer.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::json {

template <>
struct Codec<ledger::Pubkey> {
    template <class Sink>
    static void write(const ledger::Pubkey& key, Sink& sink) {
        write_value(key.bytes(), sink);
    }
};

template <>
struct Codec<ledger::Signature> {
    template <class Sink>
    static void write(const ledger::Signature& signature, Sink& sink) {
        write_value(signature.bytes(), sink);
    }
};

}  // namespace velmo::json
