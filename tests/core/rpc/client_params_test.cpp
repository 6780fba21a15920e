// What every operation sends: its wire method and its exact params, as the local node logged them (one table for
// the whole interface; the answers are the other tests' business, so a refusal by the node is ignored here).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

// Every case runs against the shared local node and client of LocalNodeTest.
class ClientParamsTest : public LocalNodeTest {};

// One row of the table: a call on the client, the wire method it must use, and the params text the
// node must have logged, compared character for character.
struct ParamsCase {
    const char* name;
    std::function<void(HttpRpcClient&)> run;
    const char* method;
    std::string params;
};

// Fixed texts: keys and signatures whose base58 forms are easy to read in the expected params.
const ledger::Pubkey KEY = ledger::Pubkey::from_str("4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi");
// The same key as KEY in text form, so the expected params can be written by concatenation.
const std::string K = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";
const ledger::Pubkey SYSTEM;  // "11111111111111111111111111111111"
const std::string S = std::string(32, '1');
const ledger::Signature SIGNATURE;  // 64 zero bytes
const std::string Z = std::string(64, '1');
const ledger::Hash HASH;  // 32 zero bytes, like SYSTEM's text

using wire::get_accounts_by_owner::ProgramAccounts;
using wire::get_accounts_by_owner::TokenAccounts;
using wire::get_all_accounts::GetAllAccountsConfig;

