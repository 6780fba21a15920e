// The results about sent transactions: summaries, signature statuses (whose "err" is a TransactionError),
// triggered transactions, the count, the fee, the blockhash check and the configuration hash prefix.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/rpc/http_rpc_client.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_fee_for_message::GetFeeForMessageResponse;
using wire::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse;
using wire::get_signature_statuses::GetSignatureStatusesResponse;
using wire::get_transaction_count::GetTransactionCountResponse;
using wire::get_transactions::GetTransactionsResponse;
using wire::get_triggered_transactions::GetTriggeredTransactionsResponse;
using wire::is_blockhash_valid::IsBlockhashValidResponse;
using testing::expect_errors;
using testing::expect_round_trips;

TEST(WireTransactionStatusTest, ListsRoundTrip) {
    // The first summary lists its keys in reverse, and the written form puts them back in member
    // order. blockTime may be negative, and err is kept as given. The positional summary's seven
    // elements are signature, slot, blockHeight, blockTime, err, memo, version, and its nulls are
    // written as null.
    expect_round_trips<GetTransactionsResponse>({
        {"summaries-in-any-key-order",
         R"({"context": {"slot": 9}, "value": [{"version": "0", "memo": "m", "err": {"InstructionError":)"
         R"( [1, "GenericError"]}, "blockTime": -3, "blockHeight": 7, "slot": 8, "signature": "Sig1"},)"
         R"( ["Sig2", 1, 2, null, null, null, null]]})",
         R"({"context":{"slot":9,"api_version":null},"value":[{"signature":"Sig1","slot":8,"blockHeight":7,)"
         R"("blockTime":-3,"err":{"InstructionError":[1,"GenericError"]},"memo":"m","version":"0"},)"
         R"({"signature":"Sig2","slot":1,"blockHeight":2,"blockTime":null,"err":null,"memo":null,"version":null}]})"},
    });
    // This record writes "version":0 when the reply has none. An err is read either as a map such
    // as {"InstructionError": [...]} or as a bare name. In the positional status [49,
    // "AccountInUse", false] the order is slot, err, executed.
    expect_round_trips<GetSignatureStatusesResponse>({
        {"statuses",
         R"({"context": {"slot": 50}, "value": [{"slot": 48, "err": null, "executed": true},)"
         R"( {"slot": 49, "err": {"InstructionError": [2, {"Custom": 6000}]}, "executed": false},)"
         R"( [49, "AccountInUse", false]]})",
         R"({"version":0,"context":{"slot":50,"api_version":null},"value":[{"slot":48,"err":null,"executed":true},)"
         R"({"slot":49,"err":{"InstructionError":[2,{"Custom":6000}]},"executed":false},)"
         R"({"slot":49,"err":"AccountInUse","executed":false}]})"},
        {"empty", R"({"context": {"slot": 50}, "value": []})",
         R"({"version":0,"context":{"slot":50,"api_version":null},"value":[]})"},
    });
    // The "context" member is skipped and not written, while "version" is written as 0. The
    // positional element is signature, then blockNumber.
    expect_round_trips<GetTriggeredTransactionsResponse>({
        {"context-key-skipped",
         R"({"context": {"slot": 1}, "transactions": [{"signature": "S1", "blockNumber": 3}, ["S2", 4]]})",
         R"({"version":0,"transactions":[{"signature":"S1","blockNumber":3},{"signature":"S2","blockNumber":4}]})"},
    });
    const auto statuses = testing::read<GetSignatureStatusesResponse>(
        R"({"context": {"slot": 50}, "value": [{"slot": 49, "err": {"InstructionError": [2, {"Custom": 6000}]},)"
        R"( "executed": false}]})");
    ASSERT_TRUE(statuses.value[0].err.has_value());
    // Instruction 2 is printed in decimal and the custom code in hex, so 6000 appears as 0x1770.
    EXPECT_EQ(statuses.value[0].err->to_string(), "Error processing Instruction 2: custom program error: 0x1770");
}

TEST(WireTransactionStatusTest, ScalarResultsRoundTrip) {
    // As with statuses, an absent version is written as 0.
    expect_round_trips<GetTransactionCountResponse>({
        {"count", R"({"context": {"slot": 1}, "value": 42})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":42})"},
    });
    // In the positional form the elements are version, context, value, and the context itself is
    // positional [slot, api_version]. So [2, [1, "v"], 5000] gives version 2, slot 1, api_version
    // "v". A null value and an absent value both write as null.
    expect_round_trips<GetFeeForMessageResponse>({
        {"fee", R"([2, [1, "v"], 5000])", R"({"version":2,"context":{"slot":1,"api_version":"v"},"value":5000})"},
        {"fee-null", R"({"context": {"slot": 1}, "value": null})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":null})"},
        {"fee-absent", R"({"context": {"slot": 1}})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":null})"},
    });
    // This record has no version member. The string "x" is therefore skipped without a type check,
    // and nothing is written for it.
    expect_round_trips<IsBlockhashValidResponse>({
        {"version-skipped-whatever-it-holds", R"({"version": "x", "context": {"slot": 3}, "value": true})",
         R"({"context":{"slot":3,"api_version":null},"value":true})"},
    });
    // 18446744073709551615 is the u64 maximum. The reply has no context and none is written, while
    // the version defaults to 0.
    expect_round_trips<GetRecentValidatorConfigHashResponse>({
        {"largest-prefix", R"({"configHashPrefix": 18446744073709551615})",
         R"({"version":0,"configHashPrefix":18446744073709551615})"},
    });
}

