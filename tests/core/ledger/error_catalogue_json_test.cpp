// The JSON forms of the error catalogues that node replies carry, and every way a form can be refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/read_error.hpp"
#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"

namespace {

using velmo::ledger::TransactionError;

// Checks how TransactionError, with its nested instruction error, is read from node JSON through
// optional_from_json_value. Each accepted form is checked against both its debug() and to_string()
// text, JSON null must read as no error, and each refused form must throw json::ReadError with
// exactly the expected text. The cases sit in tables of small structs, and each loop wraps its row
// in SCOPED_TRACE so a failure names the row. parse builds an ordered_json, which keeps object
// keys in the order they were written. Malformed JSON text would throw from parse itself, so every
// input here is valid JSON.
nlohmann::ordered_json parse(std::string_view text) { return nlohmann::ordered_json::parse(text); }

// One accepted input. debug is the exact text debug() must give, display is the exact text
// to_string() must give, and name labels the row in failure output.
struct ReadCase {
    std::string_view name;
    std::string_view input;
    std::string_view debug;
    std::string_view display;
};

// A unit variant reads the same from a bare string as from a one-key object whose value is null.
// Custom codes show in decimal in debug text but in hex in display text, so 6000 becomes 0x1770
// and 4294967295, the largest u32, becomes 0xffffffff. Extra keys beside account_index are
// skipped, and ResanitizationNeeded displays as its bare name.
TEST(TransactionErrorJsonTest, Reads) {
    const ReadCase cases[] = {
        {"unit-string", R"("AccountInUse")", "AccountInUse", "Account in use"},
        {"unit-object-null", R"({"AccountInUse": null})", "AccountInUse", "Account in use"},
        {"resanitization", R"("ResanitizationNeeded")", "ResanitizationNeeded", "ResanitizationNeeded"},
        {"last-variant", R"("InvalidConfigHashPrefix")", "InvalidConfigHashPrefix",
         "Transaction has an invalid config hash prefix. The config hash may have changed or you may be connecting "
         "to a different network. Fetch the current config hash using getRecentValidatorConfigHash and retry."},
        {"instruction-generic", R"({"InstructionError": [0, "GenericError"]})", "InstructionError(0, GenericError)",
         "Error processing Instruction 0: generic instruction error"},
        {"instruction-generic-object", R"({"InstructionError": [0, {"GenericError": null}]})",
         "InstructionError(0, GenericError)", "Error processing Instruction 0: generic instruction error"},
        {"instruction-custom", R"({"InstructionError": [2, {"Custom": 6000}]})", "InstructionError(2, Custom(6000))",
         "Error processing Instruction 2: custom program error: 0x1770"},
        {"instruction-custom-max", R"({"InstructionError": [255, {"Custom": 4294967295}]})",
         "InstructionError(255, Custom(4294967295))", "Error processing Instruction 255: custom program error: 0xffffffff"},
        {"instruction-borsh", R"({"InstructionError": [1, {"BorshIoError": "eof"}]})",
         "InstructionError(1, BorshIoError(\"eof\"))",
         "Error processing Instruction 1: Failed to serialize or deserialize account data: eof"},
        {"instruction-last-variant", R"({"InstructionError": [9, "BuiltinProgramsMustConsumeComputeUnits"]})",
         "InstructionError(9, BuiltinProgramsMustConsumeComputeUnits)",
         "Error processing Instruction 9: Builtin programs must consume compute units"},
        {"duplicate-instruction", R"({"DuplicateInstruction": 3})", "DuplicateInstruction(3)",
         "Transaction contains a duplicate instruction (3) that is not allowed"},
        {"insufficient-funds-for-rent", R"({"InsufficientFundsForRent": {"account_index": 4}})",
         "InsufficientFundsForRent { account_index: 4 }",
         "Transaction results in an account (4) with insufficient funds for rent"},
        {"insufficient-funds-other-keys-skipped",
         R"({"InsufficientFundsForRent": {"extra": [1, {"x": null}], "account_index": 255}})",
         "InsufficientFundsForRent { account_index: 255 }",
         "Transaction results in an account (255) with insufficient funds for rent"},
    };
    // SCOPED_TRACE tags every assertion failure raised in this iteration with the case name,
    // because the rows share one test.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TransactionError> error = TransactionError::optional_from_json_value(parse(c.input));
        // ASSERT returns from the whole test on failure, so the next line never dereferences an
        // empty optional, and any later rows go unchecked.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->debug(), c.debug);
        EXPECT_EQ(error->to_string(), c.display);
    }
}

