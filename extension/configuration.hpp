#pragma once
// Python: the configuration's face.
//     get_localnet_url, get_devnet_url, get_testnet_url, get_mainnet_url
//     get_rpc_url_for_network, list_available_networks
//     class PyConfig
#include <optional>
#include <string>

#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct ConfigObject {
    static constexpr const char* PYTHON_NAME = "PyConfig";
    static PyTypeObject* python_type();

    std::string rpc_url;
    std::string network;
    std::optional<std::string> default_wallet;
    std::string default_balance_unit;
    bool verbose_mode = false;
};

/// Registration step: the four network URL functions.
void register_network_url_functions(PyObject* module);
/// Registration step: get_rpc_url_for_network, list_available_networks.
void register_network_functions(PyObject* module);

}  // namespace velmo::extension
