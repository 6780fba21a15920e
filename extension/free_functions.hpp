#pragma once
// Registration steps of the module's free functions and constants, in registration order.
#include "extension/pyapi/python.hpp"

namespace velmo::extension {

/// get_default_num_accounts, get_kelvin_per_vmo.
void register_account_defaults(PyObject* module);
/// FILE_STORAGE_AVAILABLE (True), KELVIN_PER_VMO (1000000000).
void register_constants(PyObject* module);
/// generate_keypair ... kelvin_to_vmo, in their registration order.
void register_key_functions(PyObject* module);

}  // namespace velmo::extension
