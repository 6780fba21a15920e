// Python:
//     class PyProgramDeployment:
//         def __init__(self, program_path: str): ...   # checks the text only; the file is read at the first deploy
//         with_program_keypair(program_keypair: bytes), with_authority(authority: PyPublicKey),
//         with_loader_type(loader_type: PyLoaderType)                  # change the deployment, return None
//         deploy_with_keyring(client: PyHttpRpcClient, payer: Keyring) -> PyPublicKey
//         deploy(client: PyHttpRpcClient, payer: Wallet) -> PyPublicKey  # deprecated
//     class PyLoaderType:                                              # no constructor
//         RiscV                                                        # the one member: int() 0,
//                                                                      # repr "PyLoaderType.RiscV"
// A deploy method takes the deployment out of the object once its arguments are accepted, whatever the
// outcome: afterwards every method raises the consumed text. The deploy itself is one blocking call on the
// shared runtime with the interpreter lock held; its failures are raised as "[{category}:{code}] {message}".
#include "extension/program_deployment.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "core/crypto/secure_buffer.hpp"
#include "core/error/error_codes.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/text/fill.hpp"
#include "extension/keyring_objects.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/rpc_client.hpp"
#include "extension/secret_arguments.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using Deployment = program::ProgramDeployment<program::FileProgramDataSource>;

ProgramDeploymentObject make_deployment(std::string program_path) {
    if (program_path.empty()) {
        throw create_exception_from_code(error::codes::INVALID_EMPTY, messages::PROGRAM_PATH_EMPTY, std::nullopt);
    }
    // No file is looked at here: a missing or unreadable one fails at the first deploy.
    Deployment deployment{program::FileProgramDataSource(program_path)};
    return {std::move(program_path), std::move(deployment)};
}

/// The deployment, for a method that changes it; the settings' consumed text when it is gone.
Deployment& settings_of(ProgramDeploymentObject& self) {
    if (!self.deployment) throw plain_error(text::fill(messages::DEPLOYMENT_CONSUMED_SETTINGS, {self.program_path}));
    return *self.deployment;
}

/// The key pair of 64 bytes whose second half is the public key of the first.
ledger::Keypair program_keypair_from(const crypto::SecretBytes& bytes) {
    if (bytes.size() != ledger::KEYPAIR_BYTES) throw plain_error(messages::PROGRAM_KEYPAIR_LENGTH);
    const crypto::ByteView view = bytes.view();
    ledger::Keypair keypair = ledger::Keypair::from_seed(view.first<ledger::KEYPAIR_SECRET_KEY_BYTES>());
    if (keypair.pubkey() != ledger::Pubkey(view.last<ledger::PUBKEY_BYTES>())) {
        throw plain_error(messages::PROGRAM_KEYPAIR_MISMATCH);
    }
    return keypair;
}

void with_program_keypair(ProgramDeploymentObject& self, const pyapi::SecretBytesObject& program_keypair) {
    Deployment& deployment = settings_of(self);
    deployment.with_program_keypair(program_keypair_from(program_keypair.bytes));
}

void with_authority(ProgramDeploymentObject& self, const ledger::Pubkey& authority) {
    settings_of(self).with_authority(authority);
}

void with_loader_type(ProgramDeploymentObject& self, const LoaderTypeObject& loader_type) {
    settings_of(self).with_loader_type(loader_type.loader_type);
}

/// Takes the deployment out of the object (it is consumed from here on, whatever the outcome) and runs it with
/// the client's kit client and the payer keyring; returns the program id.
ledger::Pubkey deploy_once(ProgramDeploymentObject& self, const RpcClientObject& client,
                           const keyring::Keyring& payer) {
    if (!self.deployment) throw plain_error(text::fill(messages::DEPLOYMENT_CONSUMED_DEPLOY, {self.program_path}));
    Deployment deployment = std::move(*self.deployment);
    self.deployment.reset();
    const auto service = client.service;
    return pyapi::run_blocking([&] { return deployment.deploy(service, payer); });
}

ledger::Pubkey deploy_with_keyring(ProgramDeploymentObject& self, const RpcClientObject& client,
                                   const KeyringObject& payer) {
    return deploy_once(self, client, payer.keyring);
}

ledger::Pubkey deploy(ProgramDeploymentObject& self, const RpcClientObject& client, const WalletObject& payer) {
    return deploy_once(self, client, payer.keyring);
}

LoaderTypeObject risc_v() { return {program::LoaderType::RiscV}; }

std::uint8_t loader_index(const LoaderTypeObject& self) { return static_cast<std::uint8_t>(self.loader_type); }

std::string loader_representation(const LoaderTypeObject&) { return "PyLoaderType.RiscV"; }

}  // namespace

PyTypeObject* ProgramDeploymentObject::python_type() {
    static PyMethodDef methods[] = {
        pyapi::method<"with_program_keypair", &with_program_keypair, "program_keypair">(
            "Set the program keypair for deployment"),
        pyapi::method<"with_authority", &with_authority, "authority">("Set the authority for the program"),
        pyapi::method<"with_loader_type", &with_loader_type, "loader_type">("Set the loader type for deployment"),
        pyapi::method<"deploy_with_keyring", &deploy_with_keyring, "client", "payer">(
            "Deploy the program to the blockchain using a keyring"),
        pyapi::method<"deploy", &deploy, "client", "payer">("Deprecated: Use deploy_with_keyring instead"),
        pyapi::END_OF_METHODS,
    };
    static PyTypeObject* const type = pyapi::create_type<ProgramDeploymentObject>({
        .doc = "Python-compatible wrapper for ProgramDeployment",
        .constructor = pyapi::constructor<&make_deployment, "program_path">(),
        .methods = methods,
    });
    return type;
}

PyTypeObject* LoaderTypeObject::python_type() {
    // Python reaches only the RISC-V loader; the kit's other loader stays a C++ choice.
    static const PyType_Slot slots[] = {pyapi::int_slot<&loader_index>(), pyapi::repr_slot<&loader_representation>(),
                                        pyapi::END_OF_SLOTS};
    static const pyapi::ClassAttribute attributes[] = {pyapi::class_attribute<LoaderTypeObject, "RiscV", &risc_v>(),
                                                       pyapi::END_OF_ATTRIBUTES};
    static PyTypeObject* const type = pyapi::create_type<LoaderTypeObject>({
        .doc = "Python-compatible enum for LoaderType",
        .slots = slots,
        .attributes = attributes,
    });
    return type;
}

}  // namespace velmo::extension
