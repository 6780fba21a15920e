// The deployment's waits against a scripted node in virtual time: what each poll outcome does, the time-outs
// after the real 350 attempts with their texts, and the delays slept between polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/ledger/loader_instruction.hpp"
#include "core/program/confirmation.hpp"
#include "core/runtime/clock.hpp"
#include "program_test_support.hpp"
#include "scripted_node.hpp"

namespace velmo::program::test {
namespace {

using runtime::Milliseconds;
using runtime::VirtualClock;

const ledger::Signature SIGNATURE(ledger::Signature::Array{7, 7, 7});
const ledger::Pubkey PROGRAM(ledger::Pubkey::Array{9, 9, 9});
const ledger::Pubkey RISC_V = ledger::risc_v_loader::ID;
const ledger::Pubkey REX_WASM_V1 = ledger::rex_wasm_v1_loader::ID;
const ledger::Pubkey OTHER_OWNER(ledger::Pubkey::Array{1});

const WaitSettings DEFAULTS;  // 350 attempts, 50 ms base, 1000 ms cap
const WaitSettings NO_SLEEP{0, 50, 1000};

// Status poll replies.
const rpc::HttpReply FAILS = connection_refused();
const rpc::HttpReply RPC_FAILS = rpc_error_reply(-32005, "Node is behind");
const rpc::HttpReply NONE = statuses_reply(Json::array());
const rpc::HttpReply WAITING = statuses_reply(Json::array({status_json(false)}));
const rpc::HttpReply EXECUTED = statuses_reply(Json::array({status_json(true)}));
const rpc::HttpReply FAILED = statuses_reply(Json::array({status_json(false, "AccountInUse")}));
const rpc::HttpReply FAILED_BUT_EXECUTED = statuses_reply(Json::array({status_json(true, "AccountInUse")}));
// Only the first entry is looked at.
const rpc::HttpReply WAITING_THEN_EXECUTED =
    statuses_reply(Json::array({status_json(false), status_json(true)}));

/// What a wait did: its error ("<no error>" when it succeeded), its requests and its sleeps.
struct WaitRun {
    std::string error;
    std::size_t polls = 0;
    std::vector<Milliseconds> sleeps;
};

WaitRun run_wait(const std::string& method, std::vector<rpc::HttpReply> replies, const auto& wait) {
    ScriptedNode node;
    node.on(method, in_turn(std::move(replies)));
    VirtualClock clock(1'000'000);
    const auto client = node.client();
    WaitRun run;
    run.error = error_of([&] { wait(*client, clock); });
    run.polls = node.methods().size();
    run.sleeps = clock.sleeps();
    return run;
}

WaitRun transaction_wait(std::vector<rpc::HttpReply> replies, const WaitSettings& settings = DEFAULTS) {
    return run_wait("getSignatureStatuses", std::move(replies), [&](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        wait_for_transaction_confirmation(client, SIGNATURE, settings, clock);
    });
}

WaitRun buffer_wait(std::vector<rpc::HttpReply> replies, LoaderType loader = LoaderType::RiscV,
                const WaitSettings& settings = DEFAULTS) {
    return run_wait("getAccountInfo", std::move(replies), [&](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        wait_for_buffer_ready_solana(client, PROGRAM, 1000, loader, settings, clock);
    });
}

/// The delays before jitter for attempts 0 to 21 with base 50 and cap 1000; 1000 from attempt 22 on.
constexpr std::uint64_t DELAYS[] = {50,  57,  66,  76,  87,  100, 115, 133, 152, 175, 202,
                                    232, 267, 307, 353, 406, 467, 538, 618, 711, 818, 941};

/// Sleep i must be the delay of attempt i, jittered by a factor from 0.7 to 1.3 and truncated.
void expect_backoff(const std::vector<Milliseconds>& sleeps) {
    bool jittered = false;
    for (std::size_t i = 0; i < sleeps.size(); ++i) {
        SCOPED_TRACE("sleep " + std::to_string(i));
        const std::uint64_t delay = i < std::size(DELAYS) ? DELAYS[i] : 1000;
        const auto slept = static_cast<std::uint64_t>(sleeps[i].count());
        EXPECT_GE(slept, (7 * delay - 1) / 10);  // one less where 0.7 x delay is whole but rounds below it
        EXPECT_LE(slept, 13 * delay / 10);
        jittered = jittered || slept != delay;
    }
    // A few sleeps may all draw a factor that truncates back to the delay itself; 350 of them never do.
    EXPECT_TRUE(sleeps.size() < 100 || jittered);
}

/// One row of a wait's outcome table: the replies to its polls in turn (the last one repeated), and what the
/// wait must come to.
struct WaitCase {
    std::string_view name;
    std::vector<rpc::HttpReply> replies;
    std::string error;  // "<no error>" for success
    std::size_t polls;
};

/// Runs `wait` over each row, its replies given to `method`, and checks its outcome, its polls and its sleeps.
void expect_outcomes(const std::string& method, std::span<const WaitCase> cases, const auto& wait) {
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WaitRun run = run_wait(method, c.replies, wait);
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.polls, c.polls);
        EXPECT_EQ(run.sleeps.size(), c.polls - 1);  // never before the first poll, never after the last
        expect_backoff(run.sleeps);
    }
}

