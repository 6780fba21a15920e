#pragma once
// The fixed texts of the client's raw-reply readers (blocks and their transactions, the threshold key) and of the
// epoch-change checks. A text ending in a blank or an opening bracket is followed by the detail named in its
// comment, and the matching closing text where there is one.
#include <string_view>

namespace velmo::rpc::block_messages {

// A block's own members: then "transactions", "signatures", "blockHeight" or "blockTime".
inline constexpr std::string_view MISSING_BLOCK_FIELD = "missing or invalid block field: ";
// Then the JSON reader's text and INVALID_SIGNATURES_CLOSE.
inline constexpr std::string_view INVALID_SIGNATURES_OPEN = "invalid block field: signatures (";
inline constexpr std::string_view INVALID_SIGNATURES_CLOSE = ")";

// One transaction of a block: then the member's dotted path ("transaction.message.header", "meta.fee").
inline constexpr std::string_view MISSING_FIELD = "missing or invalid field: ";
// Then the parse error's text; lower case, unlike the same failures of a fetched transaction.
inline constexpr std::string_view INVALID_TRANSACTION_SIGNATURE = "invalid transaction signature: ";
inline constexpr std::string_view INVALID_ACCOUNT_KEY = "invalid account key: ";
// After the key or path of an unsigned 8-bit member, then the number in decimal.
inline constexpr std::string_view OUT_OF_RANGE = " out of range: ";
// Then the JSON reader's text.
inline constexpr std::string_view INVALID_ACCOUNTS = "invalid instruction.accounts: ";
inline constexpr std::string_view INVALID_LOG_MESSAGES = "invalid meta.logMessages: ";
inline constexpr std::string_view INNER_INSTRUCTIONS_NOT_ARRAY = "meta.innerInstructions is not an array";

// The threshold key, checked in this order.
inline constexpr std::string_view MISSING_PUBKEY = "Missing pubkey field in getSecretSharingPubkey response";
inline constexpr std::string_view INVALID_EPOCH = "Invalid epoch field in getSecretSharingPubkey response";
inline constexpr std::string_view MISSING_EPOCH =
    "Missing epoch field in getSecretSharingPubkey response: network may not have completed the DKG ceremony";

// A validator of an epoch change. The first three are followed by the multiaddress parser's text.
inline constexpr std::string_view INVALID_NETWORK_SERVICE_ADDRESS = "Invalid network service address: ";
inline constexpr std::string_view INVALID_SUBDAG_SYNC_ADDRESS = "Invalid subdag sync address: ";
inline constexpr std::string_view INVALID_CONSENSUS_ADDRESS = "Invalid consensus address: ";
// Then the parsed address's text form and NOT_A_TCP_HOST_CLOSE; the braces and angle brackets are literal.
inline constexpr std::string_view NOT_A_TCP_HOST_OPEN =
    "Invalid network service address: must be a TCP-host multiaddr of the shape "
    "/{ip4,ip6,dns,dns4,dns6}/<host>/tcp/<port> (canonically followed by /http or /https) (got '";
inline constexpr std::string_view NOT_A_TCP_HOST_CLOSE = "')";

}  // namespace velmo::rpc::block_messages