// Null is the one non-string, non-map JSON value that means no error rather than a refusal.
// Numbers, booleans and arrays throw in Refuses.
TEST(TransactionErrorJsonTest, NullIsNoError) {
    EXPECT_EQ(TransactionError::optional_from_json_value(parse("null")), std::nullopt);
}

// One refused input. message is the exact text that ReadError::text() must return for it.
struct FailCase {
    std::string_view name;
    std::string_view input;
    std::string_view message;
};

// The variant list that closes every unknown-transaction-variant message. The expected text
// compares it character for character, so its order and backtick quoting must match the reader's
// message exactly.
constexpr std::string_view ALL_TRANSACTION_VARIANTS =
    "one of `AccountInUse`, `AccountLoadedTwice`, `AccountNotFound`, `ProgramAccountNotFound`, "
    "`InsufficientFundsForFee`, `InvalidAccountForFee`, `AlreadyProcessed`, `TimestampTooStale`, "
    "`TimestampInFuture`, `InstructionError`, `InvalidAccountIndex`, `SignatureFailure`, "
    "`InvalidProgramForExecution`, `SanitizeFailure`, `AccountBorrowOutstanding`, `WouldExceedMaxBlockCostLimit`, "
    "`UnsupportedVersion`, `InvalidWritableAccount`, `WouldExceedMaxAccountCostLimit`, "
    "`WouldExceedAccountDataBlockLimit`, `TooManyAccountLocks`, `InvalidRentPayingAccount`, "
    "`WouldExceedMaxVoteCostLimit`, `DuplicateInstruction`, `InsufficientFundsForRent`, "
    "`MaxLoadedAccountsDataSizeExceeded`, `InvalidLoadedAccountsDataSizeLimit`, `ResanitizationNeeded`, "
    "`UnbalancedTransaction`, `ProgramCacheHitMaxLimit`, `SerializationFailure`, `InvalidConfigHashPrefix`";

// The same kind of list for instruction variants. It closes the message when a name nested inside
// InstructionError is unknown.
constexpr std::string_view ALL_INSTRUCTION_VARIANTS =
    "one of `GenericError`, `InvalidArgument`, `InvalidInstructionData`, `InvalidAccountData`, "
    "`AccountDataTooSmall`, `InsufficientFunds`, `IncorrectProgramId`, `MissingRequiredSignature`, "
    "`AccountAlreadyInitialized`, `UninitializedAccount`, `UnbalancedInstruction`, `ModifiedProgramId`, "
    "`ExternalAccountKelvinSpend`, `ExternalAccountDataModified`, `ReadonlyKelvinChange`, `ReadonlyDataModified`, "
    "`DuplicateAccountIndex`, `ExecutableModified`, `RentEpochModified`, `NotEnoughAccountKeys`, "
    "`AccountDataSizeChanged`, `AccountNotExecutable`, `AccountBorrowFailed`, `AccountBorrowOutstanding`, "
    "`DuplicateAccountOutOfSync`, `Custom`, `InvalidError`, `ExecutableDataModified`, `ExecutableKelvinChange`, "
    "`ExecutableAccountNotRentExempt`, `UnsupportedProgramId`, `CallDepth`, `MissingAccount`, "
    "`ReentrancyNotAllowed`, `MaxSeedLengthExceeded`, `InvalidSeeds`, `InvalidRealloc`, "
    "`ComputationalBudgetExceeded`, `PrivilegeEscalation`, `ProgramEnvironmentSetupFailure`, "
    "`ProgramFailedToComplete`, `ProgramFailedToCompile`, `Immutable`, `IncorrectAuthority`, `BorshIoError`, "
    "`AccountNotRentExempt`, `InvalidAccountOwner`, `ArithmeticOverflow`, `UnsupportedSysvar`, `IllegalOwner`, "
    "`MaxAccountsDataAllocationsExceeded`, `MaxAccountsExceeded`, `MaxInstructionTraceLengthExceeded`, "
    "`BuiltinProgramsMustConsumeComputeUnits`";

