#pragma once
// The kit's client of one node: JSON-RPC 2.0 requests POSTed to the endpoint URL, one after another or from
// many threads at once. Every typed operation builds its params, makes one `call` and turns the "result" it
// returns into the kit's record; nothing else in the kit talks to the node.
//
//   HttpRpcClient client("http://127.0.0.1:4104");
//   const std::uint64_t kelvin = client.get_balance(pubkey);
//   const std::string health = client.call<std::string>("getHealth", params);
//   const nlohmann::ordered_json raw = client.call("getBlock", params);     // the raw "result" value
//
// The client is shared (std::shared_ptr) between its owner and the operations that run on it; all of its
// state but the request-id counter is fixed at construction, and every operation is safe from any number of
// threads.
//
// Every operation returns the kit's value or throws error::VelmoError, and only two of its variants: `Network`
// when the exchange with the node fails, and `Rpc` for everything else. The call's own `Rpc` errors (an HTTP
// status outside 200-299, a JSON-RPC error object, "Missing 'result' field in response", "Failed to parse
// result: …") reach the caller unchanged; an operation that finds a fault in a decoded result (a key or
// signature text that does not parse, a missing account, a confirmation out of attempts) throws `Rpc` with code
// 0 and no status, its text in messages.hpp. Lists keep the node's order and come back whole or not at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto/bytes.hpp"
#include "core/json/record.hpp"
#include "core/ledger/hash.hpp"
#include "core/ledger/message.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/accounts.hpp"
#include "core/rpc/blocks.hpp"
#include "core/rpc/client_options.hpp"
#include "core/rpc/http_transport.hpp"
#include "core/rpc/json_rpc.hpp"
#include "core/rpc/network.hpp"
#include "core/rpc/request_params.hpp"
#include "core/rpc/result_types.hpp"
#include "core/rpc/sending.hpp"
#include "core/rpc/subscriptions.hpp"
#include "core/rpc/transactions.hpp"
#include "core/runtime/clock.hpp"
#include "core/secret/secret_sharing_pubkey.hpp"

namespace velmo::rpc {

class HttpRpcClient {
public:
    /// Keeps `url` exactly as given and never fails for any text: an unusable URL (not http or https, no host,
    /// no URL at all) fails each call with `Network` before any connection. Server certificates are checked
    /// except for local hosts (see is_localhost). The confirmation loop waits on `clock`, which must outlive the
    /// client. Throws Panic "Failed to build HTTP client: …" when libcurl cannot be set up.
    explicit HttpRpcClient(std::string url, runtime::Clock& clock = runtime::system_clock());
    /// A client whose requests go to `transport` instead of HTTP (tests script the node's replies); `url` is
    /// only kept.
    HttpRpcClient(std::string url, std::unique_ptr<Transport> transport,
                  runtime::Clock& clock = runtime::system_clock());
    HttpRpcClient(const HttpRpcClient&) = delete;
    HttpRpcClient& operator=(const HttpRpcClient&) = delete;

    /// The endpoint URL as given to the constructor.
    const std::string& url() const noexcept { return m_url; }

    /// Sends one request: takes the next id, POSTs {"jsonrpc":"2.0","id":…,"method":`method`,"params":`params`}
    /// and decodes the reply's "result" into R (by default the raw value; see decode_result). Throws VelmoError:
    /// `Network` when the exchange fails, `Rpc` for an HTTP status outside 200-299, an "error" member, a reply
    /// without "result", or a result that does not decode ("Failed to parse result: …"). Nothing is retried;
    /// the call waits as long as the node takes. The id stays spent whatever the outcome. A request may go again on a
    /// fresh connection, when a reused one failed before any byte of the reply (see HttpTransport::post_json), only
    /// where RESEND_RULES in http_rpc_client.cpp says that its method only reads; any other goes out once at most.
    template <class R = nlohmann::ordered_json>
    R call(std::string_view method, const nlohmann::ordered_json& params) {
        ReplyResult reply = exchange(method, write_request_body(m_next_id.take(), method, params));
        return decode_result<R>(reply);
    }

