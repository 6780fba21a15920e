// The survey of the node's faults during deployments to the local node over HTTP: a fault the deployment can wait
// out (a late reply during a batch, a status poll or an account lookup that fails once in any way) ends in the
// program on the chain; one it cannot (the program account's lookup, a chunk the chain refuses, a write or the
// deploy transaction that gets no reply) ends the deployment with that failure, with nothing sent after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/program/deployment.hpp"
#include "local_node_support.hpp"
#include "program_test_support.hpp"
#include "support/failure.hpp"
#include "support/local_node.hpp"
#include "support/no_proxy.hpp"

namespace velmo::program::test {
namespace {

using Json = velmo::test::NodeControl::Json;
using error::ErrorKind;

constexpr std::uint64_t PAYER_KELVIN = 1'000'000'000'000;
// Two chunks, confirmed in one batch: the create transaction, two writes and the deploy transaction.
constexpr std::size_t PROGRAM_BYTES = 3700 + 5;
constexpr std::size_t TRANSACTIONS = 4;

/// How a deployment ends: with the program on the chain, or with an error whose text begins with `text` and ends
/// with `text_end` (a signature the test cannot know stands between them), and the HTTP status of an `Rpc` error.
struct Expected {
    std::optional<ErrorKind> kind;  // none: deployed
    std::string text;
    std::string text_end;
    std::size_t transactions_sent = TRANSACTIONS;
    std::optional<std::uint16_t> status;
};

Expected deployed() { return {}; }
Expected failed(ErrorKind kind, std::string text, std::size_t sent, std::string text_end = {}) {
    return {kind, std::move(text), std::move(text_end), sent, std::nullopt};
}
Expected failed_with_status(std::uint16_t status, std::string message, std::size_t sent) {
    return {ErrorKind::Rpc, "RPC error: " + message, {}, sent, status};
}

struct SurveyCase {
    std::string_view name;
    std::vector<Json> knobs;  // in this order
    Expected expected;
};

Json knob(std::string_view method, Json members) {
    members["method"] = method;
    return members;
}

/// Lets the next `count` requests of `method` pass, so that the knobs after it meet a later one.
Json pass(std::string_view method, int count) { return knob(method, {{"kind", "delay"}, {"ms", 0}, {"count", count}}); }

std::size_t count_of(const std::vector<std::string>& methods, std::string_view method) {
    return static_cast<std::size_t>(std::count(methods.begin(), methods.end(), method));
}

TEST(DeploymentFaultSurveyTest, FaultsThatCanBeWaitedOutDeployAndTheOthersEndTheDeployment) {
    velmo::test::clear_proxy_environment();
    velmo::test::LocalNode node;
    const velmo::test::NodeControl control(node.url());
    const ScratchDir scratch;
    const ledger::Keypair payer_keypair = keyring::test::key_of(0x6c);
    const keyring::Keyring payer("payer", payer_keypair, std::nullopt, std::nullopt);
    control.set_account({{"pubkey", payer_keypair.pubkey().to_string()}, {"kelvin", PAYER_KELVIN}});
    const auto client = std::make_shared<rpc::HttpRpcClient>(node.url());
    const crypto::Bytes program = pvm_file(PROGRAM_BYTES, 3);
    const std::filesystem::path file = scratch.path() / "survey.pvm";
    write_bytes(file, program);

    const std::string nested_reply =
        R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(10'000, '[') + std::string(10'000, ']') + "}";
    const std::string statuses = "getSignatureStatuses";
    const std::string send = "sendTransaction";
    const std::string lookup = "getAccountInfo";
    const SurveyCase cases[] = {
        {"late-status-poll-in-the-batch", {knob(statuses, {{"kind", "delay"}, {"ms", 1500}})}, deployed()},
        {"late-chunk-writes", {pass(send, 1), knob(send, {{"kind", "delay"}, {"ms", 700}, {"count", 2}})},
         deployed()},
        {"status-poll-answered-500", {knob(statuses, {{"kind", "http"}, {"status", 500}, {"body", "<html/>"}})},
         deployed()},
        {"status-poll-closed", {knob(statuses, {{"kind", "close"}})}, deployed()},
        {"status-poll-closed-part-way", {knob(statuses, {{"kind", "close"}, {"afterBytes", 30}})}, deployed()},
        {"status-poll-nested-10000-deep", {knob(statuses, {{"kind", "http"}, {"status", 200}, {"body", nested_reply}})},
         deployed()},
        {"buffer-lookup-answered-500", {pass(lookup, 1), knob(lookup, {{"kind", "http"}, {"status", 503}})},
         deployed()},
        {"program-account-lookup-answered-500",
         {knob(lookup, {{"kind", "http"}, {"status", 500}, {"body", "overloaded"}})},
         failed_with_status(500, "overloaded", 0)},
        {"second-chunk-refused-by-the-chain",
         {pass(send, 2),
          knob(send, {{"kind", "transactionError"}, {"error", {{"InstructionError", {0, {{"Custom", 7}}}}}}})},
         failed(ErrorKind::Transaction, "Transaction error: Chunk 1 (signature: ", 3,
                ") failed: Error processing Instruction 0: custom program error: 0x7")},
        {"second-chunk-write-answered-502",
         {pass(send, 2), knob(send, {{"kind", "http"}, {"status", 502}, {"body", "Bad Gateway"}})},
         failed_with_status(502, "Bad Gateway", 3)},
        // The node takes the deploy transaction, but its answer is cut: the client cannot know, and says so.
        {"deploy-reply-closed-part-way", {pass(send, 3), knob(send, {{"kind", "close"}, {"afterBytes", 10}})},
         failed(ErrorKind::Network, "Network error: transfer closed with ", 4, " bytes remaining to read")},
    };
    for (const SurveyCase& c : cases) {
        SCOPED_TRACE(c.name);
        control.reset();
        for (const Json& each : c.knobs) control.add_knob(each);
        ProgramDeployment deployment{FileProgramDataSource(file)};
        const ledger::Pubkey program_id = deployment.program_keypair().pubkey();
        const std::optional<error::VelmoError> failure =
            velmo::test::velmo_error_of([&] { EXPECT_EQ(deployment.deploy(client, payer), program_id); });
        const std::vector<std::string> methods = logged_methods(control);
        EXPECT_EQ(count_of(methods, send), c.expected.transactions_sent);
        if (!c.expected.kind) {
            EXPECT_FALSE(failure.has_value()) << failure->text();
            const rpc::types::AccountInfo account = client->get_account_info(program_id);
            EXPECT_TRUE(account.executable);
            EXPECT_EQ(account.owner, ledger::risc_v_loader::ID);
            const crypto::Bytes data = account_data(account);
            ASSERT_EQ(data.size(), PROGRAM_ACCOUNT_HEADER_BYTES + program.size());
            EXPECT_EQ(crypto::Bytes(data.begin() + PROGRAM_ACCOUNT_HEADER_BYTES, data.end()), program);
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), *c.expected.kind);
        const std::string text = failure->text();
        EXPECT_TRUE(text.starts_with(c.expected.text)) << text;
        EXPECT_TRUE(text.ends_with(c.expected.text_end)) << text;
        const auto& details = failure->rpc_details();
        EXPECT_EQ(details ? details->status : std::nullopt, c.expected.status);
        // Nothing is sent after the failure: the last request is the one that failed, or a status poll of its batch.
        if (c.expected.transactions_sent > 0) {
            ASSERT_FALSE(methods.empty());
            EXPECT_TRUE(methods.back() == send || methods.back() == statuses) << methods.back();
        }
    }
}

}  // namespace
}  // namespace velmo::program::test
