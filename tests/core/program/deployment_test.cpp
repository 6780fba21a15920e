// The deployment flow against a scripted node in virtual time: the exact transactions of the create and redeploy
// paths, the order of requests, the batches of chunk confirmations and their join, and where each failure ends
// the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/keyring/keyring.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/ledger/system_instruction.hpp"
#include "core/ledger/transaction.hpp"
#include "core/panic.hpp"
#include "core/program/deployment.hpp"
#include "core/runtime/clock.hpp"
#include "program_test_support.hpp"
#include "scripted_node.hpp"

namespace velmo::program::test {
namespace {

using ledger::Instruction;
using ledger::Pubkey;
using RiscV = ledger::risc_v_loader::RiscVLoaderInstruction;
namespace rex = ledger::rex_wasm_v1_loader::instruction;
namespace system_program = ledger::system_program::instruction;

// Virtual start time and the valid-from time of every expected transaction. The clock moves only
// where a test advances it or where a wait sleeps, so each run builds byte-identical transactions.
constexpr std::int64_t START_MS = 1'700'000'000'000;
// The write size the deployment uses by default. A 3701-byte program splits into a 3700-byte chunk
// at offset 0 and a 1-byte chunk at 3700.
constexpr std::uint64_t CHUNK = 3700;
/// No test may hang: a scripted request that waits for the test gives up after this.
constexpr std::chrono::seconds TEST_WAIT{30};

// Fixed keys from key_of keep signatures and wire bytes the same from run to run, so whole
// transactions can be compared byte for byte.
const ledger::Keypair PAYER = keyring::test::key_of(0x11);
const ledger::Keypair PROGRAM = keyring::test::key_of(0x22);
// A key used as a foreign owner in the owner checks, and as an authority that the deployment is
// given but never puts in a transaction.
const Pubkey OTHER_OWNER(Pubkey::Array{1});

/// Program bytes given as they are.
struct BytesSource {
    crypto::Bytes bytes;
    // Returns a copy of the bytes on each call, so the source can be loaded more than once.
    crypto::Bytes load_program_data() const { return bytes; }
};

/// A PVM program of `length` bytes (at least 4).
crypto::Bytes pvm_program(std::size_t length) {
    crypto::Bytes bytes(length);
    // Varying bytes, with a period of 251, make a chunk written at the wrong offset show up in the
    // byte comparison. For example, bytes 0 and 251 are both 0, but bytes 0 and 3700 differ.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<crypto::Byte>(i % 251);
    const crypto::Byte magic[] = {0x50, 0x56, 0x4d, 0x00};
    // Overwrites the first four bytes with the PVM header. This is why `length` must be at least
    // 4: anything shorter would be written past the end.
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    return bytes;
}

/// A WebAssembly core module of `length` bytes (at least 8): it goes to the loader chosen, unwrapped.
crypto::Bytes wasm_module(std::size_t length) {
    // Starts from a PVM program and overwrites its first eight bytes. The PVM header is gone
    // afterwards, so the loader chosen for the run is kept. The "pvm-goes-to-risc-v" case shows
    // that a PVM header sends the program to RISC-V even when RexWasmV1 is chosen.
    crypto::Bytes bytes = pvm_program(length);
    const crypto::Byte header[] = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    return bytes;
}

/// The funding of a program account: the rent-exempt minimum times 1.2.
std::uint64_t funding(std::uint64_t length) { return scripted_rent(length) * 6 / 5; }

/// The wire bytes of the transaction the deployment must send: fee payer PAYER, the node's prefix, no OCC.
crypto::Bytes expected(const std::vector<Instruction>& instructions, const ledger::Signers& signers,
                       std::int64_t valid_from) {
    // Comparing whole wire bytes checks the instructions, their order, the signers, the valid-from
    // time and the prefix in a single comparison.
    return ledger::serialize_transaction_bytes(ledger::Transaction::new_signed_with_payer(
        instructions, PAYER.pubkey(), signers, valid_from, SCRIPTED_PREFIX, false));
}

/// The account of a program of `length` bytes once its length is set.
Json ready_account(const Pubkey& loader, std::uint64_t length) {
    // Account data is a 48-byte header followed by the program. A size of exactly length + 48 is
    // the smallest the buffer wait accepts: 3701 bytes need 3749. It is funded as the deployment
    // funds it.
    return account_json(funding(length), loader, false, length + 48);
}

// The result of one deployment run, as the tests check it.
struct Outcome {
    std::string error;  // "<no error>" on success
    // Stays empty whenever deploy threw, because the assignment inside error_of never happens.
    std::optional<Pubkey> program_id;
};

/// Deploys `program` through `loader` with PAYER and PROGRAM against `node`, in virtual time from START_MS.
Outcome deploy(ScriptedNode& node, crypto::Bytes program, LoaderType loader = LoaderType::RiscV,
               std::shared_ptr<runtime::VirtualClock> clock = std::make_shared<runtime::VirtualClock>(START_MS)) {
    ProgramDeployment deployment(BytesSource{std::move(program)});
    deployment.with_program_keypair(PROGRAM);
    deployment.with_loader_type(loader);
    // Kept and never used: every expected transaction names the payer as the authority.
    deployment.with_authority(OTHER_OWNER);
    const keyring::Keyring payer("payer", PAYER, std::nullopt, std::nullopt);
    Outcome outcome;
    // error_of turns a thrown error into its "Kind: text" string. On success the returned id is
    // kept so it can be compared with PROGRAM's key.
    outcome.error = error_of([&] { outcome.program_id = deployment.deploy(node.client(), payer, clock); });
    return outcome;
}

// Builds the logged name of a request sent `times` times in a row, such as the 25 writes of one
// batch.
std::vector<std::string> repeat(std::string_view method, std::size_t times) {
    return std::vector<std::string>(times, std::string(method));
}

// Joins pieces of the expected request log in the order given.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One-entry logs of each request the deployment makes; each run starts with PREFIX and then RENT.
const std::vector<std::string> PREFIX = {"getRecentValidatorConfigHash"};
const std::vector<std::string> RENT = {"getMinimumBalanceForRentExemption"};
const std::vector<std::string> ACCOUNT = {"getAccountInfo"};
const std::vector<std::string> SEND = {"sendTransaction"};
const std::vector<std::string> STATUS = {"getSignatureStatuses"};

TEST(DeploymentTest, CreatePathSendsEachTransactionOnce) {
    // 3701 bytes: chunks at offsets 0 and 3700, the second one byte long.
    struct Case {
        std::string_view name;
        LoaderType loader;
        crypto::Bytes program;
        Pubkey loader_id;
        std::vector<Instruction> (*create_buffer)(const Pubkey&, const Pubkey&, std::uint64_t, const Pubkey&,
                                                  std::uint32_t, const Pubkey&);
        Instruction (*write)(const Pubkey&, const Pubkey&, std::uint32_t, crypto::ByteView);
        Instruction (*deploy)(const Pubkey&, const Pubkey&);
    };
    const Case cases[] = {
        {"risc-v", LoaderType::RiscV, pvm_program(3701), ledger::risc_v_loader::ID, &RiscV::create_buffer,
         &RiscV::write, &RiscV::deploy},
        {"rex-wasm-v1", LoaderType::RexWasmV1, wasm_module(3701), ledger::rex_wasm_v1_loader::ID,
         &rex::create_buffer, &rex::write, &rex::deploy},
        {"pvm-goes-to-risc-v", LoaderType::RexWasmV1, pvm_program(3701), ledger::risc_v_loader::ID,
         &RiscV::create_buffer, &RiscV::write, &RiscV::deploy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        // No account at first, so the run takes the create path. After creation the lookup finds
        // an account ready for 3701 bytes and owned by this case's loader.
        node.set_account(nullptr, ready_account(c.loader_id, 3701));
        // Every transaction gets its own valid-from time: the clock moves on by 1 ms with every send.
        auto clock = std::make_shared<runtime::VirtualClock>(START_MS);
        // The clock advances 1 ms per send, so sends 0, 1 and 2 are valid from START_MS, START_MS
        // + 1 and START_MS + 2.
        node.on_send([clock] { clock->advance(runtime::Milliseconds(1)); });
        // The first status poll of chunk 0 fails and is retried.
        node.script_status(1, polls_in_turn({connection_refused(), statuses_reply(Json::array({status_json(true)}))}));

        const Outcome outcome = deploy(node, c.program, c.loader, clock);
        ASSERT_EQ(outcome.error, "<no error>");
        EXPECT_EQ(outcome.program_id, PROGRAM.pubkey());
        // The create transaction gets no status poll: the account lookup after it is its
        // confirmation. Both writes go out before any poll. Chunk 0 is polled twice (refused, then
        // executed) and chunk 1 once, then the deploy and its poll follow.
        EXPECT_EQ(node.methods(), concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, SEND, STATUS, STATUS, STATUS,
                                          SEND, STATUS}));
        const Pubkey& payer = PAYER.pubkey();
        const Pubkey& program = PROGRAM.pubkey();
        const crypto::ByteView bytes(c.program);
        const std::vector<crypto::Bytes> sent = node.transactions();
        ASSERT_EQ(sent.size(), 4u);
        // Creation carries the funding and the length 3701, with the payer as authority. It is
        // signed by the payer and by the program key, whose account it creates.
        EXPECT_EQ(sent[0], expected(c.create_buffer(payer, program, funding(3701), payer, 3701, payer),
                                    {PAYER, PROGRAM}, START_MS));
        // Each write is signed by the payer alone and carries its offset with the bytes from
        // there.
        EXPECT_EQ(sent[1], expected({c.write(program, payer, 0, bytes.first(CHUNK))}, {PAYER}, START_MS + 1));
        EXPECT_EQ(sent[2], expected({c.write(program, payer, CHUNK, bytes.subspan(CHUNK))}, {PAYER}, START_MS + 2));
        // The retried poll slept once before the deploy transaction was built.
        ASSERT_EQ(clock->sleeps().size(), 1u);
        // The deploy is built after three sends (+3 ms) and after the one retry sleep. A 40 ms
        // sleep, for example, gives START_MS + 43.
        EXPECT_EQ(sent[3], expected({c.deploy(program, payer)}, {PAYER}, START_MS + 3 + clock->sleeps()[0].count()));
        // Two polls for transaction 1: the refused one and its retry.
        EXPECT_EQ(node.status_polls(1), 2u);
    }
}


TEST(DeploymentTest, RedeployPreparesTheExistingAccountInOneConfirmedTransaction) {
    // A program of 3700 bytes is funded with 1.2 x the rent of 3700 bytes.
    const std::uint64_t full = funding(3700);
    const Pubkey& payer = PAYER.pubkey();
    const Pubkey& program = PROGRAM.pubkey();
    // Both instructions name the payer as authority even though OTHER_OWNER was given.
    const Instruction set_length = RiscV::set_program_length(program, payer, 3700, payer);
    const Instruction retract = RiscV::retract(program, payer);
    struct Case {
        std::string_view name;
        std::uint64_t kelvin;
        bool executable;
        std::vector<Instruction> instructions;
    };
    // Order is transfer, retract, then set length. A funded account needs only set length. An
    // executable account is retracted first. A short one gets exactly the shortfall: a balance of
    // 10 gets full - 10, a balance of full - 1 gets 1. Extra funding is never taken back.
    const Case cases[] = {
        {"funded-not-executable", full, false, {set_length}},
        {"over-funded-executable", full + 1, true, {retract, set_length}},
        {"short-not-executable", 10, false, {system_program::transfer(payer, program, full - 10), set_length}},
        {"short-and-executable", full - 1, true, {system_program::transfer(payer, program, 1), retract, set_length}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        // The existing account is 9000 bytes, larger than needed; its length is still set to 3700.
        node.set_account(account_json(c.kelvin, ledger::risc_v_loader::ID, c.executable, 9000),
                         ready_account(ledger::risc_v_loader::ID, 3700));
        ASSERT_EQ(deploy(node, pvm_program(3700)).error, "<no error>");
        // The preparation is confirmed before the buffer wait looks at the account.
        EXPECT_EQ(node.methods(),
                  concat({PREFIX, RENT, ACCOUNT, SEND, STATUS, ACCOUNT, SEND, STATUS, SEND, STATUS}));
        const std::vector<crypto::Bytes> sent = node.transactions();
        // Preparation, one write (3700 bytes is a single chunk) and the deploy: three
        // transactions.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], expected(c.instructions, {PAYER}, START_MS));
    }
}

TEST(DeploymentTest, FundingIsTheRentMinimumTimesOnePointTwo) {
    struct Case {
        std::string_view name;
        std::uint64_t minimum;
        std::uint64_t funding;
    };
    const Case cases[] = {
        {"million", 1'000'000, 1'200'000},
        {"seven", 7, 8},
        {"zero", 0, 0},
        // Beyond what u64 holds once multiplied: saturated, not wrapped.
        {"saturates", UINT64_MAX, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.on("getMinimumBalanceForRentExemption", in_turn({result_reply(c.minimum)}));
        // The existing account holds 0 kelvin, so the whole funding is transferred.
        node.set_account(account_json(0, ledger::risc_v_loader::ID, false, 0),
                         ready_account(ledger::risc_v_loader::ID, 8));
        ASSERT_EQ(deploy(node, pvm_program(8)).error, "<no error>");
        const Pubkey& payer = PAYER.pubkey();
        const Pubkey& program = PROGRAM.pubkey();
        std::vector<Instruction> instructions;
        // With zero funding no transfer is built at all, rather than a transfer of 0.
        if (c.funding > 0) instructions.push_back(system_program::transfer(payer, program, c.funding));
        instructions.push_back(RiscV::set_program_length(program, payer, 8, payer));
        ASSERT_FALSE(node.transactions().empty());
        EXPECT_EQ(node.transactions()[0], expected(instructions, {PAYER}, START_MS));
    }
}

TEST(DeploymentTest, AnAccountOfAnotherOwnerIsNotTouched) {
    struct Case {
        std::string_view name;
        LoaderType loader;
        Pubkey owner;
        std::string error;
    };
    // A default Pubkey stands for a system-owned account. The error names the loader that was
    // expected, not the owner that was found.
    const Case cases[] = {
        {"system-account", LoaderType::RiscV, Pubkey(), "Rpc: Existing account is not owned by RISC-V Loader"},
        {"other-loader", LoaderType::RiscV, ledger::rex_wasm_v1_loader::ID,
         "Rpc: Existing account is not owned by RISC-V Loader"},
        {"other-loader-rex", LoaderType::RexWasmV1, ledger::risc_v_loader::ID,
         "Rpc: Existing account is not owned by RexWasmV1 Loader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        // An executable account of 5 kelvin with a foreign owner. Nothing is sent to it: the run
        // ends right after the lookup.
        node.set_account(account_json(5, c.owner, true, 100), nullptr);
        EXPECT_EQ(deploy(node, wasm_module(100), c.loader).error, c.error);
        EXPECT_EQ(node.methods(), concat({PREFIX, RENT, ACCOUNT}));
    }
}

TEST(DeploymentTest, ARequestFailingMidwayEndsTheRunWithNothingSentAfterIt) {
    // An HTTP 500 whose body "overloaded" becomes the text of the Rpc error.
    const rpc::HttpReply http_500{500, "overloaded", {}};
    // kelvin comes as a string where a u64 is expected, so the parse error is an Rpc error and
    // does not take the create path.
    const rpc::HttpReply malformed_account = result_reply({{"context", {{"slot", 1}}}, {"value", {{"kelvin", "x"}}}});
    const rpc::HttpReply failed = statuses_reply(Json::array({status_json(false, "AccountInUse")}));
    const std::string network = "Network: Connection refused";
    struct Case {
        std::string_view name;
        std::function<void(ScriptedNode&)> script;
        std::string error;
        std::vector<std::string> methods;
    };
    const Case cases[] = {
        {"prefix", [&](ScriptedNode& n) { n.on("getRecentValidatorConfigHash", in_turn({connection_refused()})); },
         network, PREFIX},
        {"rent", [&](ScriptedNode& n) { n.on("getMinimumBalanceForRentExemption", in_turn({http_500})); },
         "Rpc: overloaded", concat({PREFIX, RENT})},
        // Only the client's "Account does not exist" takes the create path; any other failed lookup ends the run.
        {"lookup-network", [&](ScriptedNode& n) { n.on("getAccountInfo", in_turn({connection_refused()})); },
         network, concat({PREFIX, RENT, ACCOUNT})},
        {"lookup-http-status", [&](ScriptedNode& n) { n.on("getAccountInfo", in_turn({http_500})); },
         "Rpc: overloaded", concat({PREFIX, RENT, ACCOUNT})},
        {"lookup-rpc-error",
         [&](ScriptedNode& n) { n.on("getAccountInfo", in_turn({rpc_error_reply(-32000, "Account does not exist")})); },
         "Rpc: Account does not exist", concat({PREFIX, RENT, ACCOUNT})},
        {"lookup-malformed", [&](ScriptedNode& n) { n.on("getAccountInfo", in_turn({malformed_account})); },
         "Rpc: Failed to parse result: invalid type: string \"x\", expected u64", concat({PREFIX, RENT, ACCOUNT})},
        {"create-send", [&](ScriptedNode& n) { n.on("sendTransaction", in_turn({connection_refused()})); }, network,
         concat({PREFIX, RENT, ACCOUNT, SEND})},
        // The second chunk's write fails: the first chunk's status is never asked for.
        {"second-chunk-send",
         [&](ScriptedNode& n) {
             // The count lives in a shared_ptr so the lambda stays copyable inside std::function
             // and the count survives copies. Send 3 is the second write and is refused; the
             // others go through n.take.
             n.on("sendTransaction", [&n, sends = std::make_shared<int>(0)](const Json& request) {
                 return ++*sends == 3 ? connection_refused() : n.take(request);
             });
         },
         network, concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, SEND})},
        {"deploy-send",
         [&](ScriptedNode& n) {
             // Send 4 is the deploy. It happens only after both chunks were polled, so two STATUS
             // entries come before it.
             n.on("sendTransaction", [&n, sends = std::make_shared<int>(0)](const Json& request) {
                 return ++*sends == 4 ? connection_refused() : n.take(request);
             });
         },
         network, concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, SEND, STATUS, STATUS, SEND})},
        {"deploy-failed",
         [&](ScriptedNode& n) { n.script_status(3, polls_in_turn({failed})); },
         "Transaction: Transaction failed with error: Account in use",
         concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, SEND, STATUS, STATUS, SEND, STATUS})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        // No account, then one ready for 3701 bytes: without a script, each case would deploy two
        // chunks.
        node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, 3701));
        c.script(node);
        const Outcome outcome = deploy(node, pvm_program(3701));
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(node.methods(), c.methods);
    }
}