// Builds an unknown-variant message. For example, unknown("Nope", ALL_TRANSACTION_VARIANTS) gives
// "unknown variant `Nope`, expected one of `AccountInUse`, …".
std::string unknown(std::string_view name, std::string_view list) {
    return "unknown variant `" + std::string(name) + "`, expected " + std::string(list);
}

// Names are matched case-sensitively, so "accountInUse" counts as an unknown variant, not a near
// miss.
TEST(TransactionErrorJsonTest, Refuses) {
    // These strings are built before the table and stay alive for the whole test, because FailCase
    // only holds string_views into them.
    const std::string unknown_lower = unknown("accountInUse", ALL_TRANSACTION_VARIANTS);
    const std::string unknown_in_object = unknown("Nope", ALL_TRANSACTION_VARIANTS);
    const std::string unknown_instruction = unknown("Bogus", ALL_INSTRUCTION_VARIANTS);
    const std::string unknown_instruction_lower = unknown("genericError", ALL_INSTRUCTION_VARIANTS);
    // Some rows pin down which check runs first. [300] reports the u8 range before the too-short
    // length, and [0, "Bogus", 1] reports the unknown variant before the extra element. An empty
    // tuple is reported as a unit value. Indexes must lie in 0..255, and Custom codes in
    // 0..4294967295.
    const FailCase cases[] = {
        // Shapes of the whole value.
        {"number", "5", "invalid type: integer `5`, expected string or map"},
        {"boolean", "true", "invalid type: boolean `true`, expected string or map"},
        {"array", R"(["AccountInUse"])", "invalid type: sequence, expected string or map"},
        {"empty-object", "{}", "invalid value: map, expected map with a single key"},
        {"two-keys", R"({"AccountInUse": null, "AccountLoadedTwice": null})",
         "invalid value: map, expected map with a single key"},
        {"lower-case-name", R"("accountInUse")", unknown_lower},
        {"unknown-key", R"({"Nope": null})", unknown_in_object},
        // Unit variants.
        {"unit-with-data", R"({"AccountInUse": 1})", "invalid type: integer `1`, expected unit"},
        // Variants with data named by a bare string.
        {"instruction-error-bare", R"("InstructionError")", "invalid type: unit variant, expected tuple variant"},
        {"duplicate-bare", R"("DuplicateInstruction")", "invalid type: unit variant, expected newtype variant"},
        {"rent-bare", R"("InsufficientFundsForRent")", "invalid type: unit variant, expected struct variant"},
        // InstructionError's tuple.
        {"tuple-empty", R"({"InstructionError": []})",
         "invalid type: unit value, expected tuple variant TransactionError::InstructionError"},
        {"tuple-one", R"({"InstructionError": [0]})",
         "invalid length 1, expected tuple variant TransactionError::InstructionError with 2 elements"},
        {"tuple-three", R"({"InstructionError": [0, "GenericError", 7]})",
         "invalid length 3, expected fewer elements in array"},
        {"tuple-not-array", R"({"InstructionError": {"0": "GenericError"}})",
         "invalid type: map, expected tuple variant"},
        {"tuple-null", R"({"InstructionError": null})", "invalid type: null, expected tuple variant"},
        {"index-too-big", R"({"InstructionError": [256, "GenericError"]})",
         "invalid value: integer `256`, expected u8"},
        {"index-negative", R"({"InstructionError": [-1, "GenericError"]})",
         "invalid value: integer `-1`, expected u8"},
        {"index-float", R"({"InstructionError": [1.5, "GenericError"]})",
         "invalid type: floating point `1.5`, expected u8"},
        {"index-string", R"({"InstructionError": ["0", "GenericError"]})",
         "invalid type: string \"0\", expected u8"},
        {"index-error-before-length", R"({"InstructionError": [300]})", "invalid value: integer `300`, expected u8"},
        {"element-error-before-length", R"({"InstructionError": [0, "Bogus", 1]})", unknown_instruction},
        {"nested-lower-case-name", R"({"InstructionError": [0, "genericError"]})", unknown_instruction_lower},
        {"nested-unknown-key", R"({"InstructionError": [0, {"Bogus": null}]})", unknown_instruction},
        // The nested InstructionError.
        {"nested-number", R"({"InstructionError": [0, 5]})", "invalid type: integer `5`, expected string or map"},
        {"nested-two-keys", R"({"InstructionError": [0, {"Custom": 1, "GenericError": null}]})",
         "invalid value: map, expected map with a single key"},
        {"nested-unit-with-data", R"({"InstructionError": [0, {"GenericError": 0}]})",
         "invalid type: integer `0`, expected unit"},
        {"custom-too-big", R"({"InstructionError": [0, {"Custom": 4294967296}]})",
         "invalid value: integer `4294967296`, expected u32"},
        {"custom-negative", R"({"InstructionError": [0, {"Custom": -5}]})",
         "invalid value: integer `-5`, expected u32"},
        {"custom-bare", R"({"InstructionError": [0, "Custom"]})",
         "invalid type: unit variant, expected newtype variant"},
        {"custom-float", R"({"InstructionError": [0, {"Custom": 1.0}]})",
         "invalid type: floating point `1.0`, expected u32"},
        {"custom-null", R"({"InstructionError": [0, {"Custom": null}]})", "invalid type: null, expected u32"},
        {"borsh-not-string", R"({"InstructionError": [0, {"BorshIoError": 1}]})",
         "invalid type: integer `1`, expected a string"},
        {"borsh-bare", R"({"InstructionError": [0, "BorshIoError"]})",
         "invalid type: unit variant, expected newtype variant"},
        // DuplicateInstruction's index.
        {"duplicate-too-big", R"({"DuplicateInstruction": 256})", "invalid value: integer `256`, expected u8"},
        {"duplicate-null", R"({"DuplicateInstruction": null})", "invalid type: null, expected u8"},
        // InsufficientFundsForRent's record.
        {"rent-array", R"({"InsufficientFundsForRent": [4]})", "invalid type: sequence, expected struct variant"},
        {"rent-missing", R"({"InsufficientFundsForRent": {"other": 1}})", "missing field `account_index`"},
        {"rent-too-big", R"({"InsufficientFundsForRent": {"account_index": 256}})",
         "invalid value: integer `256`, expected u8"},
        {"rent-null-index", R"({"InsufficientFundsForRent": {"account_index": null}})",
         "invalid type: null, expected u8"},
    };
    // A row passes only if a ReadError with the exact text is thrown. A normal return, including
    // std::nullopt, is recorded as a failure. Any other exception type escapes this catch and ends
    // the test.
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)TransactionError::optional_from_json_value(parse(c.input));
            // Reached only when the read returned instead of throwing.
            ADD_FAILURE() << "read did not fail";
        } catch (const velmo::json::ReadError& error) {
            // Compares the whole message, so any change to the reader's wording breaks the
            // matching row.
            EXPECT_EQ(error.text(), c.message);
        }
    }
}

}  // namespace