    // The operations, in the order of the kit's interface (a new one goes at the end). Each throws the call's
    // errors (above) and those named with it.

    /// "getBalance": the account's balance in kelvin (0 for an address without account).
    std::uint64_t get_balance(const ledger::Pubkey& pubkey);
    /// "sendTransaction": sends signed transaction bytes as base64 and returns the signature the node reports.
    /// Without options: no retries by the node, preflight skipped, the answer not waiting for execution. Throws
    /// `Rpc` "Invalid signature format: {}" when the node's answer is no signature.
    ledger::Signature send_transaction(crypto::ByteView transaction,
                                       const std::optional<SendOptions>& options = std::nullopt);
    /// "getAccountInfo": the account at `pubkey`, or nothing when the node has none there. Throws `Rpc`
    /// messages::INVALID_OWNER_PUBKEY for an owner that is no key.
    std::optional<types::AccountInfo> find_account_info(const ledger::Pubkey& pubkey);
    /// find_account_info of an account that must exist: throws `Rpc` messages::ACCOUNT_DOES_NOT_EXIST with the
    /// key's base58 text when the node has none there.
    types::AccountInfo get_account_info(const ledger::Pubkey& pubkey);
    /// "getBlockHeight" without a minimum slot.
    std::uint64_t get_block_height();
    /// "getBlockHeight": the height, once the node has reached `min_context_slot` when given.
    std::uint64_t get_block_height_with_config(std::optional<std::uint64_t> min_context_slot);
    /// "getTransaction": an executed transaction with its status metadata. Throws `Rpc` "Invalid transaction
    /// signature: {}" or "Invalid account key: {}" for a text of the reply that does not parse (signatures
    /// first). A transaction the node does not have fails in the call ("Failed to parse result: …" for null).
    types::TransactionResponse get_transaction(const ledger::Signature& signature);
    /// "getTransactionCount".
    std::uint64_t get_transaction_count();
    /// "getMinimumBalanceForRentExemption": the least balance in kelvin of an account of `data_length` bytes.
    std::uint64_t get_minimum_balance_for_rent_exemption(std::uint64_t data_length);
    /// "getSignatureStatuses": one present status per status the node returned (every one with the slot of the
    /// reply's context), in the node's order; the node may leave out signatures it does not know.
    types::SignatureStatuses get_signature_statuses(const std::vector<ledger::Signature>& signatures);
    /// "getSubscription".
    types::Subscription get_subscription(const ledger::Pubkey& subscriber, std::string_view nonce);
    /// "getTriggeredTransactions": params [account] or [account, limit as decimal text].
    std::vector<types::TriggeredTransaction> get_triggered_transactions(const ledger::Pubkey& subscription_account,
                                                                        std::optional<std::uint32_t> limit);
    /// "requestAirdrop": the faucet's transfer to `pubkey`. Throws `Rpc` "Invalid signature format: {}" as
    /// send_transaction does.
    ledger::Signature request_airdrop(const ledger::Pubkey& pubkey, std::uint64_t kelvins);
    /// "getSignaturesForAddress".
    std::vector<types::SignatureInfo> get_signatures_for_address(
        const ledger::Pubkey& address, const std::optional<SignatureListConfig>& config = std::nullopt);
    /// "getEpochInfo".
    types::EpochInfo get_epoch_info();
    /// "getFeeForMessage": `message` is the message's base58 text, sent unchecked.
    types::FeeResponse get_fee_for_message(std::string_view message);
    /// "getMultipleAccounts": one entry per entry of the node's list, empty where it has null. Throws `Rpc`
    /// "Invalid owner public key: {}" for the first account whose owner is no key.
    types::MultipleAccounts get_multiple_accounts(const std::vector<ledger::Pubkey>& pubkeys);
    /// "getWorkflowLineage".
    types::GetWorkflowLineageResponse get_workflow_lineage(const types::GetWorkflowLineageRequest& request);
    /// "getTransactions": recent transactions, newest first as the node lists them.
    std::vector<types::TransactionInfo> get_transactions(
        const std::optional<TransactionListConfig>& config = std::nullopt);
    /// "isBlockhashValid".
    types::IsBlockhashValidResponse is_blockhash_valid(const ledger::Hash& blockhash);
    /// "getHealth": the node's health text.
    std::string get_health();
    /// "getValidatorHealth".
    types::ValidatorHealth get_validator_health();
    /// "getConnectedFullNodes".
    std::vector<types::ConnectedNode> get_connected_full_nodes();
    /// "getSecretSharingPubkey" with params [null]: the network's threshold key, its text taken unchecked from
    /// the result's "pubkey", its epoch from "epoch" (an unsigned integer, or a text of decimal digits with an
    /// optional leading "+" that fits 64 bits). Throws the call's VelmoError, or `Rpc` (code 0, no status),
    /// checked in this order: "Missing pubkey field in getSecretSharingPubkey response" (not a string),
    /// "Invalid epoch field in getSecretSharingPubkey response" (a negative or fractional number, a text of
    /// another form), "Missing epoch field in getSecretSharingPubkey response: network may not have completed
    /// the DKG ceremony" (absent, null, a boolean, an array or an object).
    secret::SecretSharingPubkey get_secret_sharing_pubkey();
    /// "submitEpochChange": converts every validator with convert_validator_info_request (network.hpp), in
    /// order, then sends the request with version 0; the answer says whether the node took the change. Throws
    /// the first conversion's VelmoError before anything is sent, else the call's.
    [[nodiscard]] types::SubmitEpochChangeResponse send_admin_transaction(const types::SubmitEpochChangeRequest& request);
    /// "getAccountsByOwner": one page of the owner's program accounts (no filter) or token accounts, with where
    /// the next page starts when the node says there is one. Throws `Rpc` "Invalid account pubkey: {}" or
    /// "Invalid owner public key: {}" for the first entry whose address or owner is no key.
    types::AccountsByOwnerPage get_accounts_by_owner(const ledger::Pubkey& owner,
                                                     const std::optional<OwnerAccountFilter>& filter = std::nullopt,
                                                     const std::optional<PaginationConfig>& config = std::nullopt);
    /// "getRecentValidatorConfigHash": the prefix that every message must carry.
    ledger::ConfigHashPrefix get_config_hash_prefix();
    /// Looks the transaction up ("getTransaction") until it has run: at most `max_attempts` lookups (10 by default),
    /// pausing `interval_ms` (200) on the client's clock before each but the first. A lookup that fails in any way,
    /// answers null, or finds the transaction at block height 0 without error counts as not yet run. Returns executed
    /// true, or executed false with the transaction's error text as soon as one is seen; `signature` is kept as given.
    /// Throws `Rpc` "Invalid signature: {}" before any request when `signature` is no signature, and "Transaction
    /// confirmation timed out after {} attempts: {}" when the attempts run out, with the last lookup's error as its
    /// cause when that lookup failed (a lookup that the node answered, with null or a transaction not yet run, is no
    /// failure).
    types::ConfirmedTransaction confirm_transaction(
        std::string_view signature, const std::optional<ConfirmationSettings>& settings = std::nullopt);
    /// send_transaction, then confirm_transaction of the returned signature; with settings, their retries,
    /// preflight and limits (the node never waits for execution).
    types::ConfirmedTransaction send_and_confirm_transaction(
        crypto::ByteView transaction, const std::optional<SendAndConfirmSettings>& settings = std::nullopt);
    /// request_airdrop, then confirm_transaction of its signature with the default limits.
    types::ConfirmedTransaction request_airdrop_and_confirm(const ledger::Pubkey& pubkey, std::uint64_t kelvins);
    /// "getAllAccounts": `config` is sent as given. The entries' addresses stay the node's texts, unchecked.
    /// Throws `Rpc` "Invalid owner public key: {}" for the first account whose owner is no key.
    std::vector<types::AllAccountsEntry> get_all_accounts(
        const std::optional<wire::get_all_accounts::GetAllAccountsConfig>& config = std::nullopt);
    /// "getBlock" for the block at `block_height`, asking for the transactions ("full"), their signatures
    /// ("signatures") or neither ("none"): exactly "signatures" and "none" select themselves, any other text and
    /// none select "full". Reads the raw result by read_block_info (blocks.hpp) and throws its VelmoError
    /// or the call's.
    types::BlockInfo get_block(std::uint64_t block_height, std::optional<std::string_view> transaction_details);
    /// "getBlocks": the heights from `start_height` to `end_height` (or the node's latest), in the node's order.
    std::vector<std::uint64_t> get_blocks(std::uint64_t start_height, std::optional<std::uint64_t> end_height);
    /// "getStakeAccount": empty when the node has no stake account there.
    types::StakeAccount get_stake_account(const ledger::Pubkey& pubkey);
    /// "getValidatorAccounts".
    std::vector<types::ValidatorAccountInfo> get_validator_accounts(bool use_frozen);
    /// "getTokenAccountBalance".
    types::TokenBalance get_token_account_balance(const ledger::Pubkey& pubkey);
    /// "getRexRequests": the creator's REX requests, of one nonce when given.
    std::vector<types::RexInfoAndDuties> get_rex_requests(const ledger::Pubkey& creator,
                                                          std::optional<std::string> nonce);
    /// "getRexMissedDuties": the proposal rounds at which duties were missed.
    std::vector<std::uint64_t> get_rex_missed_duties(const ledger::Pubkey& creator, std::string_view nonce);
    /// "getClusterNodes" (params [null]).
    std::vector<types::ClusterNodeInfo> get_cluster_nodes();
    /// "getConnectedValidators": the validators' ids.
    std::vector<std::uint32_t> get_connected_validators();

private:
    /// get_transaction, where the node's null (it does not show the transaction, or not yet) is nothing instead of
    /// a result that does not decode.
    std::optional<types::TransactionResponse> find_transaction(const ledger::Signature& signature);

