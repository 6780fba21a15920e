// Program invocation against a scripted node in virtual time: the instruction it becomes, the exact transaction
// that invoke sends after its one prefix request, where each failure ends it, and what simulate prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyring/keyring.hpp"
#include "core/ledger/transaction.hpp"
#include "core/panic.hpp"
#include "core/program/invocation.hpp"
#include "core/runtime/clock.hpp"
#include "program_test_support.hpp"
#include "scripted_node.hpp"

namespace velmo::program::test {
namespace {

using ledger::AccountMeta;
using ledger::Instruction;
using ledger::Pubkey;

constexpr std::int64_t START_MS = 1'700'000'000'000;
constexpr std::string_view SIMULATION_LINE = "Program invocation simulation passed\n";

const ledger::Keypair PAYER = keyring::test::key_of(0x11);
const ledger::Keypair SECOND = keyring::test::key_of(0x12);
const Pubkey PROGRAM_ID(Pubkey::Array{7});
const Pubkey COUNTER(Pubkey::Array{8});
const Pubkey CONFIG(Pubkey::Array{9});

const std::vector<std::string> PREFIX_THEN_SEND = {"getRecentValidatorConfigHash", "sendTransaction"};

keyring::Keyring payer_keyring() { return keyring::Keyring("payer", PAYER, std::nullopt, std::nullopt); }

/// The wire bytes that the ledger layer writes for `instruction` alone, paid for and signed by `payer`.
crypto::Bytes expected(const Instruction& instruction, const ledger::Keypair& payer, std::uint64_t prefix) {
    return ledger::serialize_transaction_bytes(ledger::Transaction::new_signed_with_payer(
        std::span(&instruction, 1), payer.pubkey(), {payer}, START_MS, prefix, false));
}

/// A call with a writable counter, a read-only config, the counter once more as read-only, and `data`.
ProgramInvocation counter_call(crypto::Bytes data = {}) {
    ProgramInvocation call(PROGRAM_ID);
    call.add_account(COUNTER, false, true).add_account(CONFIG, false, false).add_account(COUNTER, false, false);
    call.with_data(std::move(data));
    return call;
}

TEST(InvocationTest, KeepsAccountsInOrderWithDuplicatesAndReplacesData) {
    ProgramInvocation call = counter_call();
    call.with_data({1, 2, 3}).with_data({4});
    const Instruction instruction = std::move(call).into_instruction();
    EXPECT_EQ(instruction.program_id, PROGRAM_ID);
    EXPECT_EQ(instruction.accounts, (std::vector<AccountMeta>{{COUNTER, false, true}, {CONFIG, false, false},
                                                              {COUNTER, false, false}}));
    EXPECT_EQ(instruction.data, crypto::Bytes{4});
}

TEST(InvocationTest, InvokeSendsTheSignedTransactionAfterThePrefix) {
    struct Case {
        std::string_view name;
        std::vector<AccountMeta> accounts;
        crypto::Bytes data;
    };
    const Case cases[] = {
        // The program id is not among the accounts: the message lists it read-only all the same.
        {"no-accounts", {}, {1, 2, 3}},
        // Sent as an instruction without data: invoke checks nothing.
        {"empty-data", {{COUNTER, false, true}}, {}},
        // The same key twice is merged in the message with its flags combined; the payer as an account too.
        {"duplicates-and-payer", {{COUNTER, false, false}, {PAYER.pubkey(), true, true}, {COUNTER, false, true}},
         {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        ProgramInvocation call(PROGRAM_ID);
        for (const AccountMeta& meta : c.accounts) call.add_account(meta.pubkey, meta.is_signer, meta.is_writable);
        call.with_data(c.data);
        runtime::VirtualClock clock(START_MS);
        const std::string signature = std::move(call).invoke(*node.client(), payer_keyring(), clock);

        EXPECT_EQ(node.methods(), PREFIX_THEN_SEND);
        ASSERT_EQ(node.transactions().size(), 1u);
        EXPECT_EQ(node.transactions()[0], expected({PROGRAM_ID, c.accounts, c.data}, PAYER, SCRIPTED_PREFIX));
        EXPECT_EQ(signature, node.signature_of(0).to_string());
    }
}

TEST(InvocationTest, TheActiveKeyPairPaysAndSigns) {
    ScriptedNode node;
    keyring::Keyring payer = payer_keyring();
    payer.add_keypair(keyring::DerivedKeypair(1, SECOND, std::nullopt));
    payer.set_active_keypair(1);
    runtime::VirtualClock clock(START_MS);
    (void)counter_call({1}).invoke(*node.client(), payer, clock);
    ASSERT_EQ(node.transactions().size(), 1u);
    EXPECT_EQ(node.transactions()[0], expected(counter_call({1}).instruction(), SECOND, SCRIPTED_PREFIX));
}

TEST(InvocationTest, AFailedRequestEndsInvokeWithItsError) {
    struct Case {
        std::string_view name;
        std::string_view method;
        std::vector<std::string> methods;
    };
    const Case cases[] = {
        {"prefix", "getRecentValidatorConfigHash", {"getRecentValidatorConfigHash"}},
        {"send", "sendTransaction", PREFIX_THEN_SEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.on(std::string(c.method), [](const Json&) { return rpc_error_reply(-32000, "node is busy"); });
        runtime::VirtualClock clock(START_MS);
        EXPECT_EQ(error_of([&] { (void)counter_call({1}).invoke(*node.client(), payer_keyring(), clock); }),
                  "Rpc: node is busy");
        EXPECT_EQ(node.methods(), c.methods);
    }
}

/// What `action` wrote to the process's standard output (the file descriptor, as a reader of the process sees it).
std::string printed_by(const auto& action) {
    testing::internal::CaptureStdout();
    try {
        action();
    } catch (...) {
        (void)testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

TEST(InvocationTest, SimulatePrintsItsLineAndSendsNothing) {
    runtime::VirtualClock clock(START_MS);
    EXPECT_EQ(printed_by([&] { counter_call({1}).simulate(payer_keyring(), clock); }), SIMULATION_LINE);
    std::string failure;
    EXPECT_EQ(printed_by([&] { failure = error_of([&] { counter_call().simulate(payer_keyring(), clock); }); }), "");
    EXPECT_EQ(failure, "InvalidInput: Instruction data is empty");
}

TEST(InvocationTest, AClockBeforeTheEpochIsABrokenInvariant) {
    ScriptedNode node;
    runtime::VirtualClock clock(-1);
    const auto panic_of = [](const auto& action) -> std::string {
        try {
            action();
        } catch (const Panic& panic) {
            return panic.what();
        }
        return "<no panic>";
    };
    EXPECT_EQ(panic_of([&] { (void)counter_call({1}).invoke(*node.client(), payer_keyring(), clock); }),
              "Time went backwards");
    EXPECT_TRUE(node.methods().empty());
    // The clock is read before the data are looked at.
    EXPECT_EQ(panic_of([&] { counter_call().simulate(payer_keyring(), clock); }), "Time went backwards");
}

}  // namespace
}  // namespace velmo::program::test
