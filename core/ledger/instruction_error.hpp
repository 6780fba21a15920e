#pragma once
// InstructionError: why one instruction of a transaction failed, as the chain reports it. 54 variants; `Custom`
// carries the program's 32-bit error code and `BorshIoError` a text, the others nothing.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

namespace velmo::ledger {

/// Declaration order is part of the contract (the JSON names and the texts follow it).
enum class InstructionErrorKind : std::uint8_t {
    GenericError,
    InvalidArgument,
    InvalidInstructionData,
    InvalidAccountData,
    AccountDataTooSmall,
    InsufficientFunds,
    IncorrectProgramId,
    MissingRequiredSignature,
    AccountAlreadyInitialized,
    UninitializedAccount,
    UnbalancedInstruction,
    ModifiedProgramId,
    ExternalAccountKelvinSpend,
    ExternalAccountDataModified,
    ReadonlyKelvinChange,
    ReadonlyDataModified,
    DuplicateAccountIndex,
    ExecutableModified,
    RentEpochModified,
    NotEnoughAccountKeys,
    AccountDataSizeChanged,
    AccountNotExecutable,
    AccountBorrowFailed,
    AccountBorrowOutstanding,
    DuplicateAccountOutOfSync,
    Custom,
    InvalidError,
    ExecutableDataModified,
    ExecutableKelvinChange,
    ExecutableAccountNotRentExempt,
    UnsupportedProgramId,
    CallDepth,
    MissingAccount,
    ReentrancyNotAllowed,
    MaxSeedLengthExceeded,
    InvalidSeeds,
    InvalidRealloc,
    ComputationalBudgetExceeded,
    PrivilegeEscalation,
    ProgramEnvironmentSetupFailure,
    ProgramFailedToComplete,
    ProgramFailedToCompile,
    Immutable,
    IncorrectAuthority,
    BorshIoError,
    AccountNotRentExempt,
    InvalidAccountOwner,
    ArithmeticOverflow,
    UnsupportedSysvar,
    IllegalOwner,
    MaxAccountsDataAllocationsExceeded,
    MaxAccountsExceeded,
    MaxInstructionTraceLengthExceeded,
    BuiltinProgramsMustConsumeComputeUnits,
};

class InstructionError {
public:
    /// A variant without data. Throws Panic for `Custom` and `BorshIoError`, which need their data.
    explicit InstructionError(InstructionErrorKind kind);
    static InstructionError custom(std::uint32_t code);
    static InstructionError borsh_io_error(std::string text);

    InstructionErrorKind kind() const noexcept { return m_kind; }
    /// The program's error code of `Custom`; 0 for every other variant.
    std::uint32_t custom_code() const noexcept;
    /// The text of `BorshIoError`; empty for every other variant.
    std::string_view borsh_io_text() const noexcept;

    /// The variant's name, as in the debug and JSON forms.
    std::string_view name() const noexcept;
    /// The display text, such as "custom program error: 0x1770".
    std::string to_string() const;
    /// The debug form: the name, then for a variant with data its data in parentheses, such as Custom(6000).
    std::string debug() const;

    friend bool operator==(const InstructionError&, const InstructionError&) = default;

private:
    InstructionError(InstructionErrorKind kind, std::variant<std::monostate, std::uint32_t, std::string> data)
        : m_kind(kind), m_data(std::move(data)) {}

    InstructionErrorKind m_kind;
    std::variant<std::monostate, std::uint32_t, std::string> m_data;
};

/// Writes the display text.
std::ostream& operator<<(std::ostream& out, const InstructionError& error);

/// The name of a variant (its debug form when it carries no data).
std::string_view instruction_error_name(InstructionErrorKind kind) noexcept;

}  // namespace velmo::ledger