    /// Posts one request body of `method` and reads what comes back (ReplyResult's errors); the request may go
    /// again only when RESEND_RULES says that `method` only reads. The body is let go of before the reply is read,
    /// so that a large request and a large reply never take memory at once.
    ReplyResult exchange(std::string_view method, std::string body);

    /// One request whose params `write_params(json::TextSink&)` writes straight into the body. The reply's result
    /// stays in its text for the caller to read.
    template <class WriteParams>
    ReplyResult request(std::string_view method, WriteParams&& write_params) {
        return exchange(method, write_request_body(m_next_id.take(), method, write_params));
    }

    /// The body of one call whose params are the request record alone.
    template <json::Record Request>
    std::string record_request_body(std::string_view method, const Request& record) {
        return write_request_body(m_next_id.take(), method,
                                  [&record](json::TextSink& sink) { write_record_params(record, sink); });
    }

    /// One request whose params are the request record alone. The reply's result stays in its text for the caller
    /// to read.
    template <json::Record Request>
    ReplyResult record_request(std::string_view method, const Request& record) {
        return exchange(method, record_request_body(method, record));
    }

    /// The reply's result decoded into Result, which ResultTypes lists.
    template <class Result>
    static Result decode(ReplyResult& reply) {
        static_assert(IS_RESULT_TYPE<Result>, "every result the client decodes is listed in ResultTypes");
        return decode_result<Result>(reply);
    }

    /// One call whose params are the request record alone, its result decoded into Result.
    template <class Result, json::Record Request>
    Result call_with(std::string_view method, const Request& record) {
        ReplyResult reply = record_request(method, record);
        return decode<Result>(reply);
    }

    /// The same with the record handed over: it goes once written, so that a long list's texts are not in memory
    /// beside the reply.
    template <class Result, json::Record Request>
        requires(!std::is_reference_v<Request>)
    Result call_with(std::string_view method, Request&& record) {
        std::string body = record_request_body(method, record);
        { [[maybe_unused]] const Request released = std::move(record); }
        ReplyResult reply = exchange(method, std::move(body));
        return decode<Result>(reply);
    }

    std::string m_url;
    std::unique_ptr<Transport> m_transport;
    runtime::Clock& m_clock;
    RequestIdCounter m_next_id;
};

}  // namespace velmo::rpc