// The optional members that are left unset are sent as null, but the configs that are left unset
// are omitted. An empty config is sent as {}. The limits here are sent modulo 65536 as the table
// pins them: 65536 gives 0, 65537 gives 1 and 70000 gives 4464. getTriggeredTransactions takes
// positional params with the limit as a string, and getClusterNodes sends [null]. The largest u32
// and u64 values go through unchanged.
const ParamsCase CASES[] = {
    // The plain operations.
    {"balance", [](HttpRpcClient& c) { c.get_balance(KEY); }, "getBalance",
     R"([{"version":0,"address":")" + K + R"("}])"},
    {"block-height", [](HttpRpcClient& c) { c.get_block_height(); }, "getBlockHeight",
     R"([{"version":0,"minContextSlot":null}])"},
    {"block-height-with-slot", [](HttpRpcClient& c) { c.get_block_height_with_config(0); }, "getBlockHeight",
     R"([{"version":0,"minContextSlot":0}])"},
    {"transaction-count", [](HttpRpcClient& c) { c.get_transaction_count(); }, "getTransactionCount",
     R"([{"version":0}])"},
    {"subscription", [](HttpRpcClient& c) { c.get_subscription(KEY, "n-1"); }, "getSubscription",
     R"([{"version":0,"subscriber":")" + K + R"(","nonce":"n-1"}])"},
    {"epoch-info", [](HttpRpcClient& c) { c.get_epoch_info(); }, "getEpochInfo",
     R"([{"version":0,"config":{"minContextSlot":null}}])"},
    {"fee-for-message", [](HttpRpcClient& c) { c.get_fee_for_message("not checked"); }, "getFeeForMessage",
     R"([{"version":0,"message":"not checked"}])"},
    {"workflow-lineage-largest-depth",
     [](HttpRpcClient& c) { c.get_workflow_lineage({Z, 4294967295u, true}); }, "getWorkflowLineage",
     R"([{"version":0,"signature":")" + Z + R"(","maxDepth":4294967295,"includeEvents":true}])"},
    {"workflow-lineage-unset", [](HttpRpcClient& c) { c.get_workflow_lineage({"sig", std::nullopt, std::nullopt}); },
     "getWorkflowLineage", R"([{"version":0,"signature":"sig","maxDepth":null,"includeEvents":null}])"},
    {"health", [](HttpRpcClient& c) { c.get_health(); }, "getHealth", R"([{"version":0}])"},
    {"validator-health", [](HttpRpcClient& c) { c.get_validator_health(); }, "getValidatorHealth",
     R"([{"version":0}])"},
    {"connected-full-nodes", [](HttpRpcClient& c) { c.get_connected_full_nodes(); }, "getConnectedFullNodes",
     R"([{"version":0}])"},
    {"config-hash-prefix", [](HttpRpcClient& c) { c.get_config_hash_prefix(); }, "getRecentValidatorConfigHash",
     R"([{"version":0}])"},
    {"blocks-open-end", [](HttpRpcClient& c) { c.get_blocks(3, std::nullopt); }, "getBlocks",
     R"([{"version":0,"startSlot":3,"endSlot":null}])"},
    {"blocks-with-end", [](HttpRpcClient& c) { c.get_blocks(0, 9); }, "getBlocks",
     R"([{"version":0,"startSlot":0,"endSlot":9}])"},
    {"validator-accounts", [](HttpRpcClient& c) { c.get_validator_accounts(true); }, "getValidatorAccounts",
     R"([{"version":0,"use_frozen":true}])"},
    {"rex-requests-no-nonce", [](HttpRpcClient& c) { c.get_rex_requests(KEY, std::nullopt); }, "getRexRequests",
     R"([{"version":0,"creator":")" + K + R"(","nonce":null}])"},
    {"rex-requests-nonce", [](HttpRpcClient& c) { c.get_rex_requests(KEY, "7"); }, "getRexRequests",
     R"([{"version":0,"creator":")" + K + R"(","nonce":"7"}])"},
    {"rex-missed-duties", [](HttpRpcClient& c) { c.get_rex_missed_duties(KEY, ""); }, "getRexMissedDuties",
     R"([{"version":0,"creator":")" + K + R"(","nonce":""}])"},
    {"cluster-nodes", [](HttpRpcClient& c) { c.get_cluster_nodes(); }, "getClusterNodes", "[null]"},
    {"connected-validators", [](HttpRpcClient& c) { c.get_connected_validators(); }, "getConnectedValidators",
     R"([{"version":0}])"},
    // The account queries.
    {"account-info", [](HttpRpcClient& c) { c.get_account_info(KEY); }, "getAccountInfo",
     R"([{"version":0,"address":")" + K + R"(","config":{"dataSlice":null,"minContextSlot":null}}])"},
    {"multiple-accounts", [](HttpRpcClient& c) { c.get_multiple_accounts({KEY, SYSTEM}); }, "getMultipleAccounts",
     R"([{"version":0,"addresses":[")" + K + R"(",")" + S + R"("]}])"},
    {"multiple-accounts-none", [](HttpRpcClient& c) { c.get_multiple_accounts({}); }, "getMultipleAccounts",
     R"([{"version":0,"addresses":[]}])"},
    {"all-accounts", [](HttpRpcClient& c) { c.get_all_accounts(); }, "getAllAccounts", R"([{"version":0}])"},
    {"all-accounts-without-data",
     [](HttpRpcClient& c) { c.get_all_accounts(GetAllAccountsConfig{std::nullopt, false}); }, "getAllAccounts",
     R"([{"version":0,"config":{"includeData":false}}])"},
    {"accounts-by-owner", [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY); }, "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"programAccounts"},"config":{}}])"},
    {"accounts-by-owner-program-filter",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, ProgramAccounts{}, PaginationConfig{}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"programAccounts"},"config":{}}])"},
    {"accounts-by-owner-tokens-limit",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, TokenAccounts{}, PaginationConfig{std::nullopt, 10}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"tokenAccounts"},"config":{"limit":10}}])"},
    {"accounts-by-owner-mint-after",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, TokenAccounts{S}, PaginationConfig{"c", 4294967295u}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"tokenAccounts","mint":")" + S +
         R"("},"config":{"limit":4294967295,"after":"c"}}])"},
    {"stake-account", [](HttpRpcClient& c) { c.get_stake_account(KEY); }, "getStakeAccount",
     R"([{"version":0,"pubkey":")" + K + R"(","use_frozen":false}])"},
    {"token-account-balance", [](HttpRpcClient& c) { c.get_token_account_balance(KEY); }, "getTokenAccountBalance",
     R"([{"version":0,"address":")" + K + R"("}])"},
    // The transaction and signature queries.
    {"transaction", [](HttpRpcClient& c) { c.get_transaction(SIGNATURE); }, "getTransaction",
     R"([{"version":0,"signature":")" + Z + R"("}])"},
    {"transactions", [](HttpRpcClient& c) { c.get_transactions(); }, "getTransactions", R"([{"version":0}])"},
    {"transactions-empty-config", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{}); },
     "getTransactions", R"([{"version":0,"config":{}}])"},
    {"transactions-limit", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{std::nullopt, 10}); },
     "getTransactions", R"([{"version":0,"config":{"limit":10}}])"},
    {"transactions-limit-65536", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{"b", 65536}); },
     "getTransactions", R"([{"version":0,"config":{"limit":0,"before":"b"}}])"},
    {"transactions-limit-70000",
     [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{std::nullopt, 70000}); }, "getTransactions",
     R"([{"version":0,"config":{"limit":4464}}])"},
    {"signatures-for-address", [](HttpRpcClient& c) { c.get_signatures_for_address(KEY); }, "getSignaturesForAddress",
     R"([{"version":0,"address":")" + K + R"("}])"},
    {"signatures-for-address-until",
     [](HttpRpcClient& c) { c.get_signatures_for_address(KEY, SignatureListConfig{std::nullopt, Z, std::nullopt}); },
     "getSignaturesForAddress", R"([{"version":0,"address":")" + K + R"(","config":{"until":")" + Z + R"("}}])"},
    {"signatures-for-address-all",
     [](HttpRpcClient& c) { c.get_signatures_for_address(KEY, SignatureListConfig{"b", "u", 65537}); },
     "getSignaturesForAddress",
     R"([{"version":0,"address":")" + K + R"(","config":{"limit":1,"before":"b","until":"u"}}])"},
    {"triggered-no-limit", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, std::nullopt); },
     "getTriggeredTransactions", R"([")" + K + R"("])"},
    {"triggered-limit-0", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 0); },
     "getTriggeredTransactions", R"([")" + K + R"(","0"])"},
    {"triggered-limit-25", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 25); },
     "getTriggeredTransactions", R"([")" + K + R"(","25"])"},
    {"triggered-largest-limit", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 4294967295u); },
     "getTriggeredTransactions", R"([")" + K + R"(","4294967295"])"},
    // Sending: see client_send_test.cpp for sendTransaction.
    {"airdrop", [](HttpRpcClient& c) { c.request_airdrop(SYSTEM, 18446744073709551615u); }, "requestAirdrop",
     R"([{"version":0,"pubkey":")" + S + R"(","kelvins":18446744073709551615}])"},
    {"blockhash-valid", [](HttpRpcClient& c) { c.is_blockhash_valid(HASH); }, "isBlockhashValid",
     R"([{"version":0,"blockhash":")" + S + R"("}])"},
};

