// Request records as they go on the wire: "version" first, keys in declaration order, each record's own policy for
// unset members (left out or null), the tagged account filter, enumerations and multiaddresses as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/json/writer.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/network.hpp"
#include "core/rpc/request_params.hpp"

namespace velmo::rpc::wire {
namespace {

// The largest 64-bit value, used so that each count, slot and amount is shown to be written as the
// full integer 18446744073709551615 and not rounded or cut to a smaller width.
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// Turns a record into its JSON value and dumps it with no indent, which gives the compact form
// with no spaces after ':' or ','. The expected texts below are written in that form, so one stray
// space in an expected string fails its row.
template <class R>
std::string written(const R& request) {
    return json::to_json_value(request).dump();
}

// Builds a validator whose three multiaddresses are given in forms that are not canonical: a port
// written as 0080 and an IPv6 address written out in full. The epoch-change row expects them
// written as "/tcp/80" and "2001:db8::1". That row therefore checks that the text on the wire is
// the canonical form and not the text the address was made from.
submit_epoch_change::ValidatorInfoRequest validator() {
    // The values go in the record's field order, and the expected output keeps it: stake, the
    // consensus, subdag-sync and network-service addresses, hostname, then the authority,
    // protocol, network and signing keys.
    return {5,
            Multiaddr::from_str("/ip4/192.0.2.1/udp/9000"),
            Multiaddr::from_str("/dns4/sync.example/tcp/0080"),
            Multiaddr::from_str("/ip6/2001:0db8:0000:0000:0000:0000:0000:0001/tcp/8000/http"),
            "host",
            "auth",
            "proto",
            "net",
            "sign"};
}

// Each row compares the whole written text with the expected string. Key order, spacing, and
// whether an unset member is left out or written as null all count toward a match.
TEST(RequestWriterTest, EachRecordAsItGoesOnTheWire) {
    using namespace get_accounts_by_owner;
    // Each row's written text is built when the array is initialised, before the loop and its
    // SCOPED_TRACE. A writer that throws therefore fails the whole test, and no row name is shown.
    struct Case {
        const char* name;
        std::string written;
        const char* expected;
    };
    // The rows show each record's own policy for unset members. GetAllAccountsConfig,
    // GetAccountsByOwnerConfig, GetTransactionsConfig, GetSignaturesForAddressRequest's config and
    // GetHealthRequest's "detailed" leave them out: a config with nothing set writes "{}".
    // GetAccountInfoRequest's config, GetSubscriptionRequest, the rex nonce, GetBlocksRequest's
    // endSlot and GetEpochInfoRequest write null instead. An empty string stays distinct from
    // unset: a nonce of "" is written as "", not null. The tagged filter writes "type" first and
    // then only the members it holds.
    const Case cases[] = {
        // Account and state requests.
        {"balance", written(get_balance::GetBalanceRequest{0, "Addr1"}), R"({"version":0,"address":"Addr1"})"},
        {"account-info-as-the-client-sends-it",
         written(get_account_info::GetAccountInfoRequest{0, "A", get_account_info::GetAccountInfoConfig{}}),
         R"({"version":0,"address":"A","config":{"dataSlice":null,"minContextSlot":null}})"},
        {"account-info-without-config", written(get_account_info::GetAccountInfoRequest{0, "A", std::nullopt}),
         R"({"version":0,"address":"A","config":null})"},
        {"account-info-slice-and-text-slot",
         written(get_account_info::GetAccountInfoRequest{
             0, "A", get_account_info::GetAccountInfoConfig{get_account_info::DataSliceConfig{1, U64_MAX}, "5"}}),
         R"({"version":0,"address":"A","config":{"dataSlice":{"offset":1,"length":18446744073709551615},)"
         R"("minContextSlot":"5"}})"},
        {"all-accounts-without-config", written(get_all_accounts::GetAllAccountsRequest{}), R"({"version":0})"},
        {"all-accounts-include-data-false",
         written(get_all_accounts::GetAllAccountsRequest{0, get_all_accounts::GetAllAccountsConfig{std::nullopt, false}}),
         R"({"version":0,"config":{"includeData":false}})"},
        {"all-accounts-full-config",
         written(get_all_accounts::GetAllAccountsRequest{0, get_all_accounts::GetAllAccountsConfig{"base64", true}}),
         R"({"version":0,"config":{"encoding":"base64","includeData":true}})"},
        {"multiple-accounts-none", written(get_multiple_accounts::GetMultipleAccountsRequest{}),
         R"({"version":0,"addresses":[]})"},
        {"multiple-accounts-in-order", written(get_multiple_accounts::GetMultipleAccountsRequest{0, {"B", "A", ""}}),
         R"({"version":0,"addresses":["B","A",""]})"},
        {"by-owner-program-filter-no-config",
         written(GetAccountsByOwnerRequest{0, "O", ProgramAccounts{}, std::nullopt}),
         R"({"version":0,"owner":"O","filter":{"type":"programAccounts"}})"},
        {"by-owner-config-with-nothing-set",
         written(GetAccountsByOwnerRequest{0, "O", TokenAccounts{"M"}, GetAccountsByOwnerConfig{}}),
         R"({"version":0,"owner":"O","filter":{"type":"tokenAccounts","mint":"M"},"config":{}})"},
        {"by-owner-token-filter-without-mint",
         written(GetAccountsByOwnerRequest{0, "O", TokenAccounts{}, GetAccountsByOwnerConfig{10, "C"}}),
         R"({"version":0,"owner":"O","filter":{"type":"tokenAccounts"},"config":{"limit":10,"after":"C"}})"},
        {"by-owner-only-after",
         written(GetAccountsByOwnerRequest{0, "O", ProgramAccounts{}, GetAccountsByOwnerConfig{std::nullopt, "C"}}),
         R"({"version":0,"owner":"O","filter":{"type":"programAccounts"},"config":{"after":"C"}})"},
        {"stake-filter-authority-only",
         written(AccountFilter{StakeAccounts{StakeAuthority::Withdrawer, std::nullopt}}),
         R"({"type":"stakeAccounts","authority":"withdrawer"})"},
        {"stake-filter-validator-only", written(AccountFilter{StakeAccounts{std::nullopt, "V"}}),
         R"({"type":"stakeAccounts","validator":"V"})"},
        {"stake-filter-both", written(AccountFilter{StakeAccounts{StakeAuthority::Staker, "V"}}),
         R"({"type":"stakeAccounts","authority":"staker","validator":"V"})"},
        {"stake-account", written(get_stake_account::GetStakeAccountRequest{0, "P", false}),
         R"({"version":0,"pubkey":"P","use_frozen":false})"},
        {"token-account-balance", written(get_token_account_balance::GetTokenAccountBalanceRequest{0, "T"}),
         R"({"version":0,"address":"T"})"},
        {"rent-exemption-largest",
         written(get_minimum_balance_for_rent_exemption::GetMinimumBalanceForRentExemptionRequest{0, U64_MAX}),
         R"({"version":0,"data_length":18446744073709551615})"},
        {"airdrop-largest", written(request_airdrop::RequestAirdropRequest{0, "P", U64_MAX}),
         R"({"version":0,"pubkey":"P","kelvins":18446744073709551615})"},
        {"subscription-both-set", written(get_subscription::GetSubscriptionRequest{0, "S", "N"}),
         R"({"version":0,"subscriber":"S","nonce":"N"})"},
        {"subscription-both-unset", written(get_subscription::GetSubscriptionRequest{}),
         R"({"version":0,"subscriber":null,"nonce":null})"},
        {"rex-requests-no-nonce", written(get_rex_requests::GetRexRequestsRequest{0, "C", std::nullopt}),
         R"({"version":0,"creator":"C","nonce":null})"},
        {"rex-missed-duties-empty-nonce", written(get_rex_missed_duties::GetRexMissedDutiesRequest{0, "C", ""}),
         R"({"version":0,"creator":"C","nonce":""})"},
        {"workflow-lineage-depth-unset-events-false",
         written(get_workflow_lineage::GetWorkflowLineageRequest{0, "Sig", std::nullopt, false}),
         R"({"version":0,"signature":"Sig","maxDepth":null,"includeEvents":false})"},
        // Transaction, block and node requests.
        {"blocks-without-end", written(get_blocks::GetBlocksRequest{0, 1, std::nullopt}),
         R"({"version":0,"startSlot":1,"endSlot":null})"},
        {"blocks-with-end", written(get_blocks::GetBlocksRequest{0, 1, U64_MAX}),
         R"({"version":0,"startSlot":1,"endSlot":18446744073709551615})"},
        {"block-without-config", written(get_block::GetBlockRequest{0, 9, std::nullopt}),
         R"({"version":0,"blockHeight":9,"config":null})"},
        {"block-signatures",
         written(get_block::GetBlockRequest{0, 9, get_block::GetBlockConfig{get_block::TransactionDetails::Signatures}}),
         R"({"version":0,"blockHeight":9,"config":{"transactionDetails":"signatures"}})"},
        {"block-none",
         written(get_block::GetBlockRequest{0, 9, get_block::GetBlockConfig{get_block::TransactionDetails::None}}),
         R"({"version":0,"blockHeight":9,"config":{"transactionDetails":"none"}})"},
        {"block-height", written(get_block_height::RequestBlockHeightConfig{}),
         R"({"version":0,"minContextSlot":null})"},
        {"transaction", written(get_transaction::GetTransactionRequest{0, "Sig"}),
         R"({"version":0,"signature":"Sig"})"},
        {"transactions-without-config", written(get_transactions::GetTransactionsRequest{}), R"({"version":0})"},
        {"transactions-config-with-nothing-set",
         written(get_transactions::GetTransactionsRequest{0, get_transactions::GetTransactionsConfig{}}),
         R"({"version":0,"config":{}})"},
        {"transactions-config-encoding-only",
         written(get_transactions::GetTransactionsConfig{std::nullopt, std::nullopt, "json", std::nullopt}),
         R"({"encoding":"json"})"},
        {"transactions-config-limit-and-version",
         written(get_transactions::GetTransactionsConfig{65535, std::nullopt, std::nullopt, 255}),
         R"({"limit":65535,"maxSupportedTransactionVersion":255})"},
        {"transactions-config-full", written(get_transactions::GetTransactionsConfig{1, "B", "base64", 0}),
         R"({"limit":1,"before":"B","encoding":"base64","maxSupportedTransactionVersion":0})"},
        {"transaction-count", written(get_transaction_count::GetTransactionCountRequest{}), R"({"version":0})"},
        {"signature-statuses-empty-no-config", written(get_signature_statuses::GetSignatureStatusesRequest{}),
         R"({"version":0,"signatures":[]})"},
        {"signature-statuses-with-config",
         written(get_signature_statuses::GetSignatureStatusesRequest{
             0, {"S1", "S2"}, get_signature_statuses::GetSignatureStatusesConfig{true}}),
         R"({"version":0,"signatures":["S1","S2"],"config":{"searchTransactionHistory":true}})"},
        {"signatures-for-address-no-config",
         written(get_signatures_for_address::GetSignaturesForAddressRequest{0, "A", std::nullopt}),
         R"({"version":0,"address":"A"})"},
        {"signatures-for-address-limit-and-until",
         written(get_signatures_for_address::GetSignaturesForAddressRequest{
             0, "A", get_signatures_for_address::GetSignaturesForAddressConfig{5, std::nullopt, "U"}}),
         R"({"version":0,"address":"A","config":{"limit":5,"until":"U"}})"},
        {"send-transaction-unset-as-null", written(send_transaction::SendTransactionRequest{0, "AQ==", {}}),
         R"({"version":0,"transaction":"AQ==","config":{"encoding":"base64","maxRetries":null,)"
         R"("minContextSlot":null,"skipPreflight":false,"waitForExecution":false}})"},
        {"send-transaction-all-set",
         written(send_transaction::SendTransactionRequest{
             0, "3x", {send_transaction::TransactionEncoding::Base58, 3, U64_MAX, true, true}}),
         R"({"version":0,"transaction":"3x","config":{"encoding":"base58","maxRetries":3,)"
         R"("minContextSlot":18446744073709551615,"skipPreflight":true,"waitForExecution":true}})"},
        {"blockhash-valid", written(is_blockhash_valid::IsBlockhashValidRequest{0, "H"}),
         R"({"version":0,"blockhash":"H"})"},
        {"fee-for-message", written(get_fee_for_message::GetFeeForMessageRequest{0, "M"}),
         R"({"version":0,"message":"M"})"},
        {"health-unset", written(get_health::GetHealthRequest{}), R"({"version":0})"},
        {"health-set", written(get_health::GetHealthRequest{0, false}), R"({"version":0,"detailed":false})"},
        {"epoch-info-without-config", written(get_epoch_info::GetEpochInfoRequest{}),
         R"({"version":0,"config":null})"},
        {"epoch-info-config-slot-unset",
         written(get_epoch_info::GetEpochInfoRequest{0, get_epoch_info::GetEpochInfoConfig{}}),
         R"({"version":0,"config":{"minContextSlot":null}})"},
        {"validator-health", written(get_validator_health::GetValidatorHealthRequest{}), R"({"version":0})"},
        {"validator-accounts", written(get_validator_accounts::GetValidatorAccountsRequest{0, true}),
         R"({"version":0,"use_frozen":true})"},
        {"connected-full-nodes", written(get_connected_full_nodes::GetConnectedFullNodesRequest{}),
         R"({"version":0})"},
        {"connected-validators", written(get_connected_validators::GetConnectedValidatorsRequest{}),
         R"({"version":0})"},
        {"config-hash-without-config",
         written(get_recent_validator_config_hash::GetRecentValidatorConfigHashRequest{}), R"({"version":0})"},
        {"config-hash-type-unset",
         written(get_recent_validator_config_hash::GetRecentValidatorConfigHashRequest{
             0, get_recent_validator_config_hash::ValidatorConfigHashConfig{}}),
         R"({"version":0,"config":{"type":null}})"},
        // The epoch change.
        {"epoch-change-no-validators-no-consensus", written(submit_epoch_change::SubmitEpochChangeRequest{0, 7, {}, std::nullopt}),
         R"({"version":0,"newEpoch":7,"validators":[],"consensusConfig":null})"},
        {"epoch-change-consensus-all-unset",
         written(submit_epoch_change::SubmitEpochChangeRequest{
             0, 7, {}, submit_epoch_change::EpochConsensusConfigRequest{}}),
         R"({"version":0,"newEpoch":7,"validators":[],"consensusConfig":{"numLeadersPerRound":null,)"
         R"("maxTransactionsInBlockBytes":null,"maxNumTransactionsInBlock":null,"maxTransactionSizeBytes":null,)"
         R"("gcDepth":null,"zstdCompression":null}})"},
        {"epoch-change-canonical-addresses",
         written(submit_epoch_change::SubmitEpochChangeRequest{
             0, U64_MAX, {validator()},
             submit_epoch_change::EpochConsensusConfigRequest{4294967295, 1, 2, 3, 4294967295, false}}),
         R"({"version":0,"newEpoch":18446744073709551615,"validators":[{"stake":5,)"
         R"("consensusAddress":"/ip4/192.0.2.1/udp/9000","subdagSyncAddress":"/dns4/sync.example/tcp/80",)"
         R"("networkServiceAddress":"/ip6/2001:db8::1/tcp/8000/http","hostname":"host","authorityKey":"auth",)"
         R"("protocolKey":"proto","networkKey":"net","signingKey":"sign"}],"consensusConfig":{)"
         R"("numLeadersPerRound":4294967295,"maxTransactionsInBlockBytes":1,"maxNumTransactionsInBlock":2,)"
         R"("maxTransactionSizeBytes":3,"gcDepth":4294967295,"zstdCompression":false}})"},
        {"epoch-change-empty-multiaddresses",
         written(submit_epoch_change::ValidatorInfoRequest{0, Multiaddr{}, Multiaddr{}, Multiaddr{}, "", "", "", "", ""}),
         R"({"stake":0,"consensusAddress":"","subdagSyncAddress":"","networkServiceAddress":"","hostname":"",)"
         R"("authorityKey":"","protocolKey":"","networkKey":"","signingKey":""})"},
    };
    // SCOPED_TRACE attaches the row's name to any failed comparison. The loop goes on after a
    // mismatch, so one run reports every row that differs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

// to_json_params wraps the written record in a one-element array, the shape the "params" member
// takes in the request bodies the sending tests read back from the node.
TEST(RequestWriterTest, ParamsHoldTheRecordAsTheirOneElement) {
    EXPECT_EQ(to_json_params(get_balance::GetBalanceRequest{0, "A"}).dump(), R"([{"version":0,"address":"A"}])");
    // A record holding nothing but its version still gets its own array, so the wrapping does not
    // depend on which members are set.
    EXPECT_EQ(to_json_params(get_all_accounts::GetAllAccountsRequest{}).dump(), R"([{"version":0}])");
}

}  // namespace
}  // namespace velmo::rpc::wire
