// Python:
//     class PyProgramInvocation:
//         def __init__(self, program_id: PyPublicKey): ...
//         add_account(pubkey, is_signer, is_writable), add_readonly_account(pubkey),
//         add_writable_account(pubkey), add_signer_account(pubkey, is_writable),
//         with_data(data)                                   # data: a byte sequence; change the call, return None
//         invoke_with_keyring(client: PyHttpRpcClient, payer: Keyring) -> str    # the signature, base58
//         invoke(client: PyHttpRpcClient, payer: Wallet) -> str                  # deprecated
//         simulate_with_keyring(payer: Keyring) -> None     # prints "Program invocation simulation passed"
//         simulate(payer: Wallet) -> None                   # deprecated
//         into_instruction() -> PyInstruction
// The terminal methods (invoke, simulate, into_instruction) take the call out of the object once their arguments
// are accepted, whatever the outcome; afterwards every method raises "[Program:5004] Invocation has been
// consumed". Invoke and simulate are blocking calls on the shared runtime with the interpreter lock held; their
// failures are raised as "[{category}:{code}] {message}".
#include "extension/program_invocation.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/error/error_codes.hpp"
#include "core/keyring/keyring.hpp"
#include "extension/instruction.hpp"
#include "extension/keyring_objects.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/rpc_client.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using program::ProgramInvocation;

ProgramInvocationObject make_invocation(const ledger::Pubkey& program_id) { return {ProgramInvocation(program_id)}; }

[[noreturn]] void raise_consumed() {
    throw create_exception_from_code(error::codes::PROGRAM_CONSUMED, messages::INVOCATION_CONSUMED, std::nullopt);
}

/// The call, for a method that changes it.
ProgramInvocation& invocation_of(ProgramInvocationObject& self) {
    if (!self.invocation) raise_consumed();
    return *self.invocation;
}

/// Takes the call out of the object: it is consumed from here on, whatever the outcome.
ProgramInvocation take(ProgramInvocationObject& self) {
    ProgramInvocation invocation = std::move(invocation_of(self));
    self.invocation.reset();
    return invocation;
}

void add_account(ProgramInvocationObject& self, const ledger::Pubkey& pubkey, bool is_signer, bool is_writable) {
    invocation_of(self).add_account(pubkey, is_signer, is_writable);
}

void add_readonly_account(ProgramInvocationObject& self, const ledger::Pubkey& pubkey) {
    invocation_of(self).add_account(pubkey, false, false);
}

void add_writable_account(ProgramInvocationObject& self, const ledger::Pubkey& pubkey) {
    invocation_of(self).add_account(pubkey, false, true);
}

void add_signer_account(ProgramInvocationObject& self, const ledger::Pubkey& pubkey, bool is_writable) {
    invocation_of(self).add_account(pubkey, true, is_writable);
}

void with_data(ProgramInvocationObject& self, std::vector<std::uint8_t> data) {
    invocation_of(self).with_data(std::move(data));
}

std::string invoke_once(ProgramInvocationObject& self, const RpcClientObject& client, const keyring::Keyring& payer) {
    ProgramInvocation invocation = take(self);
    return pyapi::call_service(client, [&](rpc::HttpRpcClient& service) {
        return std::move(invocation).invoke(service, payer);
    });
}

void simulate_once(ProgramInvocationObject& self, const keyring::Keyring& payer) {
    ProgramInvocation invocation = take(self);
    pyapi::run_blocking([&] { std::move(invocation).simulate(payer); });
}

std::string invoke_with_keyring(ProgramInvocationObject& self, const RpcClientObject& client,
                                const KeyringObject& payer) {
    return invoke_once(self, client, payer.keyring);
}

std::string invoke(ProgramInvocationObject& self, const RpcClientObject& client, const WalletObject& payer) {
    return invoke_once(self, client, payer.keyring);
}

void simulate_with_keyring(ProgramInvocationObject& self, const KeyringObject& payer) {
    simulate_once(self, payer.keyring);
}

void simulate(ProgramInvocationObject& self, const WalletObject& payer) { simulate_once(self, payer.keyring); }

InstructionObject into_instruction(ProgramInvocationObject& self) { return {take(self).into_instruction()}; }

}  // namespace

PyTypeObject* ProgramInvocationObject::python_type() {
    static PyMethodDef methods[] = {
        pyapi::method<"add_account", &add_account, "pubkey", "is_signer", "is_writable">(
            "Add an account to the instruction"),
        pyapi::method<"add_readonly_account", &add_readonly_account, "pubkey">("Add a read-only account"),
        pyapi::method<"add_writable_account", &add_writable_account, "pubkey">("Add a writable account"),
        pyapi::method<"add_signer_account", &add_signer_account, "pubkey", "is_writable">("Add a signer account"),
        pyapi::method<"with_data", &with_data, "data">("Set the instruction data"),
        pyapi::method<"invoke_with_keyring", &invoke_with_keyring, "client", "payer">(
            "Invoke the program using a keyring"),
        pyapi::method<"invoke", &invoke, "client", "payer">("Deprecated: Use invoke_with_keyring instead"),
        pyapi::method<"simulate_with_keyring", &simulate_with_keyring, "payer">(
            "Simulate the program invocation using a keyring"),
        pyapi::method<"simulate", &simulate, "payer">("Deprecated: Use simulate_with_keyring instead"),
        pyapi::method<"into_instruction", &into_instruction>("Convert to instruction"),
        pyapi::END_OF_METHODS,
    };
    static PyTypeObject* const type = pyapi::create_type<ProgramInvocationObject>({
        .doc = "Python-compatible wrapper for ProgramInvocation",
        .constructor = pyapi::constructor<&make_invocation, "program_id">(),
        .methods = methods,
    });
    return type;
}

}  // namespace velmo::extension