/// Lets scripted requests wait for the test, never longer than TEST_WAIT.
class Gate {
public:
    // The flag is set under the lock so a waiter cannot miss it between checking and sleeping.
    // Notifying after the lock is released wakes waiters that can take the lock at once.
    void open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    /// False when the gate stayed shut for TEST_WAIT.
    bool pass() {
        std::unique_lock lock(m_mutex);
        // The predicate covers a gate opened before pass is called and spurious wake-ups. The
        // result is false only if TEST_WAIT runs out while the gate is shut.
        return m_changed.wait_for(lock, TEST_WAIT, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Polling replies: one transaction executed with no error, and one not executed with AccountInUse.
const rpc::HttpReply EXECUTED = statuses_reply(Json::array({status_json(true)}));
const rpc::HttpReply FAILED = statuses_reply(Json::array({status_json(false, "AccountInUse")}));

TEST(DeploymentTest, ChunksAreConfirmedInBatchesOfTwentyFive) {
    // 26 chunks: batch 0 holds chunks 0 to 24, batch 1 chunk 25 alone. Transaction i + 1 writes chunk i.
    const crypto::Bytes program = pvm_program(25 * CHUNK + 1);
    // All 25 writes of a batch are sent before any of its polls.
    const auto first_batch_written = concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, repeat("sendTransaction", 25)});
    const auto first_batch_confirmed = concat({first_batch_written, repeat("getSignatureStatuses", 25)});
    struct Case {
        std::string_view name;
        std::optional<std::size_t> failing_chunk;
        /// The requests up to the last write of the batch that fails; its status polls follow.
        std::vector<std::string> written;
        /// How many waits that batch has: a failure ends the join at once, so some may never have polled.
        std::size_t batch_waits;
    };
    const Case cases[] = {
        {"last-of-first-batch-fails", 24, first_batch_written, 25},
        {"first-of-second-batch-fails", 25, concat({first_batch_confirmed, SEND}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, program.size()));
        // Transaction 0 is the create, so chunk i is transaction i + 1.
        node.script_status(*c.failing_chunk + 1, polls_in_turn({FAILED}));
        const Outcome outcome = deploy(node, program);
        EXPECT_EQ(outcome.error, "Transaction: Chunk " + std::to_string(*c.failing_chunk) + " (signature: " +
                                     node.signature_of(*c.failing_chunk + 1).to_string() + ") failed: Account in use");
        const std::vector<std::string> methods = node.methods();
        ASSERT_GT(methods.size(), c.written.size());
        EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + c.written.size()), c.written);
        // What follows the written prefix must be status polls only. There can be fewer than the
        // batch's waits, because the failure may end the join before every wait has polled.
        const std::vector<std::string> polls(methods.begin() + c.written.size(), methods.end());
        EXPECT_EQ(polls, repeat("getSignatureStatuses", polls.size()));  // nothing is sent after the failure
        EXPECT_LE(polls.size(), c.batch_waits);
    }
    ScriptedNode node;
    node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, program.size()));
    EXPECT_EQ(deploy(node, program).error, "<no error>");
    // Without a failure: batch 0 written and polled, chunk 25 written and polled, then the deploy
    // and its poll.
    EXPECT_EQ(node.methods(), concat({first_batch_confirmed, SEND, STATUS, SEND, STATUS}));
}

