// Our side of the RPC transport benchmark: HttpRpcClient::call("getBalance", …) with its params built per call
// and the result decoded into a balance record, over one kept connection.
//   rpc_transport_driver URL N      one warm-up call, then N timed ones; prints the nanoseconds per call
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json/record.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace {

constexpr std::string_view ADDRESS = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";

// The shape of the node's getBalance result, declared here so that the driver needs nothing but the transport.
struct Context {
    std::uint64_t slot = 0;
    std::optional<std::string> api_version;
    static constexpr std::string_view kName = "RpcResponseContext";
    static constexpr auto fields() {
        return std::tuple{velmo::json::field("slot", &Context::slot), velmo::json::field("api_version", &Context::api_version)};
    }
};

struct Balance {
    std::uint16_t version = 0;
    Context context;
    std::uint64_t value = 0;
    static constexpr std::string_view kName = "GetBalanceResponse";
    static constexpr auto fields() {
        return std::tuple{velmo::json::defaulted("version", &Balance::version),
                          velmo::json::field("context", &Balance::context), velmo::json::field("value", &Balance::value)};
    }
};

std::uint64_t get_balance(velmo::rpc::HttpRpcClient& client) {
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["version"] = 0;
    request["address"] = ADDRESS;
    return client.call<Balance>("getBalance", nlohmann::ordered_json::array({std::move(request)})).value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long calls = std::atol(argv[2]);
    velmo::rpc::HttpRpcClient client(argv[1]);
    std::uint64_t total = get_balance(client);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) total += get_balance(client);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    if (total == 0) return 1;  // keeps every decoded value alive
    std::printf("%.1f\n", elapsed.count() / static_cast<double>(calls));
    return 0;
}