const std::string TRANSACTION_TIMEOUT = "Rpc: Timed out waiting for transaction confirmation after 350 attempts: ";
const std::string CHUNK_TIMEOUT = "Rpc: Chunk 4 timed out after 350 attempts: ";

TEST(ConfirmationTest, TransactionWaitOutcomes) {
    const WaitCase cases[] = {
        {"executed-at-once", {EXECUTED}, "<no error>", 1},
        {"each-retry-then-executed", {FAILS, RPC_FAILS, NONE, WAITING, WAITING_THEN_EXECUTED, EXECUTED}, "<no error>", 6},
        {"failed", {FAILED}, "Transaction: Transaction failed with error: Account in use", 1},
        {"failed-although-executed", {FAILED_BUT_EXECUTED}, "Transaction: Transaction failed with error: Account in use", 1},
        {"failed-after-retries", {NONE, WAITING, FAILED}, "Transaction: Transaction failed with error: Account in use", 3},
        {"node-fails-every-request", {FAILS}, TRANSACTION_TIMEOUT + "Failed to get signature status", 351},
        {"never-processed", {FAILS, NONE}, TRANSACTION_TIMEOUT + "Transaction not yet processed", 351},
        {"never-executed", {WAITING}, TRANSACTION_TIMEOUT + "Transaction processed but waiting for confirmation", 351},
    };
    expect_outcomes("getSignatureStatuses", cases, [](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        wait_for_transaction_confirmation(client, SIGNATURE, DEFAULTS, clock);
    });
}

TEST(ConfirmationTest, ChunkWaitOutcomes) {
    const std::string signature = SIGNATURE.to_string();
    const WaitCase cases[] = {
        {"executed-at-once", {EXECUTED}, "<no error>", 1},
        {"each-retry-then-executed", {FAILS, NONE, WAITING, EXECUTED}, "<no error>", 4},
        {"failed", {WAITING, FAILED}, "Transaction: Chunk 4 (signature: " + signature + ") failed: Account in use", 2},
        {"failed-although-executed", {FAILED_BUT_EXECUTED},
         "Transaction: Chunk 4 (signature: " + signature + ") failed: Account in use", 1},
        // The record keeps the display text of the last request's error.
        {"node-fails-every-request", {FAILS, RPC_FAILS},
         CHUNK_TIMEOUT + "Failed to get signature status: RPC error: Node is behind", 351},
        {"never-processed", {NONE}, CHUNK_TIMEOUT + "Transaction not yet processed", 351},
        {"never-executed", {FAILS, WAITING}, CHUNK_TIMEOUT + "Chunk processed but waiting for confirmation", 351},
    };
    expect_outcomes("getSignatureStatuses", cases, [](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        (void)wait_for_chunk_processed(client, SIGNATURE, 4, DEFAULTS, clock);
    });
}

TEST(ConfirmationTest, BufferWaitOutcomes) {
    // The program is 1000 bytes long: the account is ready at 1048 bytes.
    const rpc::HttpReply missing = account_reply(nullptr);
    const rpc::HttpReply other_owner = account_reply(account_json(10, OTHER_OWNER, false, 5000));
    const rpc::HttpReply other_loader = account_reply(account_json(10, REX_WASM_V1, false, 5000));
    const rpc::HttpReply too_small = account_reply(account_json(10, RISC_V, false, 1047));
    const rpc::HttpReply exact = account_reply(account_json(10, RISC_V, false, 1048));
    const rpc::HttpReply larger = account_reply(account_json(10, RISC_V, true, 9000));
    const std::string timeout = "Rpc: Timed out waiting for buffer account after 350 attempts";
    const WaitCase cases[] = {
        {"ready-at-exact-size", {exact}, "<no error>", 1},
        {"ready-when-larger", {larger}, "<no error>", 1},
        {"each-retry-then-ready", {missing, FAILS, RPC_FAILS, other_owner, other_loader, too_small, exact}, "<no error>", 7},
        {"owned-by-another-program-throughout", {other_owner}, timeout, 351},
        {"never-exists", {missing}, timeout, 351},
        {"never-large-enough", {too_small}, timeout, 351},
    };
    expect_outcomes("getAccountInfo", cases, [](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        wait_for_buffer_ready_solana(client, PROGRAM, 1000, LoaderType::RiscV, DEFAULTS, clock);
    });
}