TEST(DeploymentTest, ABatchPollsAllItsChunksAtOnce) {
    // Each status request of the batch waits until all 25 are in flight: a batch polled a few at a time would
    // never get there.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t in_flight = 0;
    std::size_t most_in_flight = 0;
    ScriptedNode node;
    const crypto::Bytes program = pvm_program(25 * CHUNK);
    node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, program.size()));
    for (std::size_t chunk = 0; chunk < 25; ++chunk) {
        // Each handler counts itself in and waits until 25 requests have been in flight at once.
        // If the polls were serialized, the first handler would wait out TEST_WAIT and answer
        // FAILED, and the deployment would fail.
        node.script_status(chunk + 1, [&](std::size_t) {
            std::unique_lock lock(mutex);
            most_in_flight = std::max(most_in_flight, ++in_flight);
            changed.notify_all();
            // most_in_flight, not in_flight, is tested, so handlers woken after others have left
            // still see that 25 was reached.
            const bool all = changed.wait_for(lock, TEST_WAIT, [&] { return most_in_flight == 25; });
            --in_flight;
            return all ? EXECUTED : FAILED;
        });
    }
    EXPECT_EQ(deploy(node, program).error, "<no error>");
    EXPECT_EQ(most_in_flight, 25u);
}

TEST(DeploymentTest, TheFirstFailureEndsTheJoinWhileEarlierChunksArePending) {
    // Chunk 0's status request hangs until the test lets it go; chunk 1 fails meanwhile, once chunk 0's request
    // is in (the two waits run side by side, in either order).
    Gate chunk_0_asked;
    Gate chunk_0;
    std::atomic<bool> let_go{false};
    ScriptedNode node;
    node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, 2 * CHUNK));
    // Chunk 0's poll records that it arrived and then blocks until the test opens chunk_0. Its
    // answer is an empty status list, which the wait would retry.
    node.script_status(1, [&](std::size_t) {
        chunk_0_asked.open();
        let_go = chunk_0.pass();
        return statuses_reply(Json::array());
    });
    // Chunk 1 fails only after chunk 0's request is in, so both polls are in the log, whichever
    // wait runs first.
    node.script_status(2, [&](std::size_t) {
        (void)chunk_0_asked.pass();
        return FAILED;
    });
    const Outcome outcome = deploy(node, pvm_program(2 * CHUNK));
    EXPECT_EQ(outcome.error, "Transaction: Chunk 1 (signature: " + node.signature_of(2).to_string() +
                                 ") failed: Account in use");
    const std::vector<std::string> methods = node.methods();
    // Taken while chunk 0's request is still blocked, so this is the log at the moment of failure.
    EXPECT_EQ(methods, concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, SEND, STATUS, STATUS}));
    chunk_0.open();
    // The dropped wait ends with its request: no further poll, no sleep, nothing after the failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // True only if chunk 0 was let go by open() and did not time out, which shows its request was
    // still blocked when the run ended.
    EXPECT_TRUE(let_go);
    // The empty answer led to no retry: the abandoned wait stopped after its one request.
    EXPECT_EQ(node.status_polls(1), 1u);
    EXPECT_EQ(node.methods(), methods);
}

