// Deployments to the local node over HTTP: a new program account, then a redeploy of a longer program over it. The
// node's own ledger and request log are the judges: the account holds exactly the file's bytes behind the
// loader's header and is executable, and the node saw exactly the requests of the flow, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyring/keyring.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/program/deployment.hpp"
#include "local_node_support.hpp"
#include "program_test_support.hpp"
#include "support/local_node.hpp"
#include "support/no_proxy.hpp"

namespace velmo::program::test {
namespace {

constexpr std::uint64_t PAYER_KELVIN = 1'000'000'000'000;

std::vector<std::string> repeat(const std::string& method, std::size_t times) {
    return std::vector<std::string>(times, method);
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(LocalNodeDeployTest, CreateThenRedeployALongerProgram) {
    velmo::test::clear_proxy_environment();
    velmo::test::LocalNode node;
    const velmo::test::NodeControl control(node.url());
    const ScratchDir scratch;
    const ledger::Keypair program_keypair = keyring::test::key_of(0x5a);
    const ledger::Keypair payer_keypair = keyring::test::key_of(0x6b);
    const keyring::Keyring payer("payer", payer_keypair, std::nullopt, std::nullopt);
    control.set_account({{"pubkey", payer_keypair.pubkey().to_string()}, {"kelvin", PAYER_KELVIN}});
    const auto client = std::make_shared<rpc::HttpRpcClient>(node.url());
    const std::vector<std::string> ending = {"sendTransaction", "getSignatureStatuses"};
    struct Case {
        std::string_view name;
        crypto::Bytes program;
        std::vector<std::string> methods;
    };
    const Case cases[] = {
        // Three chunks: 3700 + 3700 + 5 bytes.
        {"create", pvm_file(2 * 3700 + 5, 1),
         concat({{"getRecentValidatorConfigHash", "getMinimumBalanceForRentExemption", "getAccountInfo",
                  "sendTransaction", "getAccountInfo"},
                 repeat("sendTransaction", 3), repeat("getSignatureStatuses", 3), ending})},
        // Over the executable account: the longer program needs more funds, the deployed one is retracted, and
        // the preparation is confirmed before the buffer wait.
        {"redeploy-longer", pvm_file(3 * 3700 + 1, 2),
         concat({{"getRecentValidatorConfigHash", "getMinimumBalanceForRentExemption", "getAccountInfo",
                  "sendTransaction", "getSignatureStatuses", "getAccountInfo"},
                 repeat("sendTransaction", 4), repeat("getSignatureStatuses", 4), ending})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.reset();
        const std::filesystem::path file = scratch.path() / (std::string(c.name) + ".pvm");
        write_bytes(file, c.program);
        ProgramDeployment deployment{FileProgramDataSource(file)};
        deployment.with_program_keypair(program_keypair);
        ASSERT_EQ(error_of([&] { EXPECT_EQ(deployment.deploy(client, payer), program_keypair.pubkey()); }),
                  "<no error>");
        EXPECT_EQ(logged_methods(control), c.methods);
        const rpc::types::AccountInfo account = client->get_account_info(program_keypair.pubkey());
        EXPECT_TRUE(account.executable);
        EXPECT_EQ(account.owner, ledger::risc_v_loader::ID);
        const crypto::Bytes data = account_data(account);
        ASSERT_EQ(data.size(), 48 + c.program.size());
        EXPECT_EQ(crypto::Bytes(data.begin() + 48, data.end()), c.program);
    }
}

}  // namespace
}  // namespace velmo::program::test
