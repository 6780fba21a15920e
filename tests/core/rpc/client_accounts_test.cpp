// The account queries against the local node: each one's exact params, and accounts read back as the node holds
// them (an airdrop's recipient, accounts seeded with data, owner and flag).
#include <gtest/gtest.h>

#include <string>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

class ClientAccountsTest : public LocalNodeTest {};

// The node's rent epoch of every account (rent is never collected).
constexpr std::uint64_t RENT_EXEMPT_EPOCH = 18446744073709551615u;

TEST_F(ClientAccountsTest, AccountInfoReadsTheAccountBack) {
    const ledger::Pubkey funded = fresh_key();
    (void)client().request_airdrop(funded, 42'000);
    EXPECT_EQ(client().get_account_info(funded),
              (types::AccountInfo{42'000, ledger::Pubkey(), {"", "base64"}, false, RENT_EXEMPT_EPOCH, 0}));
    EXPECT_EQ(node().last_params("getAccountInfo"), R"([{"version":0,"address":")" + funded.to_string() +
                                                        R"(","config":{"dataSlice":null,"minContextSlot":null}}])");

    const ledger::Pubkey seeded = fresh_key();
    const ledger::Pubkey owner = fresh_key();
    node().set_account({{"pubkey", seeded.to_string()}, {"kelvin", 7}, {"owner", owner.to_string()},
                        {"data", "AAEC"}, {"executable", true}});
    EXPECT_EQ(client().get_account_info(seeded),
              (types::AccountInfo{7, owner, {"AAEC", "base64"}, true, RENT_EXEMPT_EPOCH, 3}));
}

TEST_F(ClientAccountsTest, AccountInfoFailsForNoAccountOrAnOwnerThatIsNoKey) {
    const ledger::Pubkey missing = fresh_key();
    EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }),
              client_failure("Account does not exist: " + missing.to_string()));

    const Json account = {{"kelvin", 1},       {"owner", "0OIl"},       {"data", Json::array()},
                          {"executable", false}, {"rentEpoch", 0},        {"space", 0}};
    struct Case {
        const char* name;
        Json result;
        Failure expected;
    };
    const Case cases[] = {
        {"value-missing", {{"context", {{"slot", 1}}}}, client_failure("Account does not exist: " + missing.to_string())},
        {"owner-not-base58", {{"context", {{"slot", 1}}}, {"value", account}},
         client_failure("Invalid owner public key: Invalid Base58 string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().add_knob({{"kind", "result"}, {"method", "getAccountInfo"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }), c.expected);
    }
}

}  // namespace
}  // namespace velmo::rpc::test