// The log is reset before each case, so exactly one request should be in it. A failing ASSERT_EQ
// ends the whole test, not just the row.
TEST_F(ClientParamsTest, EachOperationSendsItsMethodAndParams) {
    for (const ParamsCase& c : CASES) {
        SCOPED_TRACE(c.name);
        node().reset();
        // Refusals are caught as VelmoError only. Any other exception still fails the test.
        try {
            c.run(client());
        } catch (const error::VelmoError&) {
            // The node may refuse (no such subscription, a fake signature); what was sent is the point here.
        }
        const Json requests = node().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["method"], c.method);
        // The node logs the body as text, so it is parsed back and its params are dumped compactly
        // to compare them with the expected text.
        EXPECT_EQ(Json::parse(requests[0]["body"].get<std::string>())["params"].dump(), c.params);
    }
}

// Ids come from one counter in the client, not one per method. Two plain calls plus the two
// lookups before the time-out take ids 1 to 4.
TEST_F(ClientParamsTest, EachCallTakesTheNextId) {
    client().get_health();
    client().get_cluster_nodes();
    // Two lookups of a transaction the node does not have, then the time-out.
    (void)failure_of([&] { (void)client().confirm_transaction(Z, ConfirmationSettings{2, 1}); });
    std::vector<std::uint64_t> ids;
    for (const Json& request : node().requests()) ids.push_back(request["id"].get<std::uint64_t>());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmo::rpc::test