TEST(DeploymentTest, AnEmptyProgramIsDeployedWithoutWrites) {
    ScriptedNode node;
    node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, 0));
    // With no bytes, no write transactions are built.
    ASSERT_EQ(deploy(node, {}).error, "<no error>");
    EXPECT_EQ(node.methods(), concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, STATUS}));
    const Pubkey& payer = PAYER.pubkey();
    const Pubkey& program = PROGRAM.pubkey();
    const std::vector<crypto::Bytes> sent = node.transactions();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], expected(RiscV::create_buffer(payer, program, funding(0), payer, 0, payer), {PAYER, PROGRAM},
                                START_MS));
    // No send advances this clock, so the deploy is valid from START_MS too.
    EXPECT_EQ(sent[1], expected({RiscV::deploy(program, payer)}, {PAYER}, START_MS));
}

TEST(DeploymentTest, ALoadFailureEndsTheRunBeforeAnyRequest) {
    ScriptedNode node;
    ProgramDeployment deployment(FileProgramDataSource("/no/such/program.pvm"));
    const keyring::Keyring payer("payer", PAYER, std::nullopt, std::nullopt);
    EXPECT_EQ(error_of([&] { (void)deployment.deploy(node.client(), payer); }),
              "InvalidInput: Failed to read program file '/no/such/program.pvm': No such file or directory (os error 2)");
    // The program is read before the prefix request, so nothing reaches the node.
    EXPECT_TRUE(node.methods().empty());
}

