#pragma once
// What the tests of the client's operations and conversions share: the local-node fixture and the failure helpers
// of tests/support under the names these tests use, fresh keys, signed transfers, the base58 texts of known bytes,
// and the tables of what each operation sends, what it returns from a scripted answer, and how a conversion or a
// result fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto/bytes.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/hash.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "core/transaction/builder.hpp"
#include "support/failure.hpp"
#include "support/local_node_test.hpp"
#include "support/node_control.hpp"

namespace velmo::rpc::test {

using Json = nlohmann::ordered_json;
using velmo::test::client_failure;
using velmo::test::Failure;
using velmo::test::failure_of;
using velmo::test::LocalNodeTest;

/// A fresh key that the node has never seen.
inline ledger::Pubkey fresh_key() { return ledger::Keypair::generate().pubkey(); }

/// A keyring of one fresh key pair.
inline keyring::Keyring fresh_keyring() {
    return keyring::Keyring("test", ledger::Keypair::generate(), std::nullopt, std::nullopt);
}

/// A transfer of `kelvins` from the keyring's active key to `to`, built and signed by the kit's builder with the
/// node's configuration hash prefix, valid from now (the node's clock is the system's).
inline crypto::Bytes signed_transfer(HttpRpcClient& client, const keyring::Keyring& from, const ledger::Pubkey& to,
                                     std::uint64_t kelvins) {
    transaction::TransactionBuilder builder(from.pubkey(), runtime::system_clock().now_ms(),
                                            client.get_config_hash_prefix());
    builder.add_transfer_instruction(from.pubkey(), to, kelvins);
    return builder.sign(from);
}

/// The first signature of signed transaction bytes (one signature: a count byte of 1, then the signature).
inline ledger::Signature first_signature(const crypto::Bytes& transaction) {
    ledger::Signature::Array bytes{};
    std::copy_n(transaction.begin() + 1, bytes.size(), bytes.begin());
    return ledger::Signature(bytes);
}

/// Base58 texts of known bytes, and texts longer than any key's or signature's.
inline const std::string SYSTEM_PROGRAM(32, '1');  // 32 zero bytes
inline const std::string ZERO_SIGNATURE(64, '1');  // 64 zero bytes
inline const std::string KEY_TOO_LONG(45, '2');
inline const std::string SIGNATURE_TOO_LONG(89, '2');

/// Each row's conversion must throw `Rpc` with code 0, no status and this text.
struct FailureCase {
    const char* name;
    std::function<void()> convert;
    std::string message;
};

inline void expect_failures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(c.convert), client_failure(c.message));
    }
}

/// An operation whose result, once the node is told to answer `method` with `result`, fails to parse with
/// `message`.
struct ResultShapeCase {
    const char* name;
    const char* method;
    const char* result;
    std::function<void()> run;
    std::string message;
};

inline void expect_parse_failures(const velmo::test::NodeControl& node, std::span<const ResultShapeCase> cases) {
    for (const ResultShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        node.answer(c.method, c.result);
        EXPECT_EQ(failure_of(c.run), client_failure("Failed to parse result: " + c.message));
    }
}

/// What an operation sends: its wire method and its exact params, as the local node logged them.
struct ParamsCase {
    const char* name;
    std::function<void(HttpRpcClient&)> run;
    const char* method;
    std::string params;
};

// Fixed texts: keys and signatures whose base58 forms are easy to read in the expected params.
inline const ledger::Pubkey KEY = ledger::Pubkey::from_str("4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi");
inline const std::string K = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";
inline const ledger::Pubkey SYSTEM;  // "11111111111111111111111111111111"
inline const std::string& S = SYSTEM_PROGRAM;
inline const ledger::Signature SIGNATURE;  // 64 zero bytes
inline const std::string& Z = ZERO_SIGNATURE;
inline const ledger::Hash HASH;  // 32 zero bytes, like SYSTEM's text

/// The JSON-RPC error code of a method that the node does not know.
inline constexpr std::int64_t METHOD_NOT_FOUND = -32601;

/// The one request that the node has received since its last reset, which must be of `method`; null, and a failure
/// of the test, when it has received none or more.
inline Json only_request(const velmo::test::NodeControl& node, std::string_view method) {
    const Json requests = node.requests();
    if (requests.size() != 1) {
        ADD_FAILURE() << requests.size() << " requests instead of one of " << method;
        return nullptr;
    }
    EXPECT_EQ(requests[0]["method"], method);
    return requests[0];
}

/// The tables of what each operation sends, one per family of methods, against the node's own handlers (the
/// answers are the other tests' business, so a refusal by the node is ignored here, but for a method it does not
/// serve: a scripted answer elsewhere would hide that).
class ClientParamsTest : public LocalNodeTest {
protected:
    void expect_sent(std::span<const ParamsCase> cases) {
        for (const ParamsCase& c : cases) {
            SCOPED_TRACE(c.name);
            node().reset();
            try {
                c.run(client());
            } catch (const error::VelmoError& error) {
                // The node may refuse (no such subscription, a fake signature); what was sent is the point here.
                EXPECT_FALSE(error.rpc_details() && error.rpc_details()->code == METHOD_NOT_FOUND)
                    << "the local node does not serve " << c.method
                    << ": its row in PARAMS and its handler (tools/localnode/methods.py)";
            }
            const Json request = only_request(node(), c.method);
            if (request.is_null()) continue;
            EXPECT_EQ(Json::parse(request["body"].get<std::string>())["params"].dump(), c.params);
        }
    }
};

/// What an operation returns when the node answers its method with a scripted result (JSON text): `check` calls
/// the operation and compares its value with what the result holds.
struct AnswerCase {
    const char* name;
    const char* method;
    std::string result;
    std::function<void(HttpRpcClient&)> check;
};

/// The tables of the values that each operation takes out of its reply, one per family of methods, against results
/// that the node's own handlers would not give.
class ClientValuesTest : public LocalNodeTest {
protected:
    void expect_values(std::span<const AnswerCase> cases) {
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(c.name);
            node().reset();
            node().answer(c.method, c.result);
            if (const auto error = velmo::test::velmo_error_of([&] { c.check(client()); })) {
                ADD_FAILURE() << "the operation failed: " << error->text();
            }
            // One request, the scripted one: the value cannot have come from the node's own handler.
            (void)only_request(node(), c.method);
        }
    }
};

/// The local node and a transfer to send through it.
class TransferNodeTest : public LocalNodeTest {
protected:
    // A funded payer's transfer, built by the kit's builder and taken by the node.
    struct Sent {
        keyring::Keyring payer = fresh_keyring();
        ledger::Pubkey recipient = fresh_key();
        std::int64_t valid_from = runtime::system_clock().now_ms();
        std::uint64_t kelvins = 4321;
        crypto::Bytes message;
        ledger::Signature signature;
    };

    Sent send_transfer() {
        Sent sent;
        (void)client().request_airdrop(sent.payer.pubkey(), 1'000'000);
        const ledger::ConfigHashPrefix prefix = client().get_config_hash_prefix();
        transaction::TransactionBuilder builder(sent.payer.pubkey(), sent.valid_from, prefix);
        builder.add_transfer_instruction(sent.payer.pubkey(), sent.recipient, sent.kelvins);
        sent.message = builder.build();
        sent.signature = client().send_transaction(builder.sign(sent.payer));
        return sent;
    }
};

}  // namespace velmo::rpc::test
