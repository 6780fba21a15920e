#pragma once
// The fixed texts of the node client: the errors of a call, the refusals of an endpoint URL, the HTTP client's
// own failure texts carried by `Network` errors, the errors that the operations find in a decoded result or in a
// raw one (blocks, the threshold key), the checks of an epoch change, the error catalogues' JSON forms, and
// multiaddress parsing. A text ending in a blank is followed by the detail named in its comment; a text with "{}"
// has its values filled in, in order (text::fill).
#include <string_view>

namespace velmo::rpc::messages {

// Replies (`Rpc` errors).
inline constexpr std::string_view MISSING_RESULT = "Missing 'result' field in response";
inline constexpr std::string_view FAILED_TO_PARSE_RESULT = "Failed to parse result: ";
inline constexpr std::string_view UNKNOWN_ERROR = "Unknown error";
inline constexpr std::string_view UNREADABLE_BODY = "Unable to read response body";
/// The error's "data" member as compact JSON between these two, after its message.
inline constexpr std::string_view DATA_SUFFIX_HEAD = " (data: ";
inline constexpr std::string_view DATA_SUFFIX_TAIL = ")";
/// A "data" member holding this JSON text adds no suffix to the message.
inline constexpr std::string_view DATA_WITHOUT_SUFFIX = "null";

// The HTTP client's own failures (`Network` errors).
inline constexpr std::string_view UNDECODABLE_BODY = "error decoding response body: ";
/// libcurl's own text for a connection closed without any byte of reply, which it gives a fresh connection;
/// also the failure of a request whose resend on a fresh connection was refused after the same close.
inline constexpr std::string_view EMPTY_REPLY = "Empty reply from server";
/// A connection closed after a reply's status line and before the blank line that ends its final head, which
/// libcurl takes for the end of a reply without a body, for a body cut short, or, after an interim head, for an
/// empty reply.
inline constexpr std::string_view REPLY_ENDED_IN_HEAD =
    "Reply ended before its head was complete: the connection closed inside the headers";
/// A line of a reply's head (its status line or a header) that libcurl refuses for its length.
inline constexpr std::string_view HEAD_LINE_TOO_LONG =
    "Reply head refused: one of its lines is longer than the kit accepts (100 KiB or more, line end included)";
/// A line of a chunked body's trailer that libcurl refuses for its length.
inline constexpr std::string_view TRAILER_LINE_TOO_LONG =
    "Reply trailer refused: one of its lines is longer than the kit accepts (more than 4,093 bytes before its line "
    "end)";
inline constexpr std::string_view FAILED_TO_BUILD_HTTP_CLIENT = "Failed to build HTTP client: ";
inline constexpr std::string_view FAILED_TO_WRITE_REQUEST = "Failed to write the JSON-RPC request: ";

// Endpoint URLs refused before any connection: one without a scheme (a host and port alone among them); the scheme
// and host read so far and why the URL does not parse; the scheme and the URL with its secrets hidden (redacted_url
// in http_url.hpp).
inline constexpr std::string_view URL_NEEDS_SCHEME =
    "invalid URL: no scheme (an endpoint URL starts with \"http://\" or \"https://\")";
inline constexpr std::string_view INVALID_URL = "invalid URL \"{}\": {}";
inline constexpr std::string_view UNSUPPORTED_SCHEME =
    "unsupported URL scheme \"{}\" in \"{}\": only http and https are allowed";

// Why a URL does not parse.
inline constexpr std::string_view URL_WITHOUT_SCHEME = "relative URL without a base";
inline constexpr std::string_view URL_EMPTY_HOST = "empty host";
inline constexpr std::string_view URL_INVALID_PORT = "invalid port number";
inline constexpr std::string_view URL_INVALID_IPV4 = "invalid IPv4 address";
inline constexpr std::string_view URL_INVALID_IPV6 = "invalid IPv6 address";
inline constexpr std::string_view URL_INVALID_DOMAIN_CHARACTER = "invalid domain character";

// What the operations find themselves (`Rpc` errors, code 0, no status). Each text is followed by its detail:
// a parse error's text or the requested key's base58 text; the time-out is filled with the attempts and the
// signature.
inline constexpr std::string_view ACCOUNT_DOES_NOT_EXIST = "Account does not exist: ";
inline constexpr std::string_view INVALID_OWNER_PUBKEY = "Invalid owner public key: ";
inline constexpr std::string_view INVALID_ACCOUNT_PUBKEY = "Invalid account pubkey: ";
inline constexpr std::string_view INVALID_TRANSACTION_SIGNATURE = "Invalid transaction signature: ";
inline constexpr std::string_view INVALID_ACCOUNT_KEY = "Invalid account key: ";
inline constexpr std::string_view INVALID_SIGNATURE_FORMAT = "Invalid signature format: ";
inline constexpr std::string_view INVALID_SIGNATURE = "Invalid signature: ";
inline constexpr std::string_view CONFIRMATION_TIMED_OUT = "Transaction confirmation timed out after {} attempts: {}";

// The readers of a raw block (`Rpc` errors, code 0, no status). A block's own members: then "transactions",
// "signatures", "blockHeight" or "blockTime".
inline constexpr std::string_view MISSING_BLOCK_FIELD = "missing or invalid block field: ";
// Filled with the JSON reader's text.
inline constexpr std::string_view INVALID_BLOCK_SIGNATURES = "invalid block field: signatures ({})";
// One transaction of a block: then the member's dotted path ("transaction.message.header", "meta.fee").
inline constexpr std::string_view MISSING_TRANSACTION_FIELD = "missing or invalid field: ";
// Then the parse error's text; lower case, unlike the same failures of a fetched transaction above.
inline constexpr std::string_view BLOCK_INVALID_TRANSACTION_SIGNATURE = "invalid transaction signature: ";
inline constexpr std::string_view BLOCK_INVALID_ACCOUNT_KEY = "invalid account key: ";
// Filled with the key or path of an unsigned 8-bit member and the number in decimal.
inline constexpr std::string_view OUT_OF_RANGE = "{} out of range: {}";
// Filled with the JSON reader's text.
inline constexpr std::string_view INVALID_INSTRUCTION_ACCOUNTS = "invalid instruction.accounts: {}";
inline constexpr std::string_view INVALID_LOG_MESSAGES = "invalid meta.logMessages: {}";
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
// Filled with the parsed address's text form. The braces around the protocols and the angle brackets are literal
// (text::fill fills only an empty pair of braces).
inline constexpr std::string_view NOT_A_TCP_HOST =
    "Invalid network service address: must be a TCP-host multiaddr of the shape "
    "/{ip4,ip6,dns,dns4,dns6}/<host>/tcp/<port> (canonically followed by /http or /https) (got '{}')";

// The JSON forms of the chain's error catalogues (ledger_error_codecs.hpp), beyond the shared reading rules
// (core/json/messages.hpp): expected texts and value descriptions.
inline constexpr std::string_view EXPECT_TUPLE_VARIANT = "tuple variant";
inline constexpr std::string_view EXPECT_NEWTYPE_VARIANT = "newtype variant";
inline constexpr std::string_view EXPECT_STRUCT_VARIANT = "struct variant";
inline constexpr std::string_view EXPECT_INSTRUCTION_ERROR_TUPLE = "tuple variant TransactionError::InstructionError";
inline constexpr std::string_view EXPECT_INSTRUCTION_ERROR_TUPLE_LENGTH =
    "tuple variant TransactionError::InstructionError with 2 elements";
inline constexpr std::string_view DESCRIBE_UNIT_VARIANT = "unit variant";
inline constexpr std::string_view DESCRIBE_UNIT_VALUE = "unit value";

// Multiaddress parsing (MultiaddrError): Multiaddr::from_str.
inline constexpr std::string_view MULTIADDR_INVALID = "invalid multiaddr";  // no leading slash
// An empty protocol name, or a protocol without its value.
inline constexpr std::string_view MULTIADDR_INVALID_PROTOCOL_STRING = "invalid protocol string";
inline constexpr std::string_view MULTIADDR_UNKNOWN_PROTOCOL = "unknown protocol string: ";  // then the name
// Then one of the value faults below.
inline constexpr std::string_view MULTIADDR_FAILED_TO_PARSE = "failed to parse: ";
// Value faults; each names the protocol whose value it refuses.
inline constexpr std::string_view MULTIADDR_INVALID_IP4 = "invalid ip4 address";
inline constexpr std::string_view MULTIADDR_INVALID_IP6 = "invalid ip6 address";
// After the protocol's name.
inline constexpr std::string_view MULTIADDR_INVALID_PORT = " port is not a number from 0 to 65535";
inline constexpr std::string_view MULTIADDR_INVALID_NAME = " name is empty, too long or not printable ASCII";
inline constexpr std::string_view MULTIADDR_INVALID_PEER_ID = "invalid p2p peer id";
// The shape parsers.
inline constexpr std::string_view MULTIADDR_UNEXPECTED_END = "unexpected end of multiaddr";
// Then the protocol, MULTIADDR_FOUND and the component.
inline constexpr std::string_view MULTIADDR_EXPECTED_FIRST = "expected ";
inline constexpr std::string_view MULTIADDR_FOUND = " found ";
inline constexpr std::string_view MULTIADDR_EXPECTED_TCP = "expected tcp protocol";
inline constexpr std::string_view MULTIADDR_EXPECTED_END = "expected end of multiaddr";

}  // namespace velmo::rpc::messages
