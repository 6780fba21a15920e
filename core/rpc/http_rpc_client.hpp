#pragma once
// The kit's client of one node: JSON-RPC 2.0 requests POSTed to the endpoint URL, one after another or from
// many threads at once. Every typed operation builds its params, makes one `call` and decodes the "result"
// it returns; nothing else in the kit talks to the node.
//
//   HttpRpcClient client("http://127.0.0.1:4104");
//   const std::string health = client.call<std::string>("getHealth", params);
//   const nlohmann::ordered_json raw = client.call("getBlock", params);     // the raw "result" value
//
// The client is shared (std::shared_ptr) between its owner and the operations that run on it; all of its
// state but the request-id counter is fixed at construction, and `call` is safe from any number of threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/rpc/http_transport.hpp"
#include "core/rpc/json_rpc.hpp"
#include "core/rpc/kit_epoch_change.hpp"
#include "core/rpc/kit_transaction_records.hpp"
#include "core/secret/secret_sharing_pubkey.hpp"

namespace velmo::rpc {

class HttpRpcClient {
public:
    /// Keeps `url` exactly as given and never fails for any text: an unusable URL (not http or https, no host,
    /// no URL at all) fails each call with `Network` before any connection. Server certificates are checked
    /// except for local hosts (see is_localhost). Throws Panic "Failed to build HTTP client: …" when libcurl
    /// cannot be set up.
    explicit HttpRpcClient(std::string url);
    /// A client whose requests go to `transport` instead of HTTP (tests script the node's replies); `url` is
    /// only kept.
    HttpRpcClient(std::string url, std::unique_ptr<Transport> transport);
    HttpRpcClient(const HttpRpcClient&) = delete;
    HttpRpcClient& operator=(const HttpRpcClient&) = delete;

    /// The endpoint URL as given to the constructor.
    const std::string& url() const noexcept { return m_url; }

    /// Sends one request: takes the next id, POSTs {"jsonrpc":"2.0","id":…,"method":`method`,"params":`params`}
    /// and decodes the reply's "result" into R (by default the raw value; see decode_result). Throws VelmoError:
    /// `Network` when the exchange fails, `Rpc` for an HTTP status outside 200-299, an "error" member, a reply
    /// without "result", or a result that does not decode ("Failed to parse result: …"). Nothing is retried;
    /// the call waits as long as the node takes. The id stays spent whatever the outcome.
    template <class R = nlohmann::ordered_json>
    R call(std::string_view method, const nlohmann::ordered_json& params) {
        return decode_result<R>(call_for_result(method, params));
    }

    /// "getSecretSharingPubkey" with params [null]: the network's threshold key, its text taken unchecked from
    /// the result's "pubkey", its epoch from "epoch" (an unsigned integer, or a text of decimal digits with an
    /// optional leading "+" that fits 64 bits). Throws the call's VelmoError, or `Rpc` (code 0, no status),
    /// checked in this order: "Missing pubkey field in getSecretSharingPubkey response" (not a string),
    /// "Invalid epoch field in getSecretSharingPubkey response" (a negative or fractional number, a text of
    /// another form), "Missing epoch field in getSecretSharingPubkey response: network may not have completed
    /// the DKG ceremony" (absent, null, a boolean, an array or an object).
    secret::SecretSharingPubkey get_secret_sharing_pubkey();
    /// "submitEpochChange": converts every validator with convert_validator_info_request (client_admin.hpp), in
    /// order, then sends the request with version 0; the answer says whether the node took the change. Throws
    /// the first conversion's VelmoError before anything is sent, else the call's.
    [[nodiscard]] types::SubmitEpochChangeResponse send_admin_transaction(const types::SubmitEpochChangeRequest& request);
    /// "getBlock" for the block at `block_height`, asking for the transactions ("full"), their signatures
    /// ("signatures") or neither ("none"): exactly "signatures" and "none" select themselves, any other text and
    /// none select "full". Reads the raw result by read_block_info (block_reader.hpp) and throws its VelmoError
    /// or the call's.
    types::BlockInfo get_block(std::uint64_t block_height, std::optional<std::string_view> transaction_details);

private:
    nlohmann::ordered_json call_for_result(std::string_view method, const nlohmann::ordered_json& params);

    std::string m_url;
    std::unique_ptr<Transport> m_transport;
    RequestIdCounter m_next_id;
};

}  // namespace velmo::rpc