// The buffer wait of a create path: while no account is there, the creating transaction's status is asked for, and
// an error there ends the wait (a payer that cannot pay leaves no account for good). Each row: the replies to the
// account polls and to the status polls, each in turn (the last one repeated), the outcome and the methods in order.
struct CreationCase {
    std::string_view name;
    std::vector<rpc::HttpReply> accounts;
    std::vector<rpc::HttpReply> statuses;
    std::string error;
    std::vector<std::string> methods;
};

TEST(ConfirmationTest, BufferWaitLooksAtTheCreationWhileNoAccountIsThere) {
    const rpc::HttpReply missing = account_reply(nullptr);
    const rpc::HttpReply other_owner = account_reply(account_json(10, OTHER_OWNER, false, 5000));
    const rpc::HttpReply ready = account_reply(account_json(10, RISC_V, false, 1048));
    const std::string account = "getAccountInfo";
    const std::string status = "getSignatureStatuses";
    const std::string failed = "Transaction: Transaction failed with error: Account in use";
    const CreationCase cases[] = {
        {"ready-at-once", {ready}, {FAILED}, "<no error>", {account}},
        {"creation-failed", {missing}, {FAILED}, failed, {account, status}},
        {"creation-failed-although-executed", {missing}, {FAILED_BUT_EXECUTED}, failed, {account, status}},
        {"creation-failed-after-waiting", {missing}, {NONE, FAILS, WAITING, FAILED}, failed,
         {account, status, account, status, account, status, account, status}},
        {"creation-pending-then-ready", {missing, ready}, {NONE}, "<no error>", {account, status, account}},
        {"creation-executed-then-ready", {missing, ready}, {EXECUTED}, "<no error>", {account, status, account}},
        // Only a poll that finds no account asks: a failed lookup and an account not yet ready do not.
        {"lookup-fails-then-ready", {FAILS, RPC_FAILS, other_owner, ready}, {FAILED}, "<no error>",
         {account, account, account, account}},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.on(account, in_turn(c.accounts));
        node.on(status, in_turn(c.statuses));
        VirtualClock clock;
        const auto client = node.client();
        EXPECT_EQ(error_of([&] {
                      wait_for_buffer_ready_solana(*client, PROGRAM, 1000, LoaderType::RiscV, DEFAULTS, clock, SIGNATURE);
                  }),
                  c.error);
        EXPECT_EQ(node.methods(), c.methods);
    }
}

TEST(ConfirmationTest, BufferWaitExpectsTheOwnerOfTheChosenLoader) {
    const rpc::HttpReply riscv_owned = account_reply(account_json(10, RISC_V, false, 1048));
    const rpc::HttpReply rex_owned = account_reply(account_json(10, REX_WASM_V1, false, 1048));
    EXPECT_EQ(buffer_wait({riscv_owned, rex_owned}, LoaderType::RexWasmV1).polls, 2u);
    EXPECT_EQ(buffer_wait({rex_owned, riscv_owned}, LoaderType::RiscV).polls, 2u);
}

TEST(ConfirmationTest, NoAttemptsLeftPollsOnceAndNeverSleeps) {
    const WaitRun transaction = transaction_wait({WAITING}, NO_SLEEP);
    EXPECT_EQ(transaction.error,
              "Rpc: Timed out waiting for transaction confirmation after 0 attempts: "
              "Transaction processed but waiting for confirmation");
    const WaitRun buffer = buffer_wait({account_reply(nullptr)}, LoaderType::RiscV, NO_SLEEP);
    EXPECT_EQ(buffer.error, "Rpc: Timed out waiting for buffer account after 0 attempts");
    const WaitRun chunk = run_wait("getSignatureStatuses", {NONE}, [](rpc::HttpRpcClient& client, runtime::Clock& clock) {
        (void)wait_for_chunk_processed(client, SIGNATURE, 4, NO_SLEEP, clock);
    });
    EXPECT_EQ(chunk.error, "Rpc: Chunk 4 timed out after 0 attempts: Transaction not yet processed");
    for (const WaitRun& run : {transaction, buffer, chunk}) {
        EXPECT_EQ(run.polls, 1u);
        EXPECT_TRUE(run.sleeps.empty());
    }
}

