#include "core/program/invocation.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "core/error/velmo_error.hpp"
#include "core/panic.hpp"
#include "core/program/messages.hpp"
#include "core/transaction/builder.hpp"

namespace velmo::program {

namespace {

/// The valid-from time of a transaction built now.
std::int64_t valid_from_now(runtime::Clock& clock) {
    const std::int64_t now_ms = clock.now_ms();
    if (now_ms < 0) throw Panic(std::string(messages::TIME_WENT_BACKWARDS));
    return now_ms;
}

/// The one-instruction transaction of `instruction`, paid for and signed by the payer keyring's active pair.
crypto::Bytes signed_transaction(transaction::instruction::Instruction instruction, const keyring::Keyring& payer,
                                 std::int64_t valid_from, ledger::ConfigHashPrefix config_hash_prefix) {
    transaction::TransactionBuilder builder(payer.pubkey(), valid_from, config_hash_prefix);
    builder.add_instruction(std::move(instruction));
    return builder.sign(payer);
}

}  // namespace

ProgramInvocation& ProgramInvocation::add_account(const ledger::Pubkey& pubkey, bool is_signer, bool is_writable) {
    m_instruction.accounts.push_back({pubkey, is_signer, is_writable});
    return *this;
}

ProgramInvocation& ProgramInvocation::with_data(crypto::Bytes data) {
    m_instruction.data = std::move(data);
    return *this;
}

std::string ProgramInvocation::invoke(rpc::HttpRpcClient& client, const keyring::Keyring& payer,
                                      runtime::Clock& clock) && {
    const std::int64_t valid_from = valid_from_now(clock);
    const ledger::ConfigHashPrefix config_hash_prefix = client.get_config_hash_prefix();
    const crypto::Bytes transaction =
        signed_transaction(std::move(m_instruction), payer, valid_from, config_hash_prefix);
    return client.send_transaction(transaction).to_string();
}

void ProgramInvocation::simulate(const keyring::Keyring& payer, runtime::Clock& clock) && {
    const std::int64_t valid_from = valid_from_now(clock);
    if (m_instruction.data.empty()) {
        throw error::VelmoError::invalid_input(std::string(messages::INSTRUCTION_DATA_EMPTY));
    }
    // Built and signed only to show that it can be; prefix 0, since no node is asked.
    (void)signed_transaction(std::move(m_instruction), payer, valid_from, 0);
    // The process's own standard output, not Python's sys.stdout: written and flushed at once, so the line is
    // out before the call returns.
    std::fwrite(messages::SIMULATION_PASSED.data(), 1, messages::SIMULATION_PASSED.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace velmo::program
