#pragma once
// The kit records and their written forms that the tables of several families build from: keys and signatures of
// one repeated byte, an account, and a transaction with two signatures, with the compact JSON each is written as.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/rpc/http_rpc_client.hpp"

namespace velmo::rpc::testing {

// "[v,v,...,v]": the written form of a key or signature whose bytes are all v.
inline std::string same_bytes(unsigned value, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += std::to_string(value);
    }
    return out + "]";
}

inline ledger::Pubkey key_of(std::uint8_t value) {
    ledger::Pubkey::Array bytes;
    bytes.fill(value);
    return ledger::Pubkey(bytes);
}

inline ledger::Signature signature_of(std::uint8_t value) {
    ledger::Signature::Array bytes;
    bytes.fill(value);
    return ledger::Signature(bytes);
}

// Joins the parts; the expected texts of the tables are built from pieces of known JSON.
inline std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const auto part : parts) out += part;
    return out;
}

inline const std::string SYSTEM_KEY = same_bytes(0, ledger::PUBKEY_BYTES);
inline const std::string KEY_7 = same_bytes(7, ledger::PUBKEY_BYTES);

inline types::AccountInfo account(std::uint64_t kelvin) {
    return {kelvin, ledger::Pubkey(), {"AQID", "base64"}, true, 18, 3};
}

inline std::string account_json(const std::string& kelvin) {
    return cat({R"({"kelvin":)", kelvin, R"(,"owner":)", SYSTEM_KEY,
                R"(,"data":["AQID","base64"],"executable":true,"rentEpoch":18,"space":3})"});
}

inline types::TransactionData two_signature_transaction() {
    return {{signature_of(1), signature_of(2)},
            {{1, 0, 1}, {key_of(7), ledger::Pubkey()}, {{1, {0, 3}, "3Bxs"}}},
            -1700000000000};
}

inline std::string transaction_json() {
    return cat({R"({"signatures":[)", same_bytes(1, ledger::SIGNATURE_BYTES), ",",
                same_bytes(2, ledger::SIGNATURE_BYTES),
                R"(],"message":{"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":0,)"
                R"("numReadonlyUnsignedAccounts":1},"accountKeys":[)",
                KEY_7, ",", SYSTEM_KEY,
                R"(],"instructions":[{"programIdIndex":1,"accounts":[0,3],"data":"3Bxs"}]},"validFrom":-1700000000000})"});
}

inline const std::string EMPTY_META = R"({"fee":5000,"err":null,"logMessages":null,"innerInstructions":null,)"
                                      R"("computeUnitsConsumed":null})";

}  // namespace velmo::rpc::testing
