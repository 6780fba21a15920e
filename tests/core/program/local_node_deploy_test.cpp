// Deployments to the local node over HTTP: a new program account, then a redeploy of a longer program over it. The
// node's own ledger and request log are the judges: the account holds exactly the file's bytes behind the
// loader's header and is executable, and the node saw exactly the requests of the flow, in order.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/keyring/keyring.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/program/deployment.hpp"
#include "core/rpc/http_transport.hpp"
#include "program_test_support.hpp"
#include "support/local_node.hpp"

namespace velmo::program::test {
namespace {

using Json = nlohmann::json;

constexpr std::uint64_t PAYER_KELVIN = 1'000'000'000'000;
constexpr long CONTROL_TIMEOUT_S = 30;

void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

/// POSTs `body` to one of the node's control paths; fails the test unless the node answers 200.
void control_post(const velmo::test::LocalNode& node, const std::string& path, const Json& body) {
    rpc::HttpTransport transport(node.url() + "/__control/" + path);
    const rpc::HttpReply reply = transport.post_json(body.dump());
    ASSERT_EQ(reply.status, 200) << reply.error << reply.body;
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

/// The methods of the JSON-RPC requests the node has received, in arrival order.
std::vector<std::string> logged_methods(const velmo::test::LocalNode& node) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    const std::string url = node.url() + "/__control/requests";
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, CONTROL_TIMEOUT_S);
    EXPECT_EQ(curl_easy_perform(curl.get()), CURLE_OK);
    const Json log = Json::parse(body);
    std::vector<std::string> methods;
    for (const Json& request : log.at("requests")) methods.push_back(request.at("method"));
    return methods;
}

/// A PVM program of `length` bytes whose content depends on `seed`.
crypto::Bytes pvm_file(std::size_t length, unsigned seed) {
    crypto::Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<crypto::Byte>((i * 7 + seed) % 256);
    const crypto::Byte magic[] = {0x50, 0x56, 0x4d, 0x00};
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    return bytes;
}

/// The account's data, decoded from the node's [base64, "base64"].
crypto::Bytes account_data(const rpc::types::AccountInfo& account) {
    const std::string& text = account.data.at(0);
    crypto::Bytes bytes(text.size());
    std::size_t length = 0;
    EXPECT_EQ(sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    bytes.resize(length);
    return bytes;
}

std::vector<std::string> repeat(const std::string& method, std::size_t times) {
    return std::vector<std::string>(times, method);
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(LocalNodeDeployTest, CreateThenRedeployALongerProgram) {
    clear_proxy_environment();
    velmo::test::LocalNode node;
    const ScratchDir scratch;
    const ledger::Keypair program_keypair = keyring::test::key_of(0x5a);
    const ledger::Keypair payer_keypair = keyring::test::key_of(0x6b);
    const keyring::Keyring payer("payer", payer_keypair, std::nullopt, std::nullopt);
    control_post(node, "accounts", {{"pubkey", payer_keypair.pubkey().to_string()}, {"kelvin", PAYER_KELVIN}});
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
        control_post(node, "reset", Json::object());
        const std::filesystem::path file = scratch.path() / (std::string(c.name) + ".pvm");
        write_bytes(file, c.program);
        ProgramDeployment deployment{FileProgramDataSource(file)};
        deployment.with_program_keypair(program_keypair);
        ASSERT_EQ(error_of([&] { EXPECT_EQ(deployment.deploy(client, payer), program_keypair.pubkey()); }),
                  "<no error>");
        EXPECT_EQ(logged_methods(node), c.methods);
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
