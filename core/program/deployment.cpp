#include "core/program/deployment.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/keyring/solana_keypair.hpp"
#include "core/ledger/saturating.hpp"
#include "core/ledger/short_vec.hpp"
#include "core/ledger/signer.hpp"
#include "core/ledger/system_instruction.hpp"
#include "core/ledger/transaction.hpp"
#include "core/panic.hpp"
#include "core/program/chunk_batch.hpp"
#include "core/program/messages.hpp"
#include "core/program/program_format.hpp"
#include "core/rpc/accounts.hpp"
#include "core/runtime/worker_pool.hpp"

namespace velmo::program {

namespace {

/// The program account is funded with this much more than the rent-exempt minimum of the program's length.
constexpr double FUNDING_FACTOR = 1.2;

/// The minimum times 1.2 in double precision, truncated: the exact floor of minimum x 6 / 5 below 2^51 kelvin.
std::uint64_t funding_for(std::uint64_t rent_exempt_minimum) {
    return ledger::saturating_u64(static_cast<double>(rent_exempt_minimum) * FUNDING_FACTOR,
                                  ledger::Rounding::TowardZero);
}

/// The shared worker pool with a thread for every wait of the largest batch, of `waits` chunks: the waits block
/// while they poll, so a pool of one thread per core (two on small machines) would run a batch of 25 a few at a
/// time.
runtime::WorkerPool& batch_pool(std::uint64_t waits) {
    runtime::WorkerPool& pool = runtime::get_shared_runtime();
    try {
        pool.grow_to(static_cast<std::size_t>(std::min<std::uint64_t>(waits, SIZE_MAX)));
    } catch (const std::system_error& failure) {
        throw Panic(runtime::SHARED_RUNTIME_FAILED + std::string(failure.what()));
    }
    return pool;
}

/// One run of deploy_program: the values every step shares.
class DeploymentRun {
public:
    DeploymentRun(const DeploymentTarget& target, const DeploymentSettings& settings,
                  const std::shared_ptr<rpc::HttpRpcClient>& client, const keyring::Keyring& payer,
                  const std::shared_ptr<runtime::Clock>& clock)
        : m_target(target),
          m_settings(settings),
          m_client(client),
          m_payer(payer),
          m_clock(clock),
          m_loader(loader_program(target.loader_type)),
          m_program_pubkey(target.program_keypair.pubkey()) {}

    ledger::Pubkey run() {
        if (m_settings.chunk_size == 0 || m_settings.batch_size == 0) {
            throw Panic(std::string(messages::EMPTY_CHUNKS_OR_BATCHES));
        }
        const std::uint64_t length = m_target.program.size();
        check_program_size(length);
        m_config_hash_prefix = m_client->get_config_hash_prefix();
        m_payer_keypair.emplace(keyring::convert_keyring_to_solana_keypair(m_payer));
        const std::uint64_t funding = funding_for(m_client->get_minimum_balance_for_rent_exemption(length));
        std::optional<ledger::Signature> created_by;
        if (const std::optional<rpc::types::AccountInfo> account = find_program_account()) {
            prepare_for_redeploy(*account, funding);
        } else {
            created_by = create_program_account(funding);
        }
        wait_for_buffer_ready_solana(*m_client, m_program_pubkey, length, m_target.loader_type, m_settings.waits,
                                     *m_clock, created_by);
        write_chunks();
        const ledger::Signature deployed = send({m_loader.deploy(m_program_pubkey, payer_pubkey())}, payer_only());
        wait_for_transaction_confirmation(*m_client, deployed, m_settings.waits, *m_clock);
        return m_program_pubkey;
    }

private:
    const ledger::Pubkey& payer_pubkey() const { return m_payer_keypair->pubkey(); }
    ledger::Signers payer_only() const { return {*m_payer_keypair}; }
    std::uint32_t program_length() const { return static_cast<std::uint32_t>(m_target.program.size()); }

    /// The program account, or none when the node has no account there; a failure of the lookup ends the run,
    /// since a create over an existing longer account would leave its old tail in place.
    std::optional<rpc::types::AccountInfo> find_program_account() {
        return m_client->find_account_info(m_program_pubkey);
    }

    /// Creates the program account, owned by the loader and sized for the program; returns the transaction's
    /// signature. Not awaited: the buffer wait stands for it, and looks at its status while no account is there.
    ledger::Signature create_program_account(std::uint64_t funding) {
        const std::vector<ledger::Instruction> instructions = m_loader.create_buffer(
            payer_pubkey(), m_program_pubkey, funding, payer_pubkey(), program_length(), payer_pubkey());
        return send(instructions, {*m_payer_keypair, m_target.program_keypair});
    }

