#pragma once
// The fixed texts of the node client: the errors of a call, the refusals of an endpoint URL, the HTTP client's
// own failure texts carried by `Network` errors, and the errors that the operations find in a decoded result.
#include <string_view>

namespace velmo::rpc::messages {

// Replies (`Rpc` errors).
inline constexpr std::string_view MISSING_RESULT = "Missing 'result' field in response";
inline constexpr std::string_view FAILED_TO_PARSE_RESULT = "Failed to parse result: ";
inline constexpr std::string_view UNKNOWN_ERROR = "Unknown error";
inline constexpr std::string_view UNREADABLE_BODY = "Unable to read response body";
inline constexpr std::string_view DATA_SUFFIX_OPEN = " (data: ";
inline constexpr std::string_view DATA_SUFFIX_CLOSE = ")";
/// A "data" member holding this JSON text adds no suffix to the message.
inline constexpr std::string_view DATA_WITHOUT_SUFFIX = "null";

// The HTTP client's own failures (`Network` errors).
inline constexpr std::string_view UNDECODABLE_BODY = "error decoding response body: ";
inline constexpr std::string_view BODY_OUT_OF_MEMORY = "out of memory while reading the response body";
inline constexpr std::string_view FAILED_TO_BUILD_HTTP_CLIENT = "Failed to build HTTP client: ";
inline constexpr std::string_view FAILED_TO_WRITE_REQUEST = "Failed to write the JSON-RPC request: ";

// Endpoint URLs refused before any connection: "invalid URL \"{url}\": {reason}" and
// "unsupported URL scheme \"{scheme}\" in \"{url}\": only http and https are allowed".
inline constexpr std::string_view INVALID_URL_OPEN = "invalid URL \"";
inline constexpr std::string_view INVALID_URL_CLOSE = "\": ";
inline constexpr std::string_view UNSUPPORTED_SCHEME_OPEN = "unsupported URL scheme \"";
inline constexpr std::string_view UNSUPPORTED_SCHEME_MIDDLE = "\" in \"";
inline constexpr std::string_view UNSUPPORTED_SCHEME_CLOSE = "\": only http and https are allowed";

// Why a URL does not parse.
inline constexpr std::string_view URL_WITHOUT_SCHEME = "relative URL without a base";
inline constexpr std::string_view URL_EMPTY_HOST = "empty host";
inline constexpr std::string_view URL_INVALID_PORT = "invalid port number";
inline constexpr std::string_view URL_INVALID_IPV4 = "invalid IPv4 address";
inline constexpr std::string_view URL_INVALID_IPV6 = "invalid IPv6 address";
inline constexpr std::string_view URL_INVALID_DOMAIN_CHARACTER = "invalid domain character";

// What the operations find themselves (`Rpc` errors, code 0, no status). Each text is followed by its detail:
// a parse error's text, the requested key's base58 text, or (for the time-out) the attempts and the signature.
inline constexpr std::string_view ACCOUNT_DOES_NOT_EXIST = "Account does not exist: ";
inline constexpr std::string_view INVALID_OWNER_PUBKEY = "Invalid owner public key: ";
inline constexpr std::string_view INVALID_ACCOUNT_PUBKEY = "Invalid account pubkey: ";
inline constexpr std::string_view INVALID_TRANSACTION_SIGNATURE = "Invalid transaction signature: ";
inline constexpr std::string_view INVALID_ACCOUNT_KEY = "Invalid account key: ";
inline constexpr std::string_view INVALID_SIGNATURE_FORMAT = "Invalid signature format: ";
inline constexpr std::string_view INVALID_SIGNATURE = "Invalid signature: ";
// "Transaction confirmation timed out after {attempts} attempts: {signature}"
inline constexpr std::string_view CONFIRMATION_TIMED_OUT_OPEN = "Transaction confirmation timed out after ";
inline constexpr std::string_view CONFIRMATION_TIMED_OUT_MIDDLE = " attempts: ";

}  // namespace velmo::rpc::messages
