// The kit's side of the deployment benchmark (bench/deploy.py runs it):
//   deploy_driver deploy URL BYTES       funds a payer through the node's control path, then deploys a new PVM
//                                         program of BYTES bytes; prints the nanoseconds of the deploy alone
//   deploy_driver round-trips URL COUNT  COUNT sequential getHealth calls over the same client; prints nanoseconds
//   deploy_driver memory BYTES           deploys a PVM program file of BYTES bytes to an in-process node that
//                                         answers at once; prints the peak resident-memory growth in bytes and
//                                         the nanoseconds of the deploy (the kit's own work, with the node's
//                                         reading of each request)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/program/deployment.hpp"
#include "core/rpc/http_transport.hpp"
#include "core/runtime/worker_pool.hpp"

namespace {

using namespace velmo;
using Json = nlohmann::ordered_json;

constexpr std::uint64_t PAYER_KELVIN = 1'000'000'000'000'000;

/// Program bytes in memory: the deploy then times the network work, not a file read.
struct BytesSource {
    crypto::Bytes bytes;
    crypto::Bytes load_program_data() const { return bytes; }
};

crypto::Bytes pvm_program(std::uint64_t length) {
    crypto::Bytes bytes(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<crypto::Byte>(i * 131 + 7);
    const crypto::Byte magic[] = {0x50, 0x56, 0x4d, 0x00};
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    return bytes;
}

std::int64_t elapsed_ns(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

int deploy_to_node(const std::string& url, std::uint64_t length) {
    const ledger::Keypair payer_keypair = ledger::Keypair::generate();
    const rpc::HttpReply funded = rpc::HttpTransport(url + "/__control/accounts")
                                      .post_json(Json{{"pubkey", payer_keypair.pubkey().to_string()},
                                                      {"kelvin", PAYER_KELVIN}}.dump());
    if (funded.status != 200) {
        std::fprintf(stderr, "funding failed: %s %s\n", funded.error.c_str(), funded.body.c_str());
        return 1;
    }
    const keyring::Keyring payer("payer", payer_keypair, std::nullopt, std::nullopt);
    program::ProgramDeployment deployment(BytesSource{pvm_program(length)});
    (void)deployment.load_program_data();
    const auto client = std::make_shared<rpc::HttpRpcClient>(url);
    const auto start = std::chrono::steady_clock::now();
    (void)deployment.deploy(client, payer);
    std::printf("%lld\n", static_cast<long long>(elapsed_ns(start)));
    return 0;
}

int round_trips(const std::string& url, std::uint64_t count) {
    rpc::HttpRpcClient client(url);
    const Json params = Json::array({{{"version", 0}}});
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < count; ++i) (void)client.call<std::string>("getHealth", params);
    std::printf("%lld\n", static_cast<long long>(elapsed_ns(start)));
    return 0;
}

/// A node that takes every transaction and reports every status executed, so that what is measured is the kit's
/// own memory: the program account does not exist before the deploy and is ready at the first look after it.
class InstantNode final : public rpc::Transport {
public:
    explicit InstantNode(std::uint64_t program_length) : m_program_length(program_length) {}

    rpc::HttpReply post_json(const std::string& body) override {
        const std::string method = Json::parse(body).at("method");
        Json result;
        if (method == "getRecentValidatorConfigHash") {
            result = {{"version", 0}, {"configHashPrefix", 1}};
        } else if (method == "getMinimumBalanceForRentExemption") {
            result = 1'000'000;
        } else if (method == "getAccountInfo") {
            Json account = nullptr;
            if (m_lookups++ > 0) {
                account = {{"kelvin", 1'200'000}, {"owner", ledger::risc_v_loader::ID.to_string()},
                           {"data", Json::array()}, {"executable", false}, {"rentEpoch", 0},
                           {"space", m_program_length + 48}};
            }
            result = {{"context", {{"slot", 1}}}, {"value", account}};
        } else if (method == "sendTransaction") {
            result = ledger::Signature(ledger::Signature::Array{1}).to_string();
        } else {
            result = {{"context", {{"slot", 1}}}, {"value", {{{"slot", 1}, {"err", nullptr}, {"executed", true}}}}};
        }
        return {200, Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump(), {}};
    }

private:
    std::uint64_t m_program_length;
    std::uint64_t m_lookups = 0;
};

/// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::uint64_t status_bytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(std::string(key) + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

int memory(std::uint64_t length) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "velmo-deploy-bench.pvm";
    {
        const crypto::Bytes program = pvm_program(length);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(program.data()),
                                                    static_cast<std::streamsize>(program.size()));
    }
    const keyring::Keyring payer("payer", ledger::Keypair::generate(), std::nullopt, std::nullopt);
    const auto client = std::make_shared<rpc::HttpRpcClient>("instant://node", std::make_unique<InstantNode>(length));
    program::ProgramDeployment deployment(program::FileProgramDataSource{path});
    (void)runtime::get_shared_runtime();  // its threads are not the deploy's growth
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    const std::uint64_t before = status_bytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    (void)deployment.deploy(client, payer);
    const std::int64_t took_ns = elapsed_ns(start);
    const std::uint64_t peak = status_bytes("VmHWM");
    std::filesystem::remove(path);
    std::printf("%llu %lld\n", static_cast<unsigned long long>(peak > before ? peak - before : 0),
                static_cast<long long>(took_ns));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "deploy" && argc == 4) return deploy_to_node(argv[2], std::stoull(argv[3]));
        if (mode == "round-trips" && argc == 4) return round_trips(argv[2], std::stoull(argv[3]));
        if (mode == "memory" && argc == 3) return memory(std::stoull(argv[2]));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    std::fprintf(stderr, "usage: deploy_driver deploy URL BYTES | round-trips URL COUNT | memory BYTES\n");
    return 2;
}