    /// Tops the existing account up to the funding, retracts a deployed program and sets the new length, in one
    /// transaction that is confirmed before anything is written.
    void prepare_for_redeploy(const rpc::types::AccountInfo& account, std::uint64_t funding) {
        if (account.owner != m_loader.id) {
            throw error::VelmoError::rpc({std::nullopt, 0, messages::not_owned_by_loader(m_loader.name)});
        }
        std::vector<ledger::Instruction> instructions;
        if (account.kelvin < funding) {
            instructions.push_back(
                ledger::system_program::instruction::transfer(payer_pubkey(), m_program_pubkey, funding - account.kelvin));
        }
        if (account.executable) instructions.push_back(m_loader.retract(m_program_pubkey, payer_pubkey()));
        instructions.push_back(
            m_loader.set_program_length(m_program_pubkey, payer_pubkey(), program_length(), payer_pubkey()));
        const ledger::Signature prepared = send(instructions, payer_only());
        wait_for_transaction_confirmation(*m_client, prepared, m_settings.waits, *m_clock);
    }

    /// Sends the writes one after another and confirms them a batch at a time: the next write is built only
    /// after the previous send has returned and, at a batch's end, after the batch is confirmed.
    void write_chunks() {
        const crypto::ByteView program = m_target.program;
        const std::uint64_t chunk_size = m_settings.chunk_size;
        const std::uint64_t batch_size = m_settings.batch_size;
        // Rounded up without `size + chunk_size - 1`, which a chunk size near 2^64 would wrap to no chunk at all.
        const std::uint64_t total_chunks = program.size() / chunk_size + (program.size() % chunk_size != 0 ? 1 : 0);
        if (total_chunks == 0) return;
        const std::uint64_t largest_batch = std::min(batch_size, total_chunks);
        runtime::WorkerPool& pool = batch_pool(largest_batch);
        std::vector<ledger::Signature> batch;
        batch.reserve(static_cast<std::size_t>(largest_batch));
        for (std::uint64_t i = 0; i < total_chunks; ++i) {
            // Below the program's length, which check_program_size kept within u32.
            const std::uint64_t offset = i * chunk_size;
            const crypto::ByteView chunk = program.subspan(offset, std::min(chunk_size, program.size() - offset));
            batch.push_back(send({m_loader.write(m_program_pubkey, payer_pubkey(), static_cast<std::uint32_t>(offset),
                                                 chunk)},
                                 payer_only()));
            if (batch.size() >= batch_size || i + 1 == total_chunks) {
                const std::uint64_t batch_num = i / batch_size;
                confirm_chunk_batch(m_client, batch, batch_num * batch_size, m_settings.waits, m_clock, pool);
                batch.clear();
            }
        }
    }

    /// Builds, signs and sends one transaction valid from now; returns its signature.
    ledger::Signature send(std::span<const ledger::Instruction> instructions, const ledger::Signers& signers) {
        const std::int64_t valid_from = m_clock->now_ms();
        if (valid_from < 0) throw Panic(std::string(messages::FAILED_TO_GET_CURRENT_TIME));
        const ledger::Transaction transaction = ledger::Transaction::new_signed_with_payer(
            instructions, payer_pubkey(), signers, valid_from, m_config_hash_prefix, false);
        crypto::Bytes bytes;
        try {
            bytes = ledger::serialize_transaction_bytes(transaction);
        } catch (const ledger::SerializeError& failure) {
            throw error::VelmoError::invalid_input(messages::failed_to_serialize(failure.what()));
        }
        return m_client->send_transaction(bytes);
    }

    ledger::Signature send(std::initializer_list<ledger::Instruction> instructions, const ledger::Signers& signers) {
        return send(std::span<const ledger::Instruction>(instructions.begin(), instructions.size()), signers);
    }

    const DeploymentTarget& m_target;
    const DeploymentSettings& m_settings;
    const std::shared_ptr<rpc::HttpRpcClient>& m_client;
    const keyring::Keyring& m_payer;
    const std::shared_ptr<runtime::Clock>& m_clock;
    const LoaderProgram& m_loader;
    const ledger::Pubkey m_program_pubkey;
    ledger::ConfigHashPrefix m_config_hash_prefix = 0;
    std::optional<ledger::Keypair> m_payer_keypair;
};

}  // namespace

std::shared_ptr<runtime::Clock> system_clock_handle() {
    // The aliasing constructor: shares no ownership, as the system clock lives as long as the process.
    return std::shared_ptr<runtime::Clock>(std::shared_ptr<runtime::Clock>(), &runtime::system_clock());
}

void check_program_size(std::uint64_t size) {
    if (size > MAX_PROGRAM_BYTES) {
        throw error::VelmoError::invalid_input(messages::program_too_large(size, MAX_PROGRAM_BYTES));
    }
}

ledger::Pubkey deploy_program(const DeploymentTarget& target, const DeploymentSettings& settings,
                              const std::shared_ptr<rpc::HttpRpcClient>& client, const keyring::Keyring& payer,
                              const std::shared_ptr<runtime::Clock>& clock) {
    return DeploymentRun(target, settings, client, payer, clock).run();
}

}  // namespace velmo::program
