// Python: the module _velmo_py_cdk (re-exported by the package velmo_py_cdk). Importing it runs the
// registration below and nothing else: no worker pool, no HTTP client, no configuration read.
#include "extension/free_functions.hpp"
#include "extension/messages.hpp"
#include "extension/public_key.hpp"
#include "extension/pyapi/errors.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using RegistrationStep = void (*)(PyObject* module);

// The module's attributes in their fixed order; each family adds its own attributes in its own place.
constexpr RegistrationStep REGISTRATION[] = {
    &register_account_defaults,  // get_default_num_accounts, get_kelvin_per_vmo
    &register_public_key,        // PyPublicKey
    &register_constants,         // FILE_STORAGE_AVAILABLE, KELVIN_PER_VMO
    &register_key_functions,     // generate_keypair ... kelvin_to_vmo
    &register_exception,         // VelmoException, always last
};

/// The execution slot: the first step that fails ends the registration and fails the import with its error.
int exec_module(PyObject* module) {
    PyObject* result = pyapi::call_guarded([module] {
        if (!PyModule_Check(module)) pyapi::raise(PyExc_TypeError, messages::NOT_A_MODULE);
        for (RegistrationStep step : REGISTRATION) step(module);
        return pyapi::Ref::borrow(Py_None);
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
