// The account queries against the local node: each one's exact params, and accounts read back as the node holds
// them (an airdrop's recipient, accounts seeded with data, owner and flag).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

// Fixture on the local node. The tests below script answers with answer, add_knob and set_account,
// or use the node's real accounts.
class ClientAccountsTest : public LocalNodeTest {};

// The node's rent epoch of every account (rent is never collected).
constexpr std::uint64_t RENT_EXEMPT_EPOCH = 18446744073709551615u;

TEST_F(ClientAccountsTest, AccountInfoReadsTheAccountBack) {
    const ledger::Pubkey funded = fresh_key();
    (void)client().request_airdrop(funded, 42'000);
    // An airdrop recipient has a default owner key, empty base64 data, no executable flag and
    // space 0. The record's order is kelvin, owner, data {text, encoding}, executable, rent epoch,
    // space.
    EXPECT_EQ(client().get_account_info(funded),
              (types::AccountInfo{42'000, ledger::Pubkey(), {"", "base64"}, false, RENT_EXEMPT_EPOCH, 0}));
    // The config is always sent, with dataSlice and minContextSlot null.
    EXPECT_EQ(node().last_params("getAccountInfo"), R"([{"version":0,"address":")" + funded.to_string() +
                                                        R"(","config":{"dataSlice":null,"minContextSlot":null}}])");

    const ledger::Pubkey seeded = fresh_key();
    const ledger::Pubkey owner = fresh_key();
    node().set_account({{"pubkey", seeded.to_string()}, {"kelvin", 7}, {"owner", owner.to_string()},
                        {"data", "AAEC"}, {"executable", true}});
    // "AAEC" is base64 for three bytes, so space reads 3. The seeded owner and executable flag
    // come back as set.
    EXPECT_EQ(client().get_account_info(seeded),
              (types::AccountInfo{7, owner, {"AAEC", "base64"}, true, RENT_EXEMPT_EPOCH, 3}));
}

TEST_F(ClientAccountsTest, AccountInfoFailsForNoAccountOrAnOwnerThatIsNoKey) {
    const ledger::Pubkey missing = fresh_key();
    // An address the node has no account for becomes a client failure naming that address.
    EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }),
              client_failure("Account does not exist: " + missing.to_string()));

    // "0OIl" holds characters outside the Base58 alphabet, so the owner cannot be read as a key.
    const Json account = {{"kelvin", 1},       {"owner", "0OIl"},       {"data", Json::array()},
                          {"executable", false}, {"rentEpoch", 0},        {"space", 0}};
    struct Case {
        const char* name;
        Json result;
        Failure expected;
    };
    // A result with no "value" reads the same as an absent account. The bad owner fails with the
    // key reader's message.
    const Case cases[] = {
        {"value-missing", {{"context", {{"slot", 1}}}},
         client_failure("Account does not exist: " + missing.to_string())},
        {"owner-not-base58", {{"context", {{"slot", 1}}}, {"value", account}},
         client_failure("Invalid owner public key: Invalid Base58 string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts this case's result for the next getAccountInfo call only.
        node().add_knob({{"kind", "result"}, {"method", "getAccountInfo"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }), c.expected);
    }
}

TEST_F(ClientAccountsTest, MultipleAccountsLineUpWithTheNodesList) {
    const ledger::Pubkey funded = fresh_key();
    const ledger::Pubkey missing = fresh_key();
    (void)client().request_airdrop(funded, 9);
    // Results line up with the requested keys: a duplicate key repeats its account and a missing
    // one gives nullopt.
    const types::MultipleAccounts accounts = client().get_multiple_accounts({funded, missing, funded});
    const types::AccountInfo expected{9, ledger::Pubkey(), {"", "base64"}, false, RENT_EXEMPT_EPOCH, 0};
    EXPECT_EQ(accounts, (types::MultipleAccounts{expected, std::nullopt, expected}));
    // An empty request gives an empty list.
    EXPECT_EQ(client().get_multiple_accounts({}), types::MultipleAccounts{});

    // The node's list is taken as it comes, longer than the request or not, and whole or not at all.
    const std::string good = R"({"kelvin":1,"owner":"11111111111111111111111111111111","data":[],"executable":false,)"
                             R"("rentEpoch":0,"space":0})";
    const std::string bad = R"({"kelvin":1,"owner":"0OIl","data":[],"executable":false,"rentEpoch":0,"space":0})";
    node().answer("getMultipleAccounts", R"({"context":{"slot":1},"value":[null,)" + good + "," + good + "]}");
    // Three entries come back for one key asked, so the count is not checked against the request.
    EXPECT_EQ(client().get_multiple_accounts({funded}).size(), 3u);
    node().answer("getMultipleAccounts", R"({"context":{"slot":1},"value":[)" + good + "," + bad + "," + good + "]}");
    // One unreadable owner fails the whole call, and no partial list is returned.
    EXPECT_EQ(failure_of([&] { (void)client().get_multiple_accounts({funded, funded, funded}); }),
              client_failure("Invalid owner public key: Invalid Base58 string"));
}

TEST_F(ClientAccountsTest, AllAccountsListsEveryAccountWithItsAddressText) {
    const ledger::Pubkey seeded = fresh_key();
    const ledger::Pubkey owner = fresh_key();
    node().set_account({{"pubkey", seeded.to_string()}, {"kelvin", 5}, {"owner", owner.to_string()}, {"data", "AAEC"}});
    // Returns a pointer into the vector passed in, so it is valid only while that vector lives.
    auto find = [&](const std::vector<types::AllAccountsEntry>& entries) -> const types::AllAccountsEntry* {
        for (const auto& entry : entries) {
            if (entry.pubkey == seeded.to_string()) return &entry;
        }
        return nullptr;
    };
    const std::vector<types::AllAccountsEntry> all = client().get_all_accounts();
    const types::AllAccountsEntry* entry = find(all);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->account, (types::AccountInfo{5, owner, {"AAEC", "base64"}, false, RENT_EXEMPT_EPOCH, 3}));

    const std::vector<types::AllAccountsEntry> without_data =
        client().get_all_accounts(wire::get_all_accounts::GetAllAccountsConfig{std::nullopt, false});
    ASSERT_NE(find(without_data), nullptr);
    EXPECT_EQ(find(without_data)->account.data, std::vector<std::string>{});

    node().answer("getAllAccounts", R"({"context":{"slot":1},
        "value":[{"pubkey":"not a key","account":{"kelvin":1,"owner":"11111111111111111111111111111111",
        "data":[],"executable":false,"rentEpoch":0,"space":0}}]})");
    const std::vector<types::AllAccountsEntry> unchecked = client().get_all_accounts();
    ASSERT_EQ(unchecked.size(), 1u);
    // The entry's address is kept as text and not checked, so "not a key" passes.
    EXPECT_EQ(unchecked[0].pubkey, "not a key");
}