TEST(DeploymentTest, AClockBeforeTheEpochIsABrokenInvariant) {
    ScriptedNode node;
    node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, 8));
    ProgramDeployment deployment(BytesSource{pvm_program(8)});
    const keyring::Keyring payer("payer", PAYER, std::nullopt, std::nullopt);
    try {
        (void)deployment.deploy(node.client(), payer, std::make_shared<runtime::VirtualClock>(-1));
        FAIL() << "no panic";
    } catch (const Panic& panic) {
        EXPECT_STREQ(panic.what(), "Failed to get current time");
    }
    // The clock is read only when the first transaction is built, so the three lookups before it
    // were already made.
    EXPECT_EQ(node.methods(), concat({PREFIX, RENT, ACCOUNT}));
}

/// Deploys `program` through the RISC-V loader with `settings`, in virtual time from START_MS; the error or
/// "<no error>".
std::string deploy_with(ScriptedNode& node, const crypto::Bytes& program, const DeploymentSettings& settings) {
    const keyring::Keyring payer("payer", PAYER, std::nullopt, std::nullopt);
    return error_of([&] {
        (void)deploy_program({program, LoaderType::RiscV, PROGRAM}, settings, node.client(), payer,
                             std::make_shared<runtime::VirtualClock>(START_MS));
    });
}