TEST(ConfirmationTest, TimeOutsAreRpcErrorsOfTheKitItself) {
    ScriptedNode node;
    node.on("getSignatureStatuses", in_turn({NONE}));
    VirtualClock clock;
    try {
        wait_for_transaction_confirmation(*node.client(), SIGNATURE, NO_SLEEP, clock);
        FAIL() << "no time-out";
    } catch (const error::VelmoError& failure) {
        ASSERT_TRUE(failure.rpc_details());
        EXPECT_EQ(failure.rpc_details()->code, 0);
        EXPECT_FALSE(failure.rpc_details()->status);
        EXPECT_EQ(failure.text(),
                  "RPC error: Timed out waiting for transaction confirmation after 0 attempts: "
                  "Transaction not yet processed");
    }
}

// A time-out whose text leaves the reason out keeps the last poll's failed request as its cause, and only when the
// last poll failed. Each row: the wait, the replies to its polls in turn, those to the status polls of the buffer's
// creation (none: the wait is given no creating transaction), and the cause's text ("" for none).
struct CauseCase {
    std::string_view name;
    bool buffer_wait;
    std::vector<rpc::HttpReply> replies;
    std::vector<rpc::HttpReply> creation_statuses;
    std::string cause;
};

TEST(ConfirmationTest, TimeOutsKeepTheLastFailedRequestAsTheirCause) {
    const rpc::HttpReply missing = account_reply(nullptr);
    const CauseCase cases[] = {
        {"transaction-node-down", false, {FAILS}, {}, "Network error: Connection refused"},
        {"transaction-failed-last", false, {NONE, WAITING, RPC_FAILS}, {}, "RPC error: Node is behind"},
        {"transaction-answered-last", false, {FAILS, WAITING}, {}, ""},
        {"transaction-not-shown-last", false, {FAILS, NONE}, {}, ""},
        {"buffer-node-down", true, {FAILS}, {}, "Network error: Connection refused"},
        {"buffer-failed-last", true, {missing, RPC_FAILS}, {}, "RPC error: Node is behind"},
        {"buffer-answered-last", true, {FAILS, missing}, {}, ""},
        // While no account is there, the creation's status request is the poll's request too.
        {"buffer-creation-status-failed-last", true, {missing}, {NONE, RPC_FAILS}, "RPC error: Node is behind"},
        {"buffer-creation-status-answered-last", true, {missing}, {RPC_FAILS, NONE}, ""},
        {"buffer-creation-status-waiting-last", true, {missing}, {FAILS, WAITING}, ""},
    };
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.on(c.buffer_wait ? "getAccountInfo" : "getSignatureStatuses", in_turn(c.replies));
        if (!c.creation_statuses.empty()) node.on("getSignatureStatuses", in_turn(c.creation_statuses));
        VirtualClock clock;
        const auto client = node.client();
        const std::size_t polls = std::max(c.replies.size(), c.creation_statuses.size());
        const WaitSettings poll_each_reply{static_cast<std::uint32_t>(polls - 1), 50, 1000};
        const std::optional<ledger::Signature> created_by =
            c.creation_statuses.empty() ? std::nullopt : std::optional(SIGNATURE);
        try {
            if (c.buffer_wait) {
                wait_for_buffer_ready_solana(*client, PROGRAM, 1000, LoaderType::RiscV, poll_each_reply, clock,
                                             created_by);
            } else {
                wait_for_transaction_confirmation(*client, SIGNATURE, poll_each_reply, clock);
            }
            ADD_FAILURE() << "no time-out";
        } catch (const error::VelmoError& failure) {
            EXPECT_EQ(failure.cause() ? failure.cause()->text() : std::string(), c.cause);
        }
    }
}

TEST(ConfirmationTest, StoppedChunkWaitEndsWithoutAnotherRequest) {
    ScriptedNode node;
    std::stop_source stop;
    std::size_t polls = 0;
    // The first poll finds nothing; the batch stops the wait while that request is in flight.
    node.on("getSignatureStatuses", [&](const Json&) {
        ++polls;
        stop.request_stop();
        return NONE;
    });
    VirtualClock clock;
    EXPECT_FALSE(wait_for_chunk_processed(*node.client(), SIGNATURE, 0, DEFAULTS, clock, stop.get_token()));
    EXPECT_EQ(polls, 1u);
    EXPECT_TRUE(clock.sleeps().empty());

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(wait_for_chunk_processed(*node.client(), SIGNATURE, 0, DEFAULTS, clock, stopped.get_token()));
    EXPECT_EQ(polls, 1u);
}

}  // namespace
}  // namespace velmo::program::test
