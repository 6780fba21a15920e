// Our side of the RPC transport benchmark: the typed HttpRpcClient::get_balance, which builds its request record,
// writes the params, makes the call and decodes the result into the balance record, over one kept connection.
//   rpc_transport_driver URL N      one warm-up call, then N timed ones; prints the nanoseconds per call
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/ledger/pubkey.hpp"
#include "core/rpc/http_rpc_client.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long calls = std::atol(argv[2]);
    const auto address = velmo::ledger::Pubkey::from_str("4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi");
    velmo::rpc::HttpRpcClient client(argv[1]);
    std::uint64_t total = client.get_balance(address);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) total += client.get_balance(address);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    if (total == 0) return 1;  // keeps every decoded value alive
    std::printf("%.1f\n", elapsed.count() / static_cast<double>(calls));
    return 0;
}
