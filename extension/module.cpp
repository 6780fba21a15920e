// Python: the module _velmo_py_cdk (re-exported by the package velmo_py_cdk). Importing it runs the
// registration below and nothing else: no worker pool, no HTTP client, no configuration read.
#include "extension/configuration.hpp"
#include "extension/derived_keypair.hpp"
#include "extension/free_functions.hpp"
#include "extension/instruction.hpp"
#include "extension/keyring_objects.hpp"
#include "extension/keyring_providers.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/program_deployment.hpp"
#include "extension/program_invocation.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/pyapi/errors.hpp"
#include "extension/rpc_client.hpp"
#include "extension/secret_sharing.hpp"
#include "extension/transaction_builder.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using RegistrationStep = void (*)(PyObject* module);

// The module's attributes in their fixed order.
constexpr RegistrationStep REGISTRATION[] = {
    &register_network_url_functions,  // get_localnet_url, get_devnet_url, get_testnet_url, get_mainnet_url
    &register_account_defaults,       // get_default_num_accounts, get_kelvin_per_vmo
    &pyapi::add_class<HashObject>,
    &pyapi::add_class<PublicKeyObject>,
    &pyapi::add_class<SecretSharingPubkeyObject>,
    &pyapi::add_class<SignatureObject>,
    &pyapi::add_class<AccountMetaObject>,
    &pyapi::add_class<InstructionObject>,
    &pyapi::add_class<DerivedKeypairObject>,
    &pyapi::add_class<KeyringObject>,
    &pyapi::add_class<InMemoryKeyringProviderObject>,
    &pyapi::add_class<FileKeyringProviderObject>,
    &pyapi::add_class<AccountObject>,
    &pyapi::add_class<WalletObject>,
    &pyapi::add_class<InMemoryWalletProviderObject>,
    &pyapi::add_class<FileWalletProviderObject>,
    &pyapi::add_class<RpcClientObject>,
    &pyapi::add_class<TransactionBuilderObject>,
    &pyapi::add_class<ProgramDeploymentObject>,
    &pyapi::add_class<ProgramInvocationObject>,
    &pyapi::add_class<LoaderTypeObject>,
    &pyapi::add_class<ConfigObject>,
    &register_constants,                   // FILE_STORAGE_AVAILABLE, KELVIN_PER_VMO
    &register_key_functions,               // generate_keypair ... kelvin_to_vmo
    &register_mnemonic_keyring_functions,  // create_keyring_with_mnemonic ... recover_wallet_from_mnemonic
    &register_airdrop_function,            // airdrop_vmo
    &register_secret_functions,            // encrypt_secret
    &register_network_functions,           // get_rpc_url_for_network, list_available_networks
    &register_exception,                   // VelmoException, always last
};

/// The execution slot: the first step that fails ends the registration and fails the import with its error.
int exec_module(PyObject* module) {
    PyObject* result = pyapi::call_guarded([module] {
        if (!PyModule_Check(module)) pyapi::raise(PyExc_TypeError, messages::NOT_A_MODULE);
        for (RegistrationStep step : REGISTRATION) step(module);
        return pyapi::none();
    });
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

PyModuleDef_Slot MODULE_SLOTS[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef MODULE_DEFINITION = {
    PyModuleDef_HEAD_INIT,
    messages::MODULE_NAME,
    messages::MODULE_DOC,
    0,
    nullptr,
    MODULE_SLOTS,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace velmo::extension

extern "C" PyMODINIT_FUNC PyInit__velmo_py_cdk() { return PyModuleDef_Init(&velmo::extension::MODULE_DEFINITION); }
