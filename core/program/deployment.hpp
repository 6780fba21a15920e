#pragma once
// ProgramDeployment: puts one program on the chain through a loader program. It loads the program's bytes from
// its source, makes the program account ready (a new account, or an existing one prepared for redeployment),
// writes the bytes into it in chunks whose transactions are confirmed a batch at a time, sends the loader's
// deploy instruction, waits for it and returns the program id, the public key of its program key pair.
//
//   ProgramDeployment deployment(FileProgramDataSource("hello.pvm"));
//   deployment.with_loader_type(LoaderType::RiscV);
//   const ledger::Pubkey program_id = deployment.deploy(client, payer);
//
// The payer keyring's active key pair pays every fee, signs every transaction and is the authority of every
// loader instruction.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/program/confirmation.hpp"
#include "core/program/loader_type.hpp"
#include "core/program/program_data.hpp"
#include "core/program/source.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"

namespace velmo::program {

/// How a deployment cuts and confirms its writes. Nothing in the kit changes these; they are named so that every
/// use reads the same value.
struct DeploymentSettings {
    /// Program bytes per write instruction (at least 1): a write transaction then stays within the network's
    /// packet size.
    std::uint64_t chunk_size = 3700;
    /// Chunk writes per confirmation batch (at least 1): at most this many written chunks are unconfirmed at any
    /// time.
    std::uint64_t batch_size = 25;
    WaitSettings waits;
};

/// What one run deploys: the program's bytes (already adapted to their loader), the loader, and the program
/// account's key pair.
struct DeploymentTarget {
    crypto::ByteView program;
    LoaderType loader_type = LoaderType::RiscV;
    const ledger::Keypair& program_keypair;
};

/// The system clock as a shared handle that owns nothing: the clock of a deployment given none.
std::shared_ptr<runtime::Clock> system_clock_handle();

/// Refuses a program whose length the loader instructions cannot carry (they take it, and every write offset, as
/// u32). Throws VelmoError InvalidInput messages::program_too_large with MAX_PROGRAM_BYTES.
void check_program_size(std::uint64_t size);

/// One deployment run of `target` (the flow of ProgramDeployment::deploy after loading). Requests, in order: the
/// configuration hash prefix, the rent-exempt minimum of the program's length, the program account; then either
/// the create transaction (a program account that does not exist) or the redeploy preparation and its
/// confirmation (one that belongs to the loader); the buffer wait; per chunk one write, with each batch's
/// confirmations after its last write; the deploy transaction and its confirmation. Every transaction carries
/// the valid-from time read from `clock` when it is built.
///
/// Throws the first failure, with nothing sent after it: check_program_size's; the client's errors unchanged (any
/// failure of the account lookup but the client's "Account does not exist" among them); the keyring
/// conversion's; VelmoError Rpc messages::not_owned_by_loader (nothing is sent); InvalidInput
/// messages::failed_to_serialize; the waits' errors. Panic, before any request, for a chunk or batch size of 0
/// (messages::EMPTY_CHUNKS_OR_BATCHES); Panic for a clock before the Unix epoch
/// (messages::FAILED_TO_GET_CURRENT_TIME) or a shared worker pool that cannot run a batch. Nothing already sent
/// is undone.
ledger::Pubkey deploy_program(const DeploymentTarget& target, const DeploymentSettings& settings,
                              const std::shared_ptr<rpc::HttpRpcClient>& client, const keyring::Keyring& payer,
                              const std::shared_ptr<runtime::Clock>& clock);

template <ProgramDataSource Source>
class ProgramDeployment {
public:
    /// A deployment of the program that `source` gives, to a new program account (a fresh random key pair),
    /// through the RISC-V loader. Reads nothing yet.
    explicit ProgramDeployment(Source source)
        : m_program_data(std::move(source)), m_program_keypair(ledger::Keypair::generate()) {}

    void with_program_keypair(ledger::Keypair program_keypair) { m_program_keypair = std::move(program_keypair); }
    /// Kept, and never read: the payer is the authority of every loader instruction the deployment builds.
    void with_authority(const ledger::Pubkey& authority) { m_authority = authority; }
    void with_loader_type(LoaderType loader_type) { m_loader_type = loader_type; }

    const ledger::Keypair& program_keypair() const noexcept { return m_program_keypair; }
    const std::optional<ledger::Pubkey>& authority() const noexcept { return m_authority; }
    LoaderType loader_type() const noexcept { return m_loader_type; }

    /// The program bytes, loaded and adapted to the loader on the first call (ProgramDataCache).
    const crypto::Bytes& load_program_data() { return m_program_data.load_program_data(m_loader_type); }

    /// Loads the program (its failure ends the run before any request) and runs deploy_program with it; returns
    /// the program id. The cached bytes and the loader type stay as loading left them, whatever the outcome.
    ledger::Pubkey deploy(const std::shared_ptr<rpc::HttpRpcClient>& client, const keyring::Keyring& payer,
                          const std::shared_ptr<runtime::Clock>& clock = system_clock_handle()) {
        // The run reads the cached bytes in place: the deployment is the run's alone until it returns.
        const crypto::Bytes& program = load_program_data();
        return deploy_program({program, m_loader_type, m_program_keypair}, SETTINGS, client, payer, clock);
    }

private:
    static constexpr DeploymentSettings SETTINGS{};

    ProgramDataCache<Source> m_program_data;
    ledger::Keypair m_program_keypair;
    std::optional<ledger::Pubkey> m_authority;
    LoaderType m_loader_type = LoaderType::RiscV;
};

}  // namespace velmo::program