TEST(DeploymentTest, SettingsAtTheEdgesOfTheirRangeStillWriteEveryByte) {
    // The defaults never change in the kit, but a caller may set any values.
    struct Case {
        std::string_view name;
        std::uint64_t chunk_size;
        std::uint64_t batch_size;
        std::vector<std::uint32_t> offsets;  // of the chunks written, one batch each unless one batch holds all
        std::size_t batches;
    };
    // Chunks larger than the program, or even just one byte over 3701, leave one write. A huge
    // batch puts both chunks in one batch. A batch of one polls each chunk before the next is
    // written.
    const Case cases[] = {
        {"chunk-of-2^64-1", UINT64_MAX, 25, {0}, 1},
        {"chunk-of-one-byte-more", 3702, 25, {0}, 1},
        {"batch-of-2^64-1", 3700, UINT64_MAX, {0, 3700}, 1},
        {"batch-of-one", 3700, 1, {0, 3700}, 2},
    };
    const crypto::Bytes program = pvm_program(3701);
    const Pubkey& payer = PAYER.pubkey();
    const Pubkey& program_id = PROGRAM.pubkey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNode node;
        node.set_account(nullptr, ready_account(ledger::risc_v_loader::ID, 3701));
        DeploymentSettings settings;
        settings.chunk_size = c.chunk_size;
        settings.batch_size = c.batch_size;
        ASSERT_EQ(deploy_with(node, program, settings), "<no error>");
        const std::vector<crypto::Bytes> sent = node.transactions();
        ASSERT_EQ(sent.size(), c.offsets.size() + 2);
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            const std::uint32_t offset = c.offsets[i];
            // A chunk ends at the next offset or at the program's end: here 3700 bytes, then 1.
            const std::size_t end = i + 1 < c.offsets.size() ? c.offsets[i + 1] : program.size();
            const crypto::ByteView chunk = crypto::ByteView(program).subspan(offset, end - offset);
            // Every write is valid from START_MS, since nothing advances this clock.
            EXPECT_EQ(sent[i + 1], expected({RiscV::write(program_id, payer, offset, chunk)}, {PAYER}, START_MS));
        }
        const std::vector<std::string> writes = repeat("sendTransaction", c.offsets.size());
        const std::vector<std::string> polls = repeat("getSignatureStatuses", c.offsets.size());
        const std::vector<std::string> confirmed =
            c.batches == 1 ? concat({writes, polls}) : concat({SEND, STATUS, SEND, STATUS});
        EXPECT_EQ(node.methods(), concat({PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, confirmed, SEND, STATUS}));
    }
}

