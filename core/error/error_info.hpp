#pragma once
// The error information that the Python layer words its exceptions with: a numeric code, a message, optional
// details and a retryable flag; the category follows from the code alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::error {

/// Stored in one byte; order is part of the contract. `Auth` and `NotFound` are never produced.
enum class ErrorCategory : std::uint8_t {
    InvalidInput,
    Network,
    Wallet,
    Transaction,
    Program,
    Config,
    Auth,
    NotFound,
    Internal,
};

/// The category's name exactly as written in ErrorCategory; this is its text form in exception texts.
std::string_view category_name(ErrorCategory category) noexcept;

/// The category of a code: below 2000 InvalidInput, then one per thousand (Network, Wallet, Transaction,
/// Program, Config), 7000 and above Internal.
ErrorCategory category_of_code(std::uint16_t code) noexcept;

/// True exactly for the retryable codes 2001 (timeout or connection) and 2004 (rate limit).
bool is_retryable_code(std::uint16_t code) noexcept;

/// Built from a code and a message; `retryable` is derived from the code, so it cannot disagree with it.
class ErrorInfo {
public:
    ErrorInfo(std::uint16_t code, std::string message, std::optional<std::string> details = std::nullopt)
        : m_message(std::move(message)), m_details(std::move(details)), m_code(code),
          m_retryable(is_retryable_code(code)) {}

    const std::string& message() const noexcept { return m_message; }
    const std::optional<std::string>& details() const noexcept { return m_details; }
    std::uint16_t code() const noexcept { return m_code; }
    bool retryable() const noexcept { return m_retryable; }
    /// Looks at nothing but the code.
    ErrorCategory category() const noexcept { return category_of_code(m_code); }

private:
    std::string m_message;
    std::optional<std::string> m_details;
    std::uint16_t m_code;
    bool m_retryable;
};

}  // namespace velmo::error
