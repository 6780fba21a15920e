/*
 * Compile-time tables of catalogue text, one CatalogueText per variant, plus the counts that size
 * them. The inline constexpr variables give one shared definition to every translation unit that
 * includes the header. Every string_view points into a string literal, so the entries stay valid
 * for the whole program. An entry is tied to its variant only by its position in the table. Adding
 * a variant therefore means adding its entry at the matching position and raising the matching
 * count, and moving an entry shifts every entry after it.
 */
#pragma once
// The fixed texts of the chain's two error catalogues: each variant's name (also its debug form and its JSON
// name) and its display text, in declaration order. A "{}" marks where a variant's data goes. Also the texts of
// the broken invariants of the catalogues and the program table.
#include <array>
#include <cstddef>
#include <string_view>

namespace velmo::ledger {

// Pairs a variant's name with its display text. Both views refer to literals, so copying a
// CatalogueText copies two pointer-and-length pairs and never the text itself.
struct CatalogueText {
    // Names are unique within each table but not across them: AccountBorrowOutstanding is in both,
    // so a name alone does not say which catalogue it came from.
    std::string_view name;
    // A "{}" appears only for variants that the JSON reader decodes with data. Custom,
    // BorshIoError, DuplicateInstruction and InsufficientFundsForRent have one each.
    // InstructionError has two, matching its two-element [index, error] data. Every other display
    // text has none, and the reader requires those variants to carry no data.
    std::string_view display;
};

// Must equal the number of entries below, now 54. An aggregate initializer with a 55th entry fails
// to compile. One entry short still compiles, and the last element is left value-initialized with
// an empty name and an empty display, so the count and the list must change together.
inline constexpr std::size_t INSTRUCTION_ERROR_VARIANTS = 54;
// Same rule as the instruction count: there are 32 entries below, and a missing entry would
// silently leave an empty last element.
inline constexpr std::size_t TRANSACTION_ERROR_VARIANTS = 32;

// Custom at position 25 and BorshIoError at 44 are the only entries here that carry data. The
// early texts are lower case and the later ones capitalized; each is used exactly as written, so
// editing its case or wording changes the text shown for that variant.
inline constexpr std::array<CatalogueText, INSTRUCTION_ERROR_VARIANTS> INSTRUCTION_ERROR_TEXTS{{
    {"GenericError", "generic instruction error"},
    {"InvalidArgument", "invalid program argument"},
    {"InvalidInstructionData", "invalid instruction data"},
    {"InvalidAccountData", "invalid account data for instruction"},
    {"AccountDataTooSmall", "account data too small for instruction"},
    {"InsufficientFunds", "insufficient funds for instruction"},
    {"IncorrectProgramId", "incorrect program id for instruction"},
    {"MissingRequiredSignature", "missing required signature for instruction"},
    {"AccountAlreadyInitialized", "instruction requires an uninitialized account"},
    {"UninitializedAccount", "instruction requires an initialized account"},
    {"UnbalancedInstruction", "sum of account balances before and after instruction do not match"},
    {"ModifiedProgramId", "instruction illegally modified the program id of an account"},
    {"ExternalAccountKelvinSpend", "instruction spent from the balance of an account it does not own"},
    {"ExternalAccountDataModified", "instruction modified data of an account it does not own"},
    {"ReadonlyKelvinChange", "instruction changed the balance of a read-only account"},
    {"ReadonlyDataModified", "instruction modified data of a read-only account"},
    {"DuplicateAccountIndex", "instruction contains duplicate accounts"},
    {"ExecutableModified", "instruction changed executable bit of an account"},
    {"RentEpochModified", "instruction modified rent epoch of an account"},
    {"NotEnoughAccountKeys", "insufficient account keys for instruction"},
    {"AccountDataSizeChanged", "program other than the account's owner changed the size of the account data"},
    {"AccountNotExecutable", "instruction expected an executable account"},
    {"AccountBorrowFailed", "instruction tries to borrow reference for an account which is already borrowed"},
    {"AccountBorrowOutstanding", "instruction left account with an outstanding borrowed reference"},
    {"DuplicateAccountOutOfSync", "instruction modifications of multiply-passed account differ"},
    {"Custom", "custom program error: {}"},
    {"InvalidError", "program returned invalid error code"},
    {"ExecutableDataModified", "instruction changed executable accounts data"},
    {"ExecutableKelvinChange", "instruction changed the balance of an executable account"},
    {"ExecutableAccountNotRentExempt", "executable accounts must be rent exempt"},
    {"UnsupportedProgramId", "Unsupported program id"},
    {"CallDepth", "Cross-program invocation call depth too deep"},
    {"MissingAccount", "An account required by the instruction is missing"},
    {"ReentrancyNotAllowed", "Cross-program invocation reentrancy not allowed for this instruction"},
    {"MaxSeedLengthExceeded", "Length of the seed is too long for address generation"},
    {"InvalidSeeds", "Provided seeds do not result in a valid address"},
    {"InvalidRealloc", "Failed to reallocate account data"},
    {"ComputationalBudgetExceeded", "Computational budget exceeded"},
    {"PrivilegeEscalation", "Cross-program invocation with unauthorized signer or writable account"},
    {"ProgramEnvironmentSetupFailure", "Failed to create program execution environment"},
    {"ProgramFailedToComplete", "Program failed to complete"},
    {"ProgramFailedToCompile", "Program failed to compile"},
    {"Immutable", "Account is immutable"},
    {"IncorrectAuthority", "Incorrect authority provided"},
    {"BorshIoError", "Failed to serialize or deserialize account data: {}"},
    {"AccountNotRentExempt", "An account does not have enough kelvins to be rent-exempt"},
    {"InvalidAccountOwner", "Invalid account owner"},
    {"ArithmeticOverflow", "Program arithmetic overflowed"},
    {"UnsupportedSysvar", "Unsupported sysvar"},
    {"IllegalOwner", "Provided owner is not allowed"},
    {"MaxAccountsDataAllocationsExceeded", "Accounts data allocations exceeded the maximum allowed per transaction"},
    {"MaxAccountsExceeded", "Max accounts exceeded"},
    {"MaxInstructionTraceLengthExceeded", "Max instruction trace length exceeded"},
    {"BuiltinProgramsMustConsumeComputeUnits", "Builtin programs must consume compute units"},
}};

// The entries that carry data are InstructionError at position 9, DuplicateInstruction at 23 and
// InsufficientFundsForRent at 24. ResanitizationNeeded's display is the same as its name.
// InvalidConfigHashPrefix's display is two adjacent literals that the compiler joins into one
// string, with the space written at the end of the first literal as the only separator.
inline constexpr std::array<CatalogueText, TRANSACTION_ERROR_VARIANTS> TRANSACTION_ERROR_TEXTS{{
    {"AccountInUse", "Account in use"},
    {"AccountLoadedTwice", "Account loaded twice"},
    {"AccountNotFound", "Attempt to debit an account but found no record of a prior credit."},
    {"ProgramAccountNotFound", "Attempt to load a program that does not exist"},
    {"InsufficientFundsForFee", "Insufficient funds for fee"},
    {"InvalidAccountForFee", "This account may not be used to pay transaction fees"},
    {"AlreadyProcessed", "This transaction has already been processed"},
    {"TimestampTooStale", "Transaction timestamp in seconds is too stale"},
    {"TimestampInFuture", "Transaction timestamp in seconds is in the future"},
    {"InstructionError", "Error processing Instruction {}: {}"},
    {"InvalidAccountIndex", "Transaction contains an invalid account reference"},
    {"SignatureFailure", "Transaction did not pass signature verification"},
    {"InvalidProgramForExecution", "This program may not be used for executing instructions"},
    {"SanitizeFailure", "Transaction failed to sanitize accounts offsets correctly"},
    {"AccountBorrowOutstanding", "Transaction processing left an account with an outstanding borrowed reference"},
    {"WouldExceedMaxBlockCostLimit", "Transaction would exceed max Block Cost Limit"},
    {"UnsupportedVersion", "Transaction version is unsupported"},
    {"InvalidWritableAccount", "Transaction loads a writable account that cannot be written"},
    {"WouldExceedMaxAccountCostLimit", "Transaction would exceed max account limit within the block"},
    {"WouldExceedAccountDataBlockLimit", "Transaction would exceed account data limit within the block"},
    {"TooManyAccountLocks", "Transaction locked too many accounts"},
    {"InvalidRentPayingAccount", "Transaction leaves an account with a lower balance than rent-exempt minimum"},
    {"WouldExceedMaxVoteCostLimit", "Transaction would exceed max Vote Cost Limit"},
    {"DuplicateInstruction", "Transaction contains a duplicate instruction ({}) that is not allowed"},
    {"InsufficientFundsForRent", "Transaction results in an account ({}) with insufficient funds for rent"},
    {"MaxLoadedAccountsDataSizeExceeded", "Transaction exceeded max loaded accounts data size cap"},
    {"InvalidLoadedAccountsDataSizeLimit", "LoadedAccountsDataSizeLimit set for transaction must be greater than 0."},
    {"ResanitizationNeeded", "ResanitizationNeeded"},
    {"UnbalancedTransaction", "Sum of account balances before and after transaction do not match"},
    {"ProgramCacheHitMaxLimit", "Program cache hit max limit"},
    {"SerializationFailure", "Serialization failure"},
    {"InvalidConfigHashPrefix",
     "Transaction has an invalid config hash prefix. The config hash may have changed or you may be connecting to a "
     "different network. Fetch the current config hash using getRecentValidatorConfigHash and retry."},
}};

/// The field name inside the debug form and the JSON form of `InsufficientFundsForRent`.
inline constexpr std::string_view ACCOUNT_INDEX_FIELD = "account_index";

/// Broken invariant: a program table payload whose offsets or lengths would not fit their u32 fields.
inline constexpr std::string_view PROGRAM_TABLE_TOO_LARGE = "program table payload exceeds 4294967295 bytes";

/// Broken invariant: a variant with data made by the unit constructor; the variant's name follows.
inline constexpr std::string_view VARIANT_NEEDS_DATA = "error catalogue variant needs its data: ";

}  // namespace velmo::ledger
