#pragma once
// The numeric error codes that reach Python. The category of a code follows from its thousand
// (see ErrorInfo::category); code 3004 is not used.
#include <cstdint>

namespace velmo::error::codes {

// InvalidInput (below 2000)
inline constexpr std::uint16_t INVALID_BYTES = 1001;        // bytes or a length; a seed of the wrong length
inline constexpr std::uint16_t INVALID_BASE58 = 1002;       // base58; a key, signature or hash of the wrong length
inline constexpr std::uint16_t INVALID_MNEMONIC = 1003;     // a mnemonic; unparsable base58; unreadable keypair file
inline constexpr std::uint16_t INVALID_EMPTY = 1004;        // something empty or null; a malformed keypair file
inline constexpr std::uint16_t INVALID_OTHER = 1005;        // any other input error

// Network (2000-2999)
inline constexpr std::uint16_t NETWORK_SIGNATURE_LENGTH = 2000;  // a keyring verify with a wrong-length signature
inline constexpr std::uint16_t NETWORK_TIMEOUT = 2001;           // timeout or connection (retryable); missing index
inline constexpr std::uint16_t NETWORK_METHOD = 2002;            // an RPC failure about a method
inline constexpr std::uint16_t NETWORK_OTHER = 2003;             // any other RPC failure
inline constexpr std::uint16_t NETWORK_RATE_LIMIT = 2004;        // rate limit (retryable)

// Wallet (3000-3999)
inline constexpr std::uint16_t WALLET_NOT_FOUND = 3001;       // a keyring or wallet not found
inline constexpr std::uint16_t WALLET_PASSWORD = 3002;        // a keyring or wallet error about a password
inline constexpr std::uint16_t WALLET_ALREADY_EXISTS = 3003;  // a keyring or wallet that already exists
inline constexpr std::uint16_t WALLET_FUNDS = 3005;           // a keyring or wallet error about funds
inline constexpr std::uint16_t WALLET_OTHER = 3006;           // any other keyring or wallet error

// Transaction (4000-4999)
inline constexpr std::uint16_t TRANSACTION_TOO_LARGE = 4001;  // a transaction too large, or another size error
inline constexpr std::uint16_t TRANSACTION_OTHER = 4002;      // any other transaction error
inline constexpr std::uint16_t TRANSACTION_SIMULATION = 4003; // a simulation failure
inline constexpr std::uint16_t TRANSACTION_BLOCKHASH = 4004;  // a blockhash error
inline constexpr std::uint16_t TRANSACTION_FEE = 4005;        // a fee error

// Program (5000-5999)
inline constexpr std::uint16_t PROGRAM_CONSUMED = 5004;  // an invocation object used after it was consumed

// Config (6000-6999)
inline constexpr std::uint16_t CONFIG_NOT_FOUND = 6001;   // a configuration item not found
inline constexpr std::uint16_t CONFIG_OTHER = 6002;       // any other configuration error
inline constexpr std::uint16_t CONFIG_PERMISSION = 6003;  // a configuration permission error

// Internal (7000 and above)
inline constexpr std::uint16_t INTERNAL = 9001;  // every variant without a rule of its own

}  // namespace velmo::error::codes
