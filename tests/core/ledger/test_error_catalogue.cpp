// The two error catalogues: every variant's display and debug text, and the variants with data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"
#include "core/panic.hpp"

namespace {

using velmo::ledger::InstructionError;
using velmo::ledger::InstructionErrorKind;
using velmo::ledger::TransactionError;
using velmo::ledger::TransactionErrorKind;

// A row for a variant without data. name must match both the *_error_name text and debug(), and
// display the to_string() text. An empty display marks a variant that carries data.
struct UnitCase {
    std::string_view name;  // also the debug form
    std::string_view display;
};

// Variants without data, in declaration order, with the chain's display texts.
constexpr UnitCase INSTRUCTION_UNIT_VARIANTS[] = {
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
    {"Custom", ""},  // carries data: see below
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
    {"BorshIoError", ""},  // carries data: see below
    {"AccountNotRentExempt", "An account does not have enough kelvins to be rent-exempt"},
    {"InvalidAccountOwner", "Invalid account owner"},
    {"ArithmeticOverflow", "Program arithmetic overflowed"},
    {"UnsupportedSysvar", "Unsupported sysvar"},
    {"IllegalOwner", "Provided owner is not allowed"},
    {"MaxAccountsDataAllocationsExceeded", "Accounts data allocations exceeded the maximum allowed per transaction"},
    {"MaxAccountsExceeded", "Max accounts exceeded"},
    {"MaxInstructionTraceLengthExceeded", "Max instruction trace length exceeded"},
    {"BuiltinProgramsMustConsumeComputeUnits", "Builtin programs must consume compute units"},
};

// As with the instruction table, row i is checked against the kind whose value is i. Rows must
// therefore stay in the enum's declaration order, since inserting or removing one shifts every
// later comparison.
constexpr UnitCase TRANSACTION_UNIT_VARIANTS[] = {
    {"AccountInUse", "Account in use"},
    {"AccountLoadedTwice", "Account loaded twice"},
    {"AccountNotFound", "Attempt to debit an account but found no record of a prior credit."},
    {"ProgramAccountNotFound", "Attempt to load a program that does not exist"},
    {"InsufficientFundsForFee", "Insufficient funds for fee"},
    {"InvalidAccountForFee", "This account may not be used to pay transaction fees"},
    {"AlreadyProcessed", "This transaction has already been processed"},
    {"TimestampTooStale", "Transaction timestamp in seconds is too stale"},
    {"TimestampInFuture", "Transaction timestamp in seconds is in the future"},
    {"InstructionError", ""},  // carries data: see below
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
    {"DuplicateInstruction", ""},  // carries data: see below
    {"InsufficientFundsForRent", ""},  // carries data: see below
    {"MaxLoadedAccountsDataSizeExceeded", "Transaction exceeded max loaded accounts data size cap"},
    {"InvalidLoadedAccountsDataSizeLimit", "LoadedAccountsDataSizeLimit set for transaction must be greater than 0."},
    {"ResanitizationNeeded", "ResanitizationNeeded"},
    {"UnbalancedTransaction", "Sum of account balances before and after transaction do not match"},
    {"ProgramCacheHitMaxLimit", "Program cache hit max limit"},
    {"SerializationFailure", "Serialization failure"},
    {"InvalidConfigHashPrefix",
     "Transaction has an invalid config hash prefix. The config hash may have changed or you may be connecting to a "
     "different network. Fetch the current config hash using getRecentValidatorConfigHash and retry."},
};

// An empty display is the marker for a data-carrying variant. It works because no unit variant in
// either table has an empty display.
bool carries_data(std::string_view display) { return display.empty(); }

// The size assertion catches a row added or lost before the index-to-kind cast misaligns every
// row. static_cast<InstructionErrorKind>(i) assumes kinds numbered 0 to 53 without gaps.
TEST(InstructionErrorTest, UnitVariantsDisplayAndDebugInDeclarationOrder) {
    ASSERT_EQ(std::size(INSTRUCTION_UNIT_VARIANTS), 54U);
    for (std::size_t i = 0; i < std::size(INSTRUCTION_UNIT_VARIANTS); ++i) {
        const UnitCase& c = INSTRUCTION_UNIT_VARIANTS[i];
        SCOPED_TRACE(c.name);
        const auto kind = static_cast<InstructionErrorKind>(i);
        // The name is checked before the data test, so data-carrying kinds have their names
        // verified too.
        EXPECT_EQ(velmo::ledger::instruction_error_name(kind), c.name);
        if (carries_data(c.display)) {
            // Custom and BorshIoError need their data, so building them from the kind alone must
            // throw Panic. They are built through their factories in VariantsWithData instead.
            EXPECT_THROW(InstructionError{kind}, velmo::Panic);
            continue;
        }
        // Only unit kinds reach here. to_string gives the display text and debug the bare variant
        // name.
        const InstructionError error(kind);
        EXPECT_EQ(error.to_string(), c.display);
        EXPECT_EQ(error.debug(), c.name);
    }
}

// The same check for the 32 transaction kinds. InstructionError, DuplicateInstruction and
// InsufficientFundsForRent are the ones that must panic when built from the kind alone.
TEST(TransactionErrorTest, UnitVariantsDisplayAndDebugInDeclarationOrder) {
    ASSERT_EQ(std::size(TRANSACTION_UNIT_VARIANTS), 32U);
    for (std::size_t i = 0; i < std::size(TRANSACTION_UNIT_VARIANTS); ++i) {
        const UnitCase& c = TRANSACTION_UNIT_VARIANTS[i];
        SCOPED_TRACE(c.name);
        const auto kind = static_cast<TransactionErrorKind>(i);
        EXPECT_EQ(velmo::ledger::transaction_error_name(kind), c.name);
        if (carries_data(c.display)) {
            EXPECT_THROW(TransactionError{kind}, velmo::Panic);
            continue;
        }
        const TransactionError error(kind);
        EXPECT_EQ(error.to_string(), c.display);
        EXPECT_EQ(error.debug(), c.name);
    }
}

// Holds a fully built TransactionError together with its expected to_string() and debug() texts.
struct DataCase {
    std::string_view name;
    TransactionError error;
    std::string_view display;
    std::string_view debug;
};

TEST(TransactionErrorTest, VariantsWithData) {
    // The display wraps the inner error as "Error processing Instruction <index>: <inner
    // display>", and index 255 is accepted. Custom codes show in unpadded lowercase hex in the
    // display (6000 = 0x1770, 0 = 0x0, 4294967295 = 0xffffffff) but in decimal in the debug form.
    // A BorshIoError message appears raw in the display, while debug quotes it and escapes the
    // quote, backslash and newline. DuplicateInstruction debugs in tuple form, and
    // InsufficientFundsForRent with the named field account_index.
    const DataCase cases[] = {
        {"instruction-generic", TransactionError::instruction_error(0, InstructionError(InstructionErrorKind::GenericError)),
         "Error processing Instruction 0: generic instruction error", "InstructionError(0, GenericError)"},
        {"instruction-custom-6000", TransactionError::instruction_error(2, InstructionError::custom(6000)),
         "Error processing Instruction 2: custom program error: 0x1770", "InstructionError(2, Custom(6000))"},
        {"instruction-custom-zero", TransactionError::instruction_error(255, InstructionError::custom(0)),
         "Error processing Instruction 255: custom program error: 0x0", "InstructionError(255, Custom(0))"},
        {"instruction-custom-max", TransactionError::instruction_error(7, InstructionError::custom(4294967295U)),
         "Error processing Instruction 7: custom program error: 0xffffffff", "InstructionError(7, Custom(4294967295))"},
        {"instruction-borsh", TransactionError::instruction_error(1, InstructionError::borsh_io_error("eof")),
         "Error processing Instruction 1: Failed to serialize or deserialize account data: eof",
         "InstructionError(1, BorshIoError(\"eof\"))"},
        {"instruction-borsh-escaped", TransactionError::instruction_error(1, InstructionError::borsh_io_error("a\"b\\c\n")),
         "Error processing Instruction 1: Failed to serialize or deserialize account data: a\"b\\c\n",
         "InstructionError(1, BorshIoError(\"a\\\"b\\\\c\\n\"))"},
        {"duplicate-instruction", TransactionError::duplicate_instruction(3),
         "Transaction contains a duplicate instruction (3) that is not allowed", "DuplicateInstruction(3)"},
        {"insufficient-funds-for-rent", TransactionError::insufficient_funds_for_rent(4),
         "Transaction results in an account (4) with insufficient funds for rent",
         "InsufficientFundsForRent { account_index: 4 }"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.to_string(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

TEST(TransactionErrorTest, DataIsKeptAndCompared) {
    const auto error = TransactionError::instruction_error(2, InstructionError::custom(6000));
    EXPECT_EQ(error.kind(), TransactionErrorKind::InstructionError);
    // index() returns the instruction index given to the factory.
    EXPECT_EQ(error.index(), 2);
    // ASSERT first, because dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(error.instruction_error().has_value());
    EXPECT_EQ(error.instruction_error()->custom_code(), 6000U);
    // A separately built error with the same index and code compares equal. Changing only the code
    // or only the index must make the errors unequal, so equality weighs both.
    EXPECT_EQ(error, TransactionError::instruction_error(2, InstructionError::custom(6000)));
    EXPECT_NE(error, TransactionError::instruction_error(2, InstructionError::custom(6001)));
    EXPECT_NE(error, TransactionError::instruction_error(3, InstructionError::custom(6000)));
    // Same number 3 but different kinds: the kind alone must make them unequal.
    EXPECT_NE(TransactionError::duplicate_instruction(3), TransactionError::insufficient_funds_for_rent(3));
}

}  // namespace