TEST(WireTransactionStatusTest, RefusesBadShapes) {
    // For this record, both "[]" and "[0]" report length 1 against three elements: version,
    // context, value.
    expect_errors<GetTransactionCountResponse>({
        {"value-negative", R"({"context": {"slot": 1}, "value": -1})", "invalid value: integer `-1`, expected u64"},
        {"value-fraction", R"({"context": {"slot": 1}, "value": 4.5})",
         "invalid type: floating point `4.5`, expected u64"},
        {"empty-array", "[]", "invalid length 1, expected struct GetTransactionCountResponse with 3 elements"},
        {"version-only", "[0]", "invalid length 1, expected struct GetTransactionCountResponse with 3 elements"},
    });
    // The value may be absent, but the context may not.
    expect_errors<GetFeeForMessageResponse>({
        {"no-context", R"({"value": 1})", "missing field `context`"},
    });
    // Without a version member, the positional form counts two elements, context and value, and an
    // empty array reports length 0.
    expect_errors<IsBlockhashValidResponse>({
        {"value-number", R"({"context": {"slot": 1}, "value": 1})", "invalid type: integer `1`, expected a boolean"},
        {"value-text", R"({"context": {"slot": 1}, "value": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        {"empty-array", "[]", "invalid length 0, expected struct IsBlockhashValidResponse with 2 elements"},
    });
    // A null status inside the list is refused. An unknown error name gets the full list of
    // accepted names, in that order. {"AccountInUse": 1} is refused because that name takes no
    // value. That status is also missing "executed", yet the err error is the one reported, so a
    // member's type is checked first.
    expect_errors<GetSignatureStatusesResponse>({
        {"null-status", R"({"context": {"slot": 1}, "value": [{"slot": 1, "executed": true}, null]})",
         "invalid type: null, expected struct GetIndividualSignatureStatus"},
        {"unknown-error-name", R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": "Nope", "executed": true}]})",
         "unknown variant `Nope`, expected one of `AccountInUse`, `AccountLoadedTwice`, `AccountNotFound`, "
         "`ProgramAccountNotFound`, `InsufficientFundsForFee`, `InvalidAccountForFee`, `AlreadyProcessed`, "
         "`TimestampTooStale`, `TimestampInFuture`, `InstructionError`, `InvalidAccountIndex`, `SignatureFailure`, "
         "`InvalidProgramForExecution`, `SanitizeFailure`, `AccountBorrowOutstanding`, "
         "`WouldExceedMaxBlockCostLimit`, `UnsupportedVersion`, `InvalidWritableAccount`, "
         "`WouldExceedMaxAccountCostLimit`, `WouldExceedAccountDataBlockLimit`, `TooManyAccountLocks`, "
         "`InvalidRentPayingAccount`, `WouldExceedMaxVoteCostLimit`, `DuplicateInstruction`, "
         "`InsufficientFundsForRent`, `MaxLoadedAccountsDataSizeExceeded`, `InvalidLoadedAccountsDataSizeLimit`, "
         "`ResanitizationNeeded`, `UnbalancedTransaction`, `ProgramCacheHitMaxLimit`, `SerializationFailure`, "
         "`InvalidConfigHashPrefix`"},
        {"missing-executed", R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": null}]})",
         "missing field `executed`"},
        {"bad-err-before-missing-executed",
         R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": {"AccountInUse": 1}}]})",
         "invalid type: integer `1`, expected unit"},
        {"status-short", R"({"context": {"slot": 1}, "value": [[1, null]]})",
         "invalid length 2, expected struct GetIndividualSignatureStatus with 3 elements"},
    });
    // A summary's version is a string, so 0 is refused. A positional summary needs all seven
    // elements, with none left off at the end.
    expect_errors<GetTransactionsResponse>({
        {"version-number", R"({"context": {"slot": 1}, "value": [{"signature": "S", "slot": 1, "blockHeight": 1,)"
                           R"( "version": 0}]})",
         "invalid type: integer `0`, expected a string"},
        {"six-elements", R"({"context": {"slot": 1}, "value": [["S", 1, 1, null, null, null]]})",
         "invalid length 6, expected struct TransactionInfo with 7 elements"},
        {"empty-array", "[]", "invalid length 0, expected struct GetTransactionsResponse with 2 elements"},
    });
    // Here the context is optional but "transactions" is required. An element given as a string is
    // refused rather than taken as a signature.
    expect_errors<GetTriggeredTransactionsResponse>({
        {"no-transactions", R"({"context": {"slot": 1}})", "missing field `transactions`"},
        {"element-text", R"({"transactions": ["S"]})", "invalid type: string \"S\", expected struct TriggeredTransaction"},
    });
    // The positional form of this record counts version and prefix, so a single element is too
    // short.
    expect_errors<GetRecentValidatorConfigHashResponse>({
        {"prefix-negative", R"({"configHashPrefix": -1})", "invalid value: integer `-1`, expected u64"},
        {"one-element", "[0]",
         "invalid length 1, expected struct GetRecentValidatorConfigHashResponse with 2 elements"},
    });
}

}  // namespace
}  // namespace velmo::rpc
