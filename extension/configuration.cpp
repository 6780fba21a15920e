// Python:
//     get_localnet_url() -> str                  # and get_devnet_url, get_testnet_url, get_mainnet_url
//     get_rpc_url_for_network(network: str) -> str
//     list_available_networks() -> list[str]
//     class PyConfig:
//         def __init__(self, network: str | None = None): ...   # rpc_url looked up for the network
//         rpc_url: str; default_wallet: str | None; default_balance_unit: str; verbose_mode: bool   # read-write
//         network: str                                           # read-only: change it with set_network
//         def set_network(self, network: str) -> None
//         def to_dict(self) -> dict
//         @staticmethod
//         def from_dict(data: dict) -> PyConfig                  # no lookup: a fixed local URL by default
// Every URL comes from the configuration read afresh (embedded defaults under the user's config.toml); a
// failure is raised as VelmoException with the configuration error's outermost message alone, each cause it keeps
// (the reader's own text of a file that does not parse) as the __cause__ of the one before.
#include "extension/configuration.hpp"

#include <string_view>
#include <vector>

#include "core/config/config_error.hpp"
#include "core/config/manager.hpp"
#include "core/config/schema.hpp"
#include "core/text/debug_quoted.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

std::string get_rpc_url_for_network(std::string_view network) {
    try {
        return config::lookup_rpc_url(network);
    } catch (const config::ConfigError& error) {
        throw plain_error_with_causes(error.chain());
    }
}

template <std::size_t Index>
std::string network_url() {
    return get_rpc_url_for_network(config::AVAILABLE_NETWORKS[Index]);
}

std::vector<std::string_view> list_available_networks() {
    return {config::AVAILABLE_NETWORKS.begin(), config::AVAILABLE_NETWORKS.end()};
}

ConfigObject make_config(std::optional<std::string> network) {
    ConfigObject config;
    config.network = network.value_or(messages::LOCALNET);
    config.rpc_url = get_rpc_url_for_network(config.network);
    config.default_balance_unit = messages::DEFAULT_BALANCE_UNIT;
    return config;
}

// The network is stored first: a failed lookup leaves the new network with the previous URL.
void set_network(ConfigObject& self, std::string network) {
    self.network = std::move(network);
    self.rpc_url = get_rpc_url_for_network(self.network);
}

void set_item(PyObject* dict, const char* key, pyapi::Ref value) {
    pyapi::check(PyDict_SetItemString(dict, key, value.get()));
}

pyapi::Ref to_dict(const ConfigObject& self) {
    pyapi::Ref dict = pyapi::check(PyDict_New());
    set_item(dict.get(), "rpc_url", pyapi::to_python(self.rpc_url));
    set_item(dict.get(), "network", pyapi::to_python(self.network));
    set_item(dict.get(), "default_wallet", pyapi::to_python(self.default_wallet));
    set_item(dict.get(), "default_balance_unit", pyapi::to_python(self.default_balance_unit));
    set_item(dict.get(), "verbose_mode", pyapi::to_python(self.verbose_mode));
    return dict;
}

/// The value under `key` converted as T, or `fallback` when the key is absent. A value of the wrong type
/// raises the conversion's TypeError with a note naming the key. The lookup itself may fail (a key whose
/// __eq__ raises): that error is raised, not taken for an absent key.
template <class T>
T read_item(PyObject* dict, const char* key, T fallback) {
    const pyapi::Ref name = pyapi::to_python(std::string_view(key));
    PyObject* value = PyDict_GetItemWithError(dict, name.get());  // borrowed
    if (value == nullptr) {
        if (PyErr_Occurred() != nullptr) throw pyapi::PythonError{};
        return fallback;
    }
    try {
        return pyapi::FromPython<T>::convert(value);
    } catch (const pyapi::PythonError&) {
        pyapi::note_parameter(key);
        throw;
    }
}