TEST(DeploymentTest, EmptyChunksOrBatchesAreABrokenInvariantBeforeAnyRequest) {
    for (const bool empty_chunks : {true, false}) {
        SCOPED_TRACE(empty_chunks ? "chunk size 0" : "batch size 0");
        DeploymentSettings settings;
        (empty_chunks ? settings.chunk_size : settings.batch_size) = 0;
        ScriptedNode node;
        try {
            (void)deploy_with(node, pvm_program(8), settings);
            ADD_FAILURE() << "no panic";
        } catch (const Panic& panic) {
            EXPECT_STREQ(panic.what(), "Deployment chunk size and batch size must be at least 1");
        }
        // The sizes are checked before any request is made.
        EXPECT_TRUE(node.methods().empty());
    }
}

TEST(DeploymentTest, ProgramsOfFourGibibytesOrMoreAreRefused) {
    // 4294967295 is 2^32 - 1, the largest size accepted; write offsets are std::uint32_t.
    EXPECT_EQ(error_of([] { check_program_size(4294967295); }), "<no error>");
    EXPECT_EQ(error_of([] { check_program_size(4294967296); }),
              "InvalidInput: Program too large: 4294967296 bytes (maximum 4294967295)");
}

}  // namespace
}  // namespace velmo::program::test
