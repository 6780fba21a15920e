#pragma once
// What the tests of the client's operations share: the local-node fixture and the failure helpers of
// tests/support under the names these tests use, a transport that plays scripted replies, fresh keys, and signed
// transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "core/transaction/builder.hpp"
#include "support/failure.hpp"
#include "support/local_node_test.hpp"

namespace velmo::rpc::test {

using Json = nlohmann::ordered_json;
using velmo::test::client_failure;
using velmo::test::Failure;
using velmo::test::failure_of;
using velmo::test::LocalNodeTest;

/// A transport that plays one scripted result (or whole reply body) per request, in order, and keeps the request
/// bodies. Running out of replies fails the test and answers HTTP 500.
class ScriptedTransport final : public Transport {
public:
    struct Script {
        std::deque<std::string> replies;  // reply bodies, each with status 200
        std::vector<std::string> bodies;  // request bodies received
    };

    explicit ScriptedTransport(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    HttpReply post_json(const std::string& body) override {
        m_script->bodies.push_back(body);
        if (m_script->replies.empty()) {
            ADD_FAILURE() << "no scripted reply for " << body;
            return {500, "no scripted reply", {}};
        }
        std::string reply = std::move(m_script->replies.front());
        m_script->replies.pop_front();
        return {200, std::move(reply), {}};
    }

    /// A reply body whose "result" is `result` (JSON text).
    static std::string result(std::string_view result) {
        return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(result) + "}";
    }

private:
    std::shared_ptr<Script> m_script;
};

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

}  // namespace velmo::rpc::test
