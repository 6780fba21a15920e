// The two operations that take the node's result as a raw value and read it member by member: a block, and the
// network's threshold key.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/describe.hpp"
#include "core/json/member.hpp"
#include "core/rpc/block_reader.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/messages.hpp"
#include "core/rpc/request_params.hpp"
#include "core/rpc/request_transaction_records.hpp"

namespace velmo::rpc {

namespace {

using Node = json::LocatedTreeNode;
using messages::get_block::TransactionDetails;

// Exact and case-sensitive: "Signatures" or "full" ask for full details like no text at all.
TransactionDetails transaction_details_from(std::optional<std::string_view> text) {
    if (text == "signatures") return TransactionDetails::Signatures;
    if (text == "none") return TransactionDetails::None;
    return TransactionDetails::Full;
}

// An epoch sent as text: an optional "+", then one or more ASCII digits (leading zeros allowed), within 64 bits.
std::optional<std::uint64_t> epoch_from_text(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t epoch = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), epoch);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return epoch;
}

std::uint64_t read_epoch(const std::optional<Node>& epoch) {
    const json::ValueKind kind = epoch ? epoch->kind() : json::ValueKind::Null;
    switch (kind) {
        case json::ValueKind::Unsigned: return epoch->unsigned_number();
        case json::ValueKind::String:
            if (const auto number = epoch_from_text(epoch->text())) return *number;
            [[fallthrough]];
        case json::ValueKind::Negative:
        case json::ValueKind::Float: throw client_error(std::string(messages::INVALID_EPOCH));
        case json::ValueKind::Null:
        case json::ValueKind::Boolean:
        case json::ValueKind::Array:
        case json::ValueKind::Object: break;
    }
    // A network whose key ceremony has not finished has no epoch to report.
    throw client_error(std::string(messages::MISSING_EPOCH));
}

// The threshold key's members are looked up in the result itself: no "value" wrapper here, unlike a block.
secret::SecretSharingPubkey read_secret_sharing_pubkey(const Node& result) {
    const std::optional<Node> pubkey = json::find_member(result, "pubkey");
    if (!pubkey || pubkey->kind() != json::ValueKind::String) {
        throw client_error(std::string(messages::MISSING_PUBKEY));
    }
    const std::uint64_t epoch = read_epoch(json::find_member(result, "epoch"));
    return {pubkey->take_string(), epoch};
}

}  // namespace

secret::SecretSharingPubkey HttpRpcClient::get_secret_sharing_pubkey() {
    ReplyResult reply = request("getSecretSharingPubkey", write_null_params<json::TextSink>);
    return read_secret_sharing_pubkey(Node(reply.value(), reply.node()));
}

types::BlockInfo HttpRpcClient::get_block(std::uint64_t block_height,
                                          std::optional<std::string_view> transaction_details) {
    const TransactionDetails details = transaction_details_from(transaction_details);
    // The configuration is always sent, so that the node never falls back on a level of its own.
    const messages::get_block::GetBlockRequest record{0, block_height, messages::get_block::GetBlockConfig{details}};
    ReplyResult reply = request("getBlock", [&record](json::TextSink& sink) { write_record_params(record, sink); });
    return read_block_info(Node(reply.value(), reply.node()), details);
}

}  // namespace velmo::rpc
