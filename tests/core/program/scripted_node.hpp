#pragma once
// A node played by the test, behind the client's transport seam: no HTTP, every reply scripted per method, every
// request recorded. Its defaults answer a deployment that goes well: the configuration hash prefix, the rent of
// the local node, an account the test sets, transactions taken (each signature is the transaction's first), and
// every status executed. A test replaces what it needs: a method's handler, the statuses of one sent transaction,
// the program account before and after its preparation.
//
// Requests may come from many threads at once (a batch's waits); handlers run outside the node's lock, so a
// handler may block until the test lets it go. A handler may use the test's values that were made before the node:
// the node, going, waits for the handlers still running and refuses every later request.
#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto/bytes.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace velmo::program::test {

using Json = nlohmann::ordered_json;

inline constexpr std::uint64_t SCRIPTED_PREFIX = 0x5052454649580001;

/// The local node's rent: (128 + n) x 3480 x 2 kelvin.
inline std::uint64_t scripted_rent(std::uint64_t data_length) { return (128 + data_length) * 3480 * 2; }

inline rpc::HttpReply result_reply(const Json& result) {
    return {200, Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump(), {}};
}

inline rpc::HttpReply rpc_error_reply(std::int64_t code, const std::string& message) {
    return {200, Json{{"jsonrpc", "2.0"}, {"id", 1}, {"error", {{"code", code}, {"message", message}}}}.dump(), {}};
}

/// An exchange that failed before any reply (the client's `Network` error).
inline rpc::HttpReply connection_refused() { return {std::nullopt, "", "Connection refused"}; }

/// A status in the node's form: `err` null or a transaction error's JSON form.
inline Json status_json(bool executed, const Json& err = nullptr, std::uint64_t slot = 7) {
    return {{"slot", slot}, {"err", err}, {"executed", executed}};
}

/// A getSignatureStatuses reply holding `statuses`.
inline rpc::HttpReply statuses_reply(const Json& statuses) {
    return result_reply({{"version", 0}, {"context", {{"slot", 7}, {"api_version", nullptr}}}, {"value", statuses}});
}

/// An account in the node's form.
inline Json account_json(std::uint64_t kelvin, const ledger::Pubkey& owner, bool executable, std::uint64_t space) {
    return {{"kelvin", kelvin},         {"owner", owner.to_string()}, {"data", Json::array()},
            {"executable", executable}, {"rentEpoch", 0},            {"space", space}};
}

/// A getAccountInfo reply: the account, or null.
inline rpc::HttpReply account_reply(const Json& account) {
    return result_reply({{"context", {{"slot", 7}, {"api_version", nullptr}}}, {"value", account}});
}

/// The node's state, shared with the transports of its clients: the waits of a batch that failed may still be
/// ending their requests after the deployment has returned.
class ScriptedNodeState {
public:
    using Handler = std::function<rpc::HttpReply(const Json& request)>;
    /// Answers poll number `poll` (0 first) of the status of one sent transaction.
    using StatusScript = std::function<rpc::HttpReply(std::size_t poll)>;

    ScriptedNodeState() {
        on("getRecentValidatorConfigHash", [](const Json&) {
            return result_reply({{"version", 0}, {"configHashPrefix", SCRIPTED_PREFIX}});
        });
        on("getMinimumBalanceForRentExemption",
           [](const Json& request) { return result_reply(scripted_rent(request.at("data_length"))); });
        on("getAccountInfo", [this](const Json&) { return account_reply(next_account()); });
        on("sendTransaction", [this](const Json& request) { return take(request); });
        on("getSignatureStatuses", [this](const Json& request) { return status_of(request.at("signatures").at(0)); });
    }

    void on(const std::string& method, Handler handler) {
        const std::lock_guard lock(m_mutex);
        m_handlers[method] = std::move(handler);
    }

    void set_account(Json before, Json after) {
        const std::lock_guard lock(m_mutex);
        m_account_before = std::move(before);
        m_account_after = std::move(after);
    }

    void on_send(std::function<void()> hook) {
        const std::lock_guard lock(m_mutex);
        m_on_send = std::move(hook);
    }

    void script_status(std::size_t index, StatusScript script) {
        const std::lock_guard lock(m_mutex);
        m_status_scripts[index] = std::move(script);
    }

    rpc::HttpReply take(const Json& request) {
        const std::string base64 = request.at("transaction");
        crypto::Bytes bytes(base64.size());
        std::size_t length = 0;
        if (sodium_base642bin(bytes.data(), bytes.size(), base64.data(), base64.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0) {
            return rpc_error_reply(-32602, "not base64");
        }
        bytes.resize(length);
        const ledger::Signature signature = first_signature(bytes);
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_mutex);
            m_signatures[signature.to_string()] = m_transactions.size();
            m_transactions.push_back(std::move(bytes));
            hook = m_on_send;
        }
        if (hook) hook();
        return result_reply(signature.to_string());
    }

    ledger::Signature signature_of(std::size_t index) const {
        const std::lock_guard lock(m_mutex);
        return first_signature(m_transactions.at(index));
    }

    std::vector<std::string> methods() const {
        const std::lock_guard lock(m_mutex);
        return m_methods;
    }

    std::vector<crypto::Bytes> transactions() const {
        const std::lock_guard lock(m_mutex);
        return m_transactions;
    }

    std::size_t status_polls(std::size_t index) const {
        const std::lock_guard lock(m_mutex);
        const auto found = m_polls.find(index);
        return found == m_polls.end() ? 0 : found->second;
    }

    /// Refuses every later request without running a handler, after the handlers still running have returned (a
    /// handler may use the test's values, which go with the test).
    void close() {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_idle.wait(lock, [this] { return m_in_flight == 0; });
    }

    rpc::HttpReply answer(const std::string& body) {
        const Json envelope = Json::parse(body);
        const std::string method = envelope.at("method");
        const Json& params = envelope.at("params");
        Handler handler;
        {
            const std::lock_guard lock(m_mutex);
            if (m_closed) return connection_refused();
            m_methods.push_back(method);
            const auto found = m_handlers.find(method);
            if (found == m_handlers.end()) return rpc_error_reply(-32601, "Method not found");
            handler = found->second;
            ++m_in_flight;
        }
        rpc::HttpReply reply = handler(params.is_array() && !params.empty() ? params.at(0) : Json());
        {
            const std::lock_guard lock(m_mutex);
            --m_in_flight;
        }
        m_idle.notify_all();
        return reply;
    }

