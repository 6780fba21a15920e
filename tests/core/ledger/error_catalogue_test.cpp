// The two error catalogues as tables: every variant in declaration order with its debug and display texts,
// variants with data shown with one sample of their data.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"
#include "panic_text.hpp"

namespace {

using velmo::ledger::InstructionError;
using velmo::ledger::TransactionError;
using velmo::ledger::testing::panic_text;
using IK = velmo::ledger::InstructionErrorKind;
using TK = velmo::ledger::TransactionErrorKind;

// The variant's name is the debug form up to its data.
template <class Error>
struct Row {
    // The variant under test, built either with the kind-only constructor or with one of the
    // factories that carry data, such as custom or borsh_io_error.
    Error error;
    // The exact expected debug() text. expect_catalogue also cuts the expected name() from it, so
    // the name must come first, followed by "(" or " " when the variant has data.
    std::string_view debug;
    // The exact expected to_string() text. Its capitals, full stops and wording vary from row to
    // row, and are checked letter for letter.
    std::string_view display;
};

// Row i is variant i: the names and texts are the chain's, letter for letter.
const Row<InstructionError> INSTRUCTION_ERRORS[] = {
    {InstructionError(IK::GenericError), "GenericError", "generic instruction error"},
    {InstructionError(IK::InvalidArgument), "InvalidArgument", "invalid program argument"},
    {InstructionError(IK::InvalidInstructionData), "InvalidInstructionData", "invalid instruction data"},
    {InstructionError(IK::InvalidAccountData), "InvalidAccountData", "invalid account data for instruction"},
    {InstructionError(IK::AccountDataTooSmall), "AccountDataTooSmall", "account data too small for instruction"},
    {InstructionError(IK::InsufficientFunds), "InsufficientFunds", "insufficient funds for instruction"},
    {InstructionError(IK::IncorrectProgramId), "IncorrectProgramId", "incorrect program id for instruction"},
    {InstructionError(IK::MissingRequiredSignature), "MissingRequiredSignature",
     "missing required signature for instruction"},
    {InstructionError(IK::AccountAlreadyInitialized), "AccountAlreadyInitialized",
     "instruction requires an uninitialized account"},
    {InstructionError(IK::UninitializedAccount), "UninitializedAccount", "instruction requires an initialized account"},
    {InstructionError(IK::UnbalancedInstruction), "UnbalancedInstruction",
     "sum of account balances before and after instruction do not match"},
    {InstructionError(IK::ModifiedProgramId), "ModifiedProgramId",
     "instruction illegally modified the program id of an account"},
    {InstructionError(IK::ExternalAccountKelvinSpend), "ExternalAccountKelvinSpend",
     "instruction spent from the balance of an account it does not own"},
    {InstructionError(IK::ExternalAccountDataModified), "ExternalAccountDataModified",
     "instruction modified data of an account it does not own"},
    {InstructionError(IK::ReadonlyKelvinChange), "ReadonlyKelvinChange",
     "instruction changed the balance of a read-only account"},
    {InstructionError(IK::ReadonlyDataModified), "ReadonlyDataModified",
     "instruction modified data of a read-only account"},
    {InstructionError(IK::DuplicateAccountIndex), "DuplicateAccountIndex", "instruction contains duplicate accounts"},
    {InstructionError(IK::ExecutableModified), "ExecutableModified",
     "instruction changed executable bit of an account"},
    {InstructionError(IK::RentEpochModified), "RentEpochModified", "instruction modified rent epoch of an account"},
    {InstructionError(IK::NotEnoughAccountKeys), "NotEnoughAccountKeys", "insufficient account keys for instruction"},
    {InstructionError(IK::AccountDataSizeChanged), "AccountDataSizeChanged",
     "program other than the account's owner changed the size of the account data"},
    {InstructionError(IK::AccountNotExecutable), "AccountNotExecutable", "instruction expected an executable account"},
    {InstructionError(IK::AccountBorrowFailed), "AccountBorrowFailed",
     "instruction tries to borrow reference for an account which is already borrowed"},
    {InstructionError(IK::AccountBorrowOutstanding), "AccountBorrowOutstanding",
     "instruction left account with an outstanding borrowed reference"},
    {InstructionError(IK::DuplicateAccountOutOfSync), "DuplicateAccountOutOfSync",
     "instruction modifications of multiply-passed account differ"},
    {InstructionError::custom(6000), "Custom(6000)", "custom program error: 0x1770"},
    {InstructionError(IK::InvalidError), "InvalidError", "program returned invalid error code"},
    {InstructionError(IK::ExecutableDataModified), "ExecutableDataModified",
     "instruction changed executable accounts data"},
    {InstructionError(IK::ExecutableKelvinChange), "ExecutableKelvinChange",
     "instruction changed the balance of an executable account"},
    {InstructionError(IK::ExecutableAccountNotRentExempt), "ExecutableAccountNotRentExempt",
     "executable accounts must be rent exempt"},
    {InstructionError(IK::UnsupportedProgramId), "UnsupportedProgramId", "Unsupported program id"},
    {InstructionError(IK::CallDepth), "CallDepth", "Cross-program invocation call depth too deep"},
    {InstructionError(IK::MissingAccount), "MissingAccount", "An account required by the instruction is missing"},
    {InstructionError(IK::ReentrancyNotAllowed), "ReentrancyNotAllowed",
     "Cross-program invocation reentrancy not allowed for this instruction"},
    {InstructionError(IK::MaxSeedLengthExceeded), "MaxSeedLengthExceeded",
     "Length of the seed is too long for address generation"},
    {InstructionError(IK::InvalidSeeds), "InvalidSeeds", "Provided seeds do not result in a valid address"},
    {InstructionError(IK::InvalidRealloc), "InvalidRealloc", "Failed to reallocate account data"},
    {InstructionError(IK::ComputationalBudgetExceeded), "ComputationalBudgetExceeded", "Computational budget exceeded"},
    {InstructionError(IK::PrivilegeEscalation), "PrivilegeEscalation",
     "Cross-program invocation with unauthorized signer or writable account"},
    {InstructionError(IK::ProgramEnvironmentSetupFailure), "ProgramEnvironmentSetupFailure",
     "Failed to create program execution environment"},
    {InstructionError(IK::ProgramFailedToComplete), "ProgramFailedToComplete", "Program failed to complete"},
    {InstructionError(IK::ProgramFailedToCompile), "ProgramFailedToCompile", "Program failed to compile"},
    {InstructionError(IK::Immutable), "Immutable", "Account is immutable"},
    {InstructionError(IK::IncorrectAuthority), "IncorrectAuthority", "Incorrect authority provided"},
    {InstructionError::borsh_io_error("eof"), "BorshIoError(\"eof\")",
     "Failed to serialize or deserialize account data: eof"},
    {InstructionError(IK::AccountNotRentExempt), "AccountNotRentExempt",
     "An account does not have enough kelvins to be rent-exempt"},
    {InstructionError(IK::InvalidAccountOwner), "InvalidAccountOwner", "Invalid account owner"},
    {InstructionError(IK::ArithmeticOverflow), "ArithmeticOverflow", "Program arithmetic overflowed"},
    {InstructionError(IK::UnsupportedSysvar), "UnsupportedSysvar", "Unsupported sysvar"},
    {InstructionError(IK::IllegalOwner), "IllegalOwner", "Provided owner is not allowed"},
    {InstructionError(IK::MaxAccountsDataAllocationsExceeded), "MaxAccountsDataAllocationsExceeded",
     "Accounts data allocations exceeded the maximum allowed per transaction"},
    {InstructionError(IK::MaxAccountsExceeded), "MaxAccountsExceeded", "Max accounts exceeded"},
    {InstructionError(IK::MaxInstructionTraceLengthExceeded), "MaxInstructionTraceLengthExceeded",
     "Max instruction trace length exceeded"},
    {InstructionError(IK::BuiltinProgramsMustConsumeComputeUnits), "BuiltinProgramsMustConsumeComputeUnits",
     "Builtin programs must consume compute units"},
};

// The variants with data sit at their own positions in the kind order, each with one sample
// payload. For example, the InstructionError row wraps Custom(6000) with instruction index 2. Its
// display is "Error processing Instruction 2: " followed by the inner error's own display. The
// last row's text is built from two adjacent string literals, which the compiler joins into one
// string.
const Row<TransactionError> TRANSACTION_ERRORS[] = {
    {TransactionError(TK::AccountInUse), "AccountInUse", "Account in use"},
    {TransactionError(TK::AccountLoadedTwice), "AccountLoadedTwice", "Account loaded twice"},
    {TransactionError(TK::AccountNotFound), "AccountNotFound",
     "Attempt to debit an account but found no record of a prior credit."},
    {TransactionError(TK::ProgramAccountNotFound), "ProgramAccountNotFound",
     "Attempt to load a program that does not exist"},
    {TransactionError(TK::InsufficientFundsForFee), "InsufficientFundsForFee", "Insufficient funds for fee"},
    {TransactionError(TK::InvalidAccountForFee), "InvalidAccountForFee",
     "This account may not be used to pay transaction fees"},
    {TransactionError(TK::AlreadyProcessed), "AlreadyProcessed", "This transaction has already been processed"},
    {TransactionError(TK::TimestampTooStale), "TimestampTooStale", "Transaction timestamp in seconds is too stale"},
    {TransactionError(TK::TimestampInFuture), "TimestampInFuture", "Transaction timestamp in seconds is in the future"},
    {TransactionError::instruction_error(2, InstructionError::custom(6000)), "InstructionError(2, Custom(6000))",
     "Error processing Instruction 2: custom program error: 0x1770"},
    {TransactionError(TK::InvalidAccountIndex), "InvalidAccountIndex",
     "Transaction contains an invalid account reference"},
    {TransactionError(TK::SignatureFailure), "SignatureFailure", "Transaction did not pass signature verification"},
    {TransactionError(TK::InvalidProgramForExecution), "InvalidProgramForExecution",
     "This program may not be used for executing instructions"},
    {TransactionError(TK::SanitizeFailure), "SanitizeFailure",
     "Transaction failed to sanitize accounts offsets correctly"},
    {TransactionError(TK::AccountBorrowOutstanding), "AccountBorrowOutstanding",
     "Transaction processing left an account with an outstanding borrowed reference"},
    {TransactionError(TK::WouldExceedMaxBlockCostLimit), "WouldExceedMaxBlockCostLimit",
     "Transaction would exceed max Block Cost Limit"},
    {TransactionError(TK::UnsupportedVersion), "UnsupportedVersion", "Transaction version is unsupported"},
    {TransactionError(TK::InvalidWritableAccount), "InvalidWritableAccount",
     "Transaction loads a writable account that cannot be written"},
    {TransactionError(TK::WouldExceedMaxAccountCostLimit), "WouldExceedMaxAccountCostLimit",
     "Transaction would exceed max account limit within the block"},
    {TransactionError(TK::WouldExceedAccountDataBlockLimit), "WouldExceedAccountDataBlockLimit",
     "Transaction would exceed account data limit within the block"},
    {TransactionError(TK::TooManyAccountLocks), "TooManyAccountLocks", "Transaction locked too many accounts"},
    {TransactionError(TK::InvalidRentPayingAccount), "InvalidRentPayingAccount",
     "Transaction leaves an account with a lower balance than rent-exempt minimum"},
    {TransactionError(TK::WouldExceedMaxVoteCostLimit), "WouldExceedMaxVoteCostLimit",
     "Transaction would exceed max Vote Cost Limit"},
    {TransactionError::duplicate_instruction(3), "DuplicateInstruction(3)",
     "Transaction contains a duplicate instruction (3) that is not allowed"},
    {TransactionError::insufficient_funds_for_rent(4), "InsufficientFundsForRent { account_index: 4 }",
     "Transaction results in an account (4) with insufficient funds for rent"},
    {TransactionError(TK::MaxLoadedAccountsDataSizeExceeded), "MaxLoadedAccountsDataSizeExceeded",
     "Transaction exceeded max loaded accounts data size cap"},
    {TransactionError(TK::InvalidLoadedAccountsDataSizeLimit), "InvalidLoadedAccountsDataSizeLimit",
     "LoadedAccountsDataSizeLimit set for transaction must be greater than 0."},
    {TransactionError(TK::ResanitizationNeeded), "ResanitizationNeeded", "ResanitizationNeeded"},
    {TransactionError(TK::UnbalancedTransaction), "UnbalancedTransaction",
     "Sum of account balances before and after transaction do not match"},
    {TransactionError(TK::ProgramCacheHitMaxLimit), "ProgramCacheHitMaxLimit", "Program cache hit max limit"},
    {TransactionError(TK::SerializationFailure), "SerializationFailure", "Serialization failure"},
    {TransactionError(TK::InvalidConfigHashPrefix), "InvalidConfigHashPrefix",
     "Transaction has an invalid config hash prefix. The config hash may have changed or you may be connecting to a "
     "different network. Fetch the current config hash using getRecentValidatorConfigHash and retry."},
};

// Each catalogue's row count is its variant count, so every variant has its row.
static_assert(std::size(INSTRUCTION_ERRORS) == 54);
// Both asserts only compare array lengths with literals. Adding a kind means adding its row at the
// matching position and raising the literal, or the kind-index check or this assert fails.
static_assert(std::size(TRANSACTION_ERRORS) == 32);

// Takes the array by reference, so N is deduced from the table itself and the loop covers every
// row without a separate count.
template <class Error, std::size_t N>
void expect_catalogue(const Row<Error> (&rows)[N]) {
    // The index i doubles as the expected numeric kind. A row that is out of place therefore fails
    // even if its texts are right.
    for (std::size_t i = 0; i < N; ++i) {
        const Row<Error>& row = rows[i];
        // Labels any failure in this iteration with the row's debug text, so a failing row can be
        // found by name.
        SCOPED_TRACE(row.debug);
        // Requires the enum's underlying values to run 0, 1, 2 and so on in declaration order.
        // Inserting or reordering an enumerator without moving its row breaks this check.
        EXPECT_EQ(static_cast<std::size_t>(row.error.kind()), i);
        // The name is the debug text cut at the first "(" or space. "Custom(6000)" gives "Custom",
        // and "InsufficientFundsForRent { account_index: 4 }" gives "InsufficientFundsForRent".
        // With neither character, find_first_of returns npos and substr keeps the whole string.
        EXPECT_EQ(row.error.name(), row.debug.substr(0, row.debug.find_first_of("( ")));
        // debug() must reproduce the payload as well. For a string payload that means a quoted
        // form, as in BorshIoError("eof").
        EXPECT_EQ(row.error.debug(), row.debug);
        // Display text is separate from debug text. For Custom(6000) it prints the code as hex,
        // 0x1770, which is 6000 in base 16.
        EXPECT_EQ(row.error.to_string(), row.display);
    }
}

// Runs the table check over all 54 instruction rows.
TEST(ErrorCatalogueTest, InstructionErrors) { expect_catalogue(INSTRUCTION_ERRORS); }

// Runs the same table check over all 32 transaction rows.
TEST(ErrorCatalogueTest, TransactionErrors) { expect_catalogue(TRANSACTION_ERRORS); }

// More samples of the variants with data: the edges of each payload.
TEST(ErrorCatalogueTest, VariantsWithData) {
    // A local table type that carries its own label, because these rows are all TransactionError
    // values and no kind-index check applies.
    struct Case {
        // A label used only in SCOPED_TRACE. It is never compared with the error.
        std::string_view name;
        TransactionError error;
        std::string_view debug;
        std::string_view display;
    };
    // Custom(0) prints as "0x0", with no padding. 4294967295 prints as "0xffffffff", in lowercase
    // hex. The escaped Borsh case shows that debug() escapes a quote, a backslash and a newline,
    // while to_string() keeps the raw characters. An empty Borsh text still gives the quotes in
    // debug and ends the display right after ": ".
    const Case cases[] = {
        {"instruction-custom-zero", TransactionError::instruction_error(255, InstructionError::custom(0)),
         "InstructionError(255, Custom(0))", "Error processing Instruction 255: custom program error: 0x0"},
        {"instruction-custom-max", TransactionError::instruction_error(7, InstructionError::custom(4294967295U)),
         "InstructionError(7, Custom(4294967295))", "Error processing Instruction 7: custom program error: 0xffffffff"},
        {"instruction-borsh-escaped",
         TransactionError::instruction_error(1, InstructionError::borsh_io_error("a\"b\\c\n")),
         "InstructionError(1, BorshIoError(\"a\\\"b\\\\c\\n\"))",
         "Error processing Instruction 1: Failed to serialize or deserialize account data: a\"b\\c\n"},
        {"instruction-borsh-empty", TransactionError::instruction_error(0, InstructionError::borsh_io_error("")),
         "InstructionError(0, BorshIoError(\"\"))",
         "Error processing Instruction 0: Failed to serialize or deserialize account data: "},
        {"duplicate-instruction-zero", TransactionError::duplicate_instruction(0), "DuplicateInstruction(0)",
         "Transaction contains a duplicate instruction (0) that is not allowed"},
        {"insufficient-funds-for-rent-max", TransactionError::insufficient_funds_for_rent(255),
         "InsufficientFundsForRent { account_index: 255 }",
         "Transaction results in an account (255) with insufficient funds for rent"},
    };
    // Only debug and display are checked here. Kind order and name are already covered by the
    // table tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner error's debug text is nested unchanged inside the outer
        // "InstructionError(index, ...)" form, including its escapes.
        EXPECT_EQ(c.error.debug(), c.debug);
        EXPECT_EQ(c.error.to_string(), c.display);
    }
}