TEST_F(ClientAccountsTest, AccountsByOwnerComeInPages) {
    const ledger::Pubkey owner = fresh_key();
    std::vector<ledger::Pubkey> owned{fresh_key(), fresh_key(), fresh_key()};
    for (const ledger::Pubkey& key : owned) {
        node().set_account({{"pubkey", key.to_string()}, {"kelvin", 1}, {"owner", owner.to_string()}});
    }
    // Sorted so the expected order of the node's pages can be indexed directly.
    std::sort(owned.begin(), owned.end());  // the node lists an owner's accounts in key order

    // A page size of 2 gives the two smallest keys. The cursor is the text of the last key on the
    // page, and has_more is true.
    const auto [first, more] = client().get_accounts_by_owner(owner, std::nullopt, PaginationConfig{std::nullopt, 2});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].pubkey, owned[0]);
    EXPECT_EQ(first[1].pubkey, owned[1]);
    EXPECT_EQ(first[0].account.owner, owner);
    EXPECT_EQ(more, (types::PaginationInfo{true, owned[1].to_string()}));

    const auto [rest, last] =
        client().get_accounts_by_owner(owner, std::nullopt, PaginationConfig{more->next_cursor, 2});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].pubkey, owned[2]);
    EXPECT_EQ(last, (types::PaginationInfo{false, std::nullopt}));

    // With no pagination config all three accounts come back at once.
    EXPECT_EQ(client().get_accounts_by_owner(owner).first.size(), 3u);
    // With the TokenAccounts filter none of these three accounts is listed.
    EXPECT_EQ(client().get_accounts_by_owner(owner, wire::get_accounts_by_owner::TokenAccounts{}).first.size(), 0u);
}