private:
    /// One signature count byte (fewer than 128 signatures), then the first signature.
    static ledger::Signature first_signature(const crypto::Bytes& transaction) {
        return ledger::Signature(
            std::span<const crypto::Byte, ledger::SIGNATURE_BYTES>(transaction.data() + 1, ledger::SIGNATURE_BYTES));
    }

    Json next_account() {
        const std::lock_guard lock(m_mutex);
        return m_account_lookups++ == 0 ? m_account_before : m_account_after;
    }

    rpc::HttpReply status_of(const std::string& signature) {
        StatusScript script;
        std::size_t poll = 0;
        {
            const std::lock_guard lock(m_mutex);
            const auto sent = m_signatures.find(signature);
            if (sent == m_signatures.end()) return statuses_reply(Json::array());
            poll = m_polls[sent->second]++;
            const auto scripted = m_status_scripts.find(sent->second);
            if (scripted != m_status_scripts.end()) script = scripted->second;
        }
        return script ? script(poll) : statuses_reply(Json::array({status_json(true)}));
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_closed = false;
    std::size_t m_in_flight = 0;
    std::map<std::string, Handler> m_handlers;
    std::vector<std::string> m_methods;
    std::vector<crypto::Bytes> m_transactions;
    std::map<std::string, std::size_t> m_signatures;
    std::map<std::size_t, StatusScript> m_status_scripts;
    std::map<std::size_t, std::size_t> m_polls;
    std::function<void()> m_on_send;
    Json m_account_before;
    Json m_account_after;
    std::size_t m_account_lookups = 0;
};

/// The test's handle on one scripted node; going, it closes the node (ScriptedNodeState::close).
class ScriptedNode {
public:
    using Handler = ScriptedNodeState::Handler;
    using StatusScript = ScriptedNodeState::StatusScript;

    ScriptedNode() = default;
    ScriptedNode(const ScriptedNode&) = delete;
    ScriptedNode& operator=(const ScriptedNode&) = delete;
    ~ScriptedNode() { m_state->close(); }

    /// A client whose requests come to this node.
    std::shared_ptr<rpc::HttpRpcClient> client() const {
        return std::make_shared<rpc::HttpRpcClient>("scripted://node", std::make_unique<Transport>(m_state));
    }

    /// Replaces the handler of `method`; the handler gets the request object (the first element of "params").
    void on(const std::string& method, Handler handler) { m_state->on(method, std::move(handler)); }
    /// The program account that getAccountInfo gives: `before` for the first lookup, `after` for every later one
    /// (null for an account that does not exist).
    void set_account(Json before, Json after) { m_state->set_account(std::move(before), std::move(after)); }
    /// Runs `hook` after each transaction is taken (a test moves its clock on).
    void on_send(std::function<void()> hook) { m_state->on_send(std::move(hook)); }
    /// How the node answers the status polls of the `index`-th transaction sent (0 first).
    void script_status(std::size_t index, StatusScript script) { m_state->script_status(index, std::move(script)); }
    /// What the node does with a sendTransaction request by default: takes the transaction and answers its
    /// first signature. For handlers that take some transactions and refuse others.
    rpc::HttpReply take(const Json& request) { return m_state->take(request); }

    /// The signature of the `index`-th transaction taken.
    ledger::Signature signature_of(std::size_t index) const { return m_state->signature_of(index); }
    /// The methods of all requests so far, in arrival order.
    std::vector<std::string> methods() const { return m_state->methods(); }
    /// The bytes of every transaction taken, in order.
    std::vector<crypto::Bytes> transactions() const { return m_state->transactions(); }
    /// How often the status of the `index`-th transaction was asked for.
    std::size_t status_polls(std::size_t index) const { return m_state->status_polls(index); }

private:
    class Transport final : public rpc::Transport {
    public:
        explicit Transport(std::shared_ptr<ScriptedNodeState> state) : m_state(std::move(state)) {}
        rpc::HttpReply post_json(const std::string& body, rpc::Resend) override { return m_state->answer(body); }

    private:
        std::shared_ptr<ScriptedNodeState> m_state;
    };

    std::shared_ptr<ScriptedNodeState> m_state = std::make_shared<ScriptedNodeState>();
};

/// A handler that gives `replies` in turn, the last one for every later request.
inline ScriptedNode::Handler in_turn(std::vector<rpc::HttpReply> replies) {
    auto next = std::make_shared<std::size_t>(0);
    return [replies = std::move(replies), next](const Json&) {
        const std::size_t i = std::min((*next)++, replies.size() - 1);
        return replies[i];
    };
}

/// A status script that gives `replies` in turn, the last one for every later poll.
inline ScriptedNode::StatusScript polls_in_turn(std::vector<rpc::HttpReply> replies) {
    return [replies = std::move(replies)](std::size_t poll) { return replies[std::min(poll, replies.size() - 1)]; };
}

}  // namespace velmo::program::test