ConfigObject from_dict(pyapi::DictObject data) {
    ConfigObject config;
    config.rpc_url = read_item<std::string>(data.dict, "rpc_url", std::string(config::LOCALNET_RPC_URL));
    config.network = read_item<std::string>(data.dict, "network", messages::LOCALNET);
    config.default_wallet = read_item<std::optional<std::string>>(data.dict, "default_wallet", std::nullopt);
    config.default_balance_unit = read_item<std::string>(data.dict, "default_balance_unit",
                                                         messages::DEFAULT_BALANCE_UNIT);
    config.verbose_mode = read_item<bool>(data.dict, "verbose_mode", false);
    return config;
}

std::string representation(const ConfigObject& self) {
    const std::string wallet = self.default_wallet ? "Some(" + text::debug_quoted(*self.default_wallet) + ")" : "None";
    return "Config(network='" + self.network + "', rpc_url='" + self.rpc_url + "', wallet=" + wallet + ", unit='" +
           self.default_balance_unit + "')";
}

std::string get_rpc_url(const ConfigObject& self) { return self.rpc_url; }
void put_rpc_url(ConfigObject& self, std::string value) { self.rpc_url = std::move(value); }
std::string get_network(const ConfigObject& self) { return self.network; }
std::optional<std::string> get_default_wallet(const ConfigObject& self) { return self.default_wallet; }
void put_default_wallet(ConfigObject& self, std::optional<std::string> value) { self.default_wallet = std::move(value); }
std::string get_default_balance_unit(const ConfigObject& self) { return self.default_balance_unit; }
void put_default_balance_unit(ConfigObject& self, std::string value) { self.default_balance_unit = std::move(value); }
bool get_verbose_mode(const ConfigObject& self) { return self.verbose_mode; }
void put_verbose_mode(ConfigObject& self, bool value) { self.verbose_mode = value; }

PyMethodDef NETWORK_URL_FUNCTIONS[] = {
    pyapi::function<"get_localnet_url", &network_url<0>>("Get the localhost RPC endpoint URL"),
    pyapi::function<"get_devnet_url", &network_url<1>>("Get the devnet RPC endpoint URL"),
    pyapi::function<"get_testnet_url", &network_url<2>>("Get the testnet RPC endpoint URL"),
    pyapi::function<"get_mainnet_url", &network_url<3>>("Get the mainnet RPC endpoint URL"),
};

PyMethodDef NETWORK_FUNCTIONS[] = {
    pyapi::function<"get_rpc_url_for_network", &get_rpc_url_for_network, "network">(
        "Helper functions for network management"),
    pyapi::function<"list_available_networks", &list_available_networks>(""),
};

}  // namespace

PyTypeObject* ConfigObject::python_type() {
    static PyMethodDef methods[] = {
        pyapi::method<"set_network", &set_network, "network">("Set the network and automatically update RPC URL"),
        pyapi::method<"to_dict", &to_dict>("Get a dictionary representation of the config"),
        pyapi::static_method<ConfigObject, "from_dict", &from_dict, "data">("Load config from a dictionary"),
        pyapi::END_OF_METHODS,
    };
    static PyGetSetDef properties[] = {
        pyapi::property<"rpc_url", &get_rpc_url, &put_rpc_url>("The RPC endpoint URL"),
        pyapi::property<"network", &get_network>("The network name"),
        pyapi::property<"default_wallet", &get_default_wallet, &put_default_wallet>("The default wallet name, or None"),
        pyapi::property<"default_balance_unit", &get_default_balance_unit, &put_default_balance_unit>(
            "The unit balances are shown in"),
        pyapi::property<"verbose_mode", &get_verbose_mode, &put_verbose_mode>("Whether verbose output is on"),
        pyapi::END_OF_PROPERTIES,
    };
    static const PyType_Slot slots[] = {pyapi::repr_slot<&representation>(), pyapi::END_OF_SLOTS};
    static PyTypeObject* const type = pyapi::create_type<ConfigObject>({
        .doc = "Simple configuration class for Python CDK",
        .constructor = pyapi::constructor<&make_config, "network=None">(),
        .methods = methods,
        .properties = properties,
        .slots = slots,
    });
    return type;
}

void register_network_url_functions(PyObject* module) {
    for (PyMethodDef& row : NETWORK_URL_FUNCTIONS) pyapi::add_function(module, row);
}

void register_network_functions(PyObject* module) {
    for (PyMethodDef& row : NETWORK_FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