// A variant with data made without its data is a broken invariant, never a value with made-up data.
TEST(ErrorCatalogueTest, UnitConstructorRefusesVariantsWithData) {
    // Each case pairs a construction that must fail with the exact failure text expected.
    struct Case {
        std::string_view name;
        // std::function lets lambdas of different closure types share one array. panic_text is
        // handed each one to run.
        std::function<void()> make;
        std::string_view text;
    };
    // Each lambda calls the kind-only constructor with one of the five kinds that carry data. The
    // (void) cast discards the temporary, which exists only to trigger the failure. The expected
    // text ends with the kind's name exactly as its debug form begins.
    const Case cases[] = {
        {"custom", [] { (void)InstructionError(IK::Custom); }, "error catalogue variant needs its data: Custom"},
        {"borsh", [] { (void)InstructionError(IK::BorshIoError); },
         "error catalogue variant needs its data: BorshIoError"},
        {"instruction-error", [] { (void)TransactionError(TK::InstructionError); },
         "error catalogue variant needs its data: InstructionError"},
        {"duplicate-instruction", [] { (void)TransactionError(TK::DuplicateInstruction); },
         "error catalogue variant needs its data: DuplicateInstruction"},
        {"insufficient-funds-for-rent", [] { (void)TransactionError(TK::InsufficientFundsForRent); },
         "error catalogue variant needs its data: InsufficientFundsForRent"},
    };
    // The cases cover Custom, BorshIoError, InstructionError, DuplicateInstruction and
    // InsufficientFundsForRent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the captured failure text with the expected one, so both the message prefix and
        // the kind name must match exactly.
        EXPECT_EQ(panic_text(c.make), c.text);
    }
}

