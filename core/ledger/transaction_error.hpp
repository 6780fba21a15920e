#pragma once
// TransactionError: why the chain refused or failed a transaction. 32 variants; `InstructionError` carries the
// failing instruction's index and its InstructionError, `DuplicateInstruction` an instruction index and
// `InsufficientFundsForRent` an account index, the others nothing.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/ledger/instruction_error.hpp"

namespace velmo::ledger {

/// Declaration order is part of the contract (the JSON names and the texts follow it).
enum class TransactionErrorKind : std::uint8_t {
    AccountInUse,
    AccountLoadedTwice,
    AccountNotFound,
    ProgramAccountNotFound,
    InsufficientFundsForFee,
    InvalidAccountForFee,
    AlreadyProcessed,
    TimestampTooStale,
    TimestampInFuture,
    InstructionError,
    InvalidAccountIndex,
    SignatureFailure,
    InvalidProgramForExecution,
    SanitizeFailure,
    AccountBorrowOutstanding,
    WouldExceedMaxBlockCostLimit,
    UnsupportedVersion,
    InvalidWritableAccount,
    WouldExceedMaxAccountCostLimit,
    WouldExceedAccountDataBlockLimit,
    TooManyAccountLocks,
    InvalidRentPayingAccount,
    WouldExceedMaxVoteCostLimit,
    DuplicateInstruction,
    InsufficientFundsForRent,
    MaxLoadedAccountsDataSizeExceeded,
    InvalidLoadedAccountsDataSizeLimit,
    ResanitizationNeeded,
    UnbalancedTransaction,
    ProgramCacheHitMaxLimit,
    SerializationFailure,
    InvalidConfigHashPrefix,
};

class TransactionError {
public:
    /// A variant without data. Throws Panic for `InstructionError`, `DuplicateInstruction` and
    /// `InsufficientFundsForRent`, which need their data.
    explicit TransactionError(TransactionErrorKind kind);
    static TransactionError instruction_error(std::uint8_t instruction_index, InstructionError error);
    static TransactionError duplicate_instruction(std::uint8_t instruction_index);
    static TransactionError insufficient_funds_for_rent(std::uint8_t account_index);

    TransactionErrorKind kind() const noexcept { return m_kind; }
    /// The index that the variant carries: the instruction's for `InstructionError` and `DuplicateInstruction`,
    /// the account's for `InsufficientFundsForRent`; 0 for every other variant.
    std::uint8_t index() const noexcept { return m_index; }
    /// The failing instruction's error; present exactly for `InstructionError`.
    const std::optional<InstructionError>& instruction_error() const noexcept { return m_instruction_error; }

    /// The variant's name, as in the debug and JSON forms.
    std::string_view name() const noexcept;
    /// The display text, such as "Error processing Instruction 0: generic instruction error".
    std::string to_string() const;
    /// The debug form, such as InstructionError(2, Custom(6000)) or InsufficientFundsForRent { account_index: 4 }.
    std::string debug() const;

    friend bool operator==(const TransactionError&, const TransactionError&) = default;

private:
    TransactionError(TransactionErrorKind kind, std::uint8_t index, std::optional<InstructionError> error)
        : m_kind(kind), m_index(index), m_instruction_error(std::move(error)) {}

    TransactionErrorKind m_kind;
    std::uint8_t m_index = 0;
    std::optional<InstructionError> m_instruction_error;
};

/// Writes the display text.
std::ostream& operator<<(std::ostream& out, const TransactionError& error);

/// The name of a variant (its debug form when it carries no data).
std::string_view transaction_error_name(TransactionErrorKind kind) noexcept;

}  // namespace velmo::ledger