TEST_F(ClientAccountsTest, AccountsByOwnerTakeThePaginationAsTheNodeSendsIt) {
    const std::string account = R"({"pubkey":"11111111111111111111111111111111","account":{"kelvin":1,)"
                                R"("owner":"11111111111111111111111111111111","data":[],"executable":false,)"
                                R"("rentEpoch":0,"space":0}})";
    struct Case {
        const char* name;
        std::string pagination;  // the reply's members after "value"
        std::optional<types::PaginationInfo> expected;
    };
    // An absent or null pagination reads as nullopt. has_more without a cursor keeps has_more and
    // leaves the cursor empty.
    const Case cases[] = {
        {"absent", "", std::nullopt},
        {"null", R"(,"pagination":null)", std::nullopt},
        {"more-without-cursor", R"(,"pagination":{"has_more":true})", types::PaginationInfo{true, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().answer("getAccountsByOwner", R"({"context":{"slot":1},"value":[)" + account + "]" + c.pagination + "}");
        const auto [accounts, pagination] = client().get_accounts_by_owner(fresh_key());
        EXPECT_EQ(accounts.size(), 1u);
        EXPECT_EQ(pagination, c.expected);
    }
    node().answer("getAccountsByOwner",
                  R"({"context":{"slot":1},"value":[{"pubkey":"0OIl","account":{"kelvin":1,"owner":"0OIl",)"
                  R"("data":[],"executable":false,"rentEpoch":0,"space":0}}]})");
    // Both keys are unreadable. The message names the account key, not the owner.
    EXPECT_EQ(failure_of([&] { (void)client().get_accounts_by_owner(fresh_key()); }),
              client_failure("Invalid account pubkey: Invalid Base58 string"));
}

TEST_F(ClientAccountsTest, StakeAccountIsEmptyWhenTheNodeHasNone) {
    // A key with no stake account gives nullopt, not a failure.
    EXPECT_EQ(client().get_stake_account(fresh_key()), std::nullopt);
    node().answer("getStakeAccount", R"({"context":{"slot":1},
        "value":{"state":"unbonding","kelvins":9,"delegated_balance":5,"undelegated_balance":4,
        "activation_requested":null,"deactivation_requested":3,"validator":"v","admin_authority":"a",
        "withdraw_authority":"w","reward_receiver":null}})");
    // The state text "unbonding" maps to its enum value. Null members become nullopt, and the rest
    // pass through as sent.
    EXPECT_EQ(client().get_stake_account(fresh_key()),
              (types::StakeAccountInfo{types::StakeState::unbonding, 9, 5, 4, std::nullopt, 3, "v", "a", "w",
                                       std::nullopt}));
}

TEST_F(ClientAccountsTest, TokenBalanceIgnoresTheFloatingAmount) {
    // A uiAmount of 1.5, null, or no member at all all give the same record, because only the
    // amount and uiAmountString texts are kept.
    for (const char* ui_amount : {R"(,"uiAmount":1.5)", R"(,"uiAmount":null)", ""}) {
        SCOPED_TRACE(ui_amount);
        node().answer("getTokenAccountBalance", std::string(R"({"context":{"slot":1},"value":{"amount":"1500",)") +
                                                    R"("decimals":3)" + ui_amount + R"(,"uiAmountString":"1.5"}})");
        EXPECT_EQ(client().get_token_account_balance(fresh_key()), (types::TokenBalance{"1500", 3, "1.5"}));
    }
    node().answer("getTokenAccountBalance", R"({"context":{"slot":1},"value":null})");
    // A null value here is a parse failure, with the reader's message behind the client's prefix.
    EXPECT_EQ(failure_of([&] { (void)client().get_token_account_balance(fresh_key()); }),
              client_failure("Failed to parse result: invalid type: null, expected struct TokenAccountBalance"));
}

}  // namespace
}  // namespace velmo::rpc::test
