#pragma once
// ProgramInvocation: one call of a deployed program, its program id, the accounts it touches and its data. It is
// built step by step and used once: sent as a one-instruction transaction that a keyring pays for and signs
// (invoke), built and signed locally as a check that the call can be put together (simulate), or handed over as
// an instruction (into_instruction).
//
//   ProgramInvocation call(program_id);
//   call.add_account(counter, false, true).with_data({1, 0, 0, 0});
//   const std::string signature = std::move(call).invoke(*client, payer);
//
// The payer keyring's active key pair is the fee payer and the only signer.
#include <string>
#include <utility>

#include "core/crypto/bytes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "core/transaction/instruction.hpp"

namespace velmo::program {

class ProgramInvocation {
public:
    /// A call of `program_id` with no accounts and no data.
    explicit ProgramInvocation(const ledger::Pubkey& program_id) : m_instruction{program_id, {}, {}} {}

    /// Appends one account with exactly these flags. Accounts keep their order and their duplicates: the same
    /// key added twice is merged only when a message is compiled from the instruction.
    ProgramInvocation& add_account(const ledger::Pubkey& pubkey, bool is_signer, bool is_writable);
    /// Replaces the data as a whole.
    ProgramInvocation& with_data(crypto::Bytes data);

    /// The call so far: the program id, the accounts in the order added, the data.
    const transaction::instruction::Instruction& instruction() const noexcept { return m_instruction; }
    /// The instruction of this call, moved out.
    transaction::instruction::Instruction into_instruction() && { return std::move(m_instruction); }

    /// Sends the call as a one-instruction transaction valid from `clock`'s now, carrying the node's configuration
    /// hash prefix, paid for and signed by `payer`'s active key pair; returns the signature the node reports, as
    /// base58 text. Exactly two requests, in order: the configuration hash prefix, then the send (no send
    /// options: the node skips preflight and answers before execution). Nothing waits for confirmation, and the
    /// data is not checked (empty data is sent as an instruction without data).
    /// Throws the client's errors unchanged, the transaction builder's VelmoError, and Panic
    /// messages::TIME_WENT_BACKWARDS for a clock before the Unix epoch.
    std::string invoke(rpc::HttpRpcClient& client, const keyring::Keyring& payer,
                       runtime::Clock& clock = runtime::system_clock()) &&;

    /// Builds and signs the same transaction locally, with configuration hash prefix 0 and no request, then writes
    /// messages::SIMULATION_PASSED and a newline to the process's standard output and flushes it. Nothing of the
    /// transaction is kept. Throws Panic messages::TIME_WENT_BACKWARDS for a clock before the Unix epoch (read
    /// first), VelmoError InvalidInput messages::INSTRUCTION_DATA_EMPTY (nothing printed), and the transaction
    /// builder's VelmoError.
    void simulate(const keyring::Keyring& payer, runtime::Clock& clock = runtime::system_clock()) &&;

private:
    // An invocation holds exactly what an instruction holds.
    transaction::instruction::Instruction m_instruction;
};

}  // namespace velmo::program