// Checks that a payload can be read back and that equality takes every part of the value into
// account.
TEST(ErrorCatalogueTest, DataIsKeptAndCompared) {
    // Uses the same sample as the catalogue row, instruction 2 wrapping Custom(6000).
    const auto error = TransactionError::instruction_error(2, InstructionError::custom(6000));
    // index() returns the instruction index given to the factory.
    EXPECT_EQ(error.index(), 2);
    // instruction_error() yields something with has_value() and operator->. ASSERT stops the test
    // before the dereference on the next line if it is empty.
    ASSERT_TRUE(error.instruction_error().has_value());
    // The custom code survives the wrapping unchanged.
    EXPECT_EQ(error.instruction_error()->custom_code(), 6000U);
    // Two separately built values with the same payload compare equal.
    EXPECT_EQ(error, TransactionError::instruction_error(2, InstructionError::custom(6000)));
    // A different inner code alone makes the values unequal.
    EXPECT_NE(error, TransactionError::instruction_error(2, InstructionError::custom(6001)));
    // A different instruction index alone makes the values unequal.
    EXPECT_NE(error, TransactionError::instruction_error(3, InstructionError::custom(6000)));
    // The same number 3 under two different kinds is unequal, so the kind takes part in equality
    // as well as the payload.
    EXPECT_NE(TransactionError::duplicate_instruction(3), TransactionError::insufficient_funds_for_rent(3));
    // borsh_io_text returns the text given to borsh_io_error.
    EXPECT_EQ(InstructionError::borsh_io_error("eof").borsh_io_text(), "eof");
}

}  // namespace
