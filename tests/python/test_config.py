"""The configuration's face: the network URL functions (embedded defaults under the user's config.toml, read
afresh on every call, failures raised as plain text) and PyConfig."""

import pytest

import velmo_py_cdk as v
from helpers import UNREADABLE_KINDS, place_unreadable, printed_by_subprocess, raises_noted, raises_text

LOCALNET_URL = "http://127.0.0.1:4104"
DEVNET_URL = "http://devnet.velmo.network:4100"
NETWORKS = ["localnet", "devnet", "testnet", "mainnet"]
URL_FUNCTIONS = {
    "localnet": v.get_localnet_url, "devnet": v.get_devnet_url,
    "testnet": v.get_testnet_url, "mainnet": v.get_mainnet_url,
}


def no_url(network):
    return f"No RPC URL configured for network: {network}"


def test_defaults_give_only_localnet():
    assert v.get_localnet_url() == LOCALNET_URL
    assert v.get_rpc_url_for_network("localnet") == LOCALNET_URL
    for network in ["devnet", "testnet", "mainnet"]:
        with raises_text(no_url(network)):
            URL_FUNCTIONS[network]()
        with raises_text(no_url(network)):
            v.get_rpc_url_for_network(network)


@pytest.mark.parametrize("network", ["LocalNet", "LOCALNET", " localnet", "staging", ""])
def test_names_are_looked_up_exactly(network):
    with raises_text(no_url(network)):
        v.get_rpc_url_for_network(network)


def test_network_name_must_be_str():
    with raises_noted(TypeError, "'NoneType' object cannot be converted to 'str'", "network"):
        v.get_rpc_url_for_network(None)


def test_list_available_networks():
    first = v.list_available_networks()
    assert first == NETWORKS and type(first) is list
    first.append("staging")
    assert v.list_available_networks() == NETWORKS


# (config.toml text, the URL of each network or the text of its failure)
USER_FILES = [
    pytest.param('[cdk.rpc_urls]\ndevnet = "http://dev.example:4100"\n',
                 {"localnet": LOCALNET_URL, "devnet": "http://dev.example:4100", "testnet": no_url("testnet"),
                  "staging": no_url("staging")}, id="sets-devnet"),
    pytest.param('[cdk.rpc_urls]\nlocalnet = "http://10.0.0.7:4104"\nstaging = "http://staging.example"\n',
                 {"localnet": "http://10.0.0.7:4104", "devnet": no_url("devnet"), "staging": "http://staging.example"},
                 id="replaces-localnet-adds-staging"),
    pytest.param('[cdk]\nnetwork = "devnet"\n', {"localnet": LOCALNET_URL, "devnet": no_url("devnet")},
                 id="network-key-does-not-change-explicit-names"),
    pytest.param('final = true\n[cdk]\nnetwork = "devnet"\n',
                 {"localnet": LOCALNET_URL, "devnet": DEVNET_URL, "testnet": DEVNET_URL, "mainnet": DEVNET_URL,
                  "staging": no_url("staging")}, id="final-without-urls-uses-default-map"),
    pytest.param("final = true\n", {name: "CDK configuration section is missing" for name in NETWORKS},
                 id="final-without-cdk"),
    pytest.param("[cdk\n", {name: "Failed to parse TOML config file: {path}" for name in NETWORKS},
                 id="toml-syntax-error"),
    pytest.param('[cdk]\nnetwork = "staging"\n',
                 {name: "Failed to deserialize configuration to schema type: unknown variant `staging`, expected one "
                        "of `mainnet`, `testnet`, `devnet`, `localnet`" for name in NETWORKS},
                 id="unknown-network-value"),
    pytest.param('[cdk]\nverbose_mode = "yes"\n',
                 {name: 'Failed to deserialize configuration to schema type: invalid type: string "yes", expected a '
                        "boolean" for name in NETWORKS}, id="unused-key-still-validated"),
    pytest.param("[cdk.rpc_urls]\nlocalnet = 5\n",
                 {name: "Failed to deserialize configuration to schema type: invalid type: integer `5`, expected a "
                        "string" for name in NETWORKS}, id="url-not-text"),
    pytest.param("[cdk.wallet_defaults.main]\nindex = 1\n",
                 {name: "Failed to deserialize configuration to schema type: unknown field `index`, expected "
                        "`default_account_index`" for name in NETWORKS}, id="unknown-wallet-default"),
]


def outcome(call):
    """The URL a call returns, or ("raised", text) for the plain-text VelmoException it raises."""
    try:
        return call()
    except v.VelmoException as error:
        assert not any(hasattr(error, name) for name in ("code", "message", "category"))
        return ("raised", *error.args)


@pytest.mark.parametrize(("text", "answers"), USER_FILES)
def test_user_file(config_file, text, answers):
    path = config_file(text)
    for network, answer in answers.items():
        expected = answer if answer.startswith("http") else ("raised", answer.format(path=path))
        assert outcome(lambda: v.get_rpc_url_for_network(network)) == expected, network
        assert outcome(lambda: v.PyConfig(network).rpc_url) == expected, network
        if network in URL_FUNCTIONS:
            assert outcome(URL_FUNCTIONS[network]) == expected, network


@pytest.mark.parametrize(("text", "reason"), [
    pytest.param("a = 1\nb = \n", "Error while parsing key-value pair: expected value, saw '\\n'\n\t(error occurred "
                 "at line 2, column 5 of '{path}')", id="value-missing"),
    pytest.param("[cdk\n", "Error while parsing table header: expected ']', saw '\\n'\n\t(error occurred at line 1, "
                 "column 5 of '{path}')", id="header-not-closed"),
])
def test_a_file_that_does_not_parse_keeps_the_readers_reason_as_the_cause(config_file, text, reason):
    path = config_file(text)
    for call in (v.get_localnet_url, v.PyConfig):
        with raises_text(f"Failed to parse TOML config file: {path}") as raised:
            call()
        cause = raised.value.__cause__
        assert type(cause) is v.VelmoException and cause.__cause__ is None
        assert cause.args == (reason.format(path=path),)


def test_unreadable_user_file(config_file):
    path = config_file("")
    path.write_bytes(b"\xff\xfe")
    with raises_text(f"Failed to read config file: {path}"):
        v.get_localnet_url()
    with raises_text(f"Failed to read config file: {path}"):
        v.PyConfig()


def outcome_in_subprocess():
    """get_localnet_url and PyConfig() run where a hang or a crash cannot take the test run with it."""
    return printed_by_subprocess(
        "import velmo_py_cdk as v\n"
        "for call in (v.get_localnet_url, lambda: v.PyConfig().rpc_url):\n"
        "    try:\n"
        "        print(call())\n"
        "    except v.VelmoException as error:\n"
        "        print(error.args[0])\n").splitlines()


DEEP_PARTS = ".".join(["a"] * 20_000)


# A 40 KB file nesting 20,000 levels: refused before any recursive step could overflow the stack.
@pytest.mark.parametrize("text", [
    pytest.param(DEEP_PARTS + " = 1\n", id="dotted-key"),
    pytest.param(f"[{DEEP_PARTS}]\n", id="table-header"),
    pytest.param(f"[[{DEEP_PARTS}]]\n", id="array-of-tables-header"),
    pytest.param("a = " + "{b = " * 20_000 + "1" + "}" * 20_000 + "\n", id="inline-tables"),
])
def test_deeply_nested_file_is_refused(config_file, text):
    path = config_file(text)
    assert outcome_in_subprocess() == [f"Failed to parse TOML config file: {path}"] * 2


@pytest.mark.parametrize("kind", UNREADABLE_KINDS)
def test_only_a_regular_file_within_the_limit_is_read(config_file, kind):
    path = config_file("")
    path.unlink()
    place_unreadable(path, kind, 16 * 2**20)
    assert outcome_in_subprocess() == [f"Failed to read config file: {path}"] * 2


def test_a_large_file_resolves_in_bounded_time(config_file):
    # 300,000 keys (5 MB): resolution is linear in the file's size. When each key cost a search of those before
    # it, this took minutes; the bound is far above the seconds it takes now.
    config_file('[cdk.rpc_urls]\nlocalnet = "http://big.example"\n[extra]\n'
                + "".join(f"k{i} = {i}\n" for i in range(300_000)))
    assert outcome_in_subprocess() == ["http://big.example"] * 2


def test_file_is_read_afresh_on_every_call(config_file):
    with raises_text(no_url("devnet")):
        v.get_devnet_url()
    path = config_file('[cdk.rpc_urls]\ndevnet = "http://one.example"\n')
    assert v.get_devnet_url() == "http://one.example"
    path.write_text('[cdk.rpc_urls]\ndevnet = "http://two.example"\n')
    assert v.get_devnet_url() == "http://two.example"
    path.unlink()
    with raises_text(no_url("devnet")):
        v.get_devnet_url()


def test_home_dot_velmo_serves_until_the_local_directory_exists(isolated_home):
    home_folder = isolated_home / ".velmo"
    home_folder.mkdir()
    (home_folder / "config.toml").write_text('[cdk.rpc_urls]\ndevnet = "http://home.example"\n')
    assert v.get_devnet_url() == "http://home.example"
    (isolated_home / ".config" / "velmo").mkdir()
    with raises_text(no_url("devnet")):
        v.get_devnet_url()


def config_fields(config):
    return (config.rpc_url, config.network, config.default_wallet, config.default_balance_unit, config.verbose_mode)


def test_constructor_defaults():
    for config in (v.PyConfig(), v.PyConfig(None), v.PyConfig(network=None), v.PyConfig("localnet")):
        assert config_fields(config) == (LOCALNET_URL, "localnet", None, "VMO", False)
    assert v.PyConfig() != v.PyConfig()


def test_constructor_looks_the_network_up(config_file):
    with raises_text(no_url("devnet")):
        v.PyConfig("devnet")
    config_file('[cdk.rpc_urls]\ndevnet = "http://dev.example"\nlocalnet = "http://10.0.0.7:4104"\n')
    assert config_fields(v.PyConfig("devnet")) == ("http://dev.example", "devnet", None, "VMO", False)
    assert v.PyConfig().rpc_url == "http://10.0.0.7:4104"


def test_set_network(config_file):
    config = v.PyConfig()
    with raises_text(no_url("devnet")):
        config.set_network("devnet")
    assert (config.network, config.rpc_url) == ("devnet", LOCALNET_URL)
    config_file('[cdk.rpc_urls]\ndevnet = "http://dev.example"\n')
    assert config.set_network(network="devnet") is None
    assert (config.network, config.rpc_url) == ("devnet", "http://dev.example")
    assert config.set_network("localnet") is None
    assert (config.network, config.rpc_url) == ("localnet", LOCALNET_URL)


def test_to_dict():
    config = v.PyConfig()
    config.default_wallet = "main"
    config.verbose_mode = True
    first = config.to_dict()
    assert list(first.items()) == [("rpc_url", LOCALNET_URL), ("network", "localnet"), ("default_wallet", "main"),
                                   ("default_balance_unit", "VMO"), ("verbose_mode", True)]
    assert config.to_dict() is not first
    assert list(v.PyConfig().to_dict().items())[2] == ("default_wallet", None)


class DictSubclass(dict):
    pass


FROM_DICT = [
    pytest.param({}, (LOCALNET_URL, "localnet", None, "VMO", False), id="empty"),
    pytest.param({"network": "devnet"}, (LOCALNET_URL, "devnet", None, "VMO", False), id="network-without-url"),
    pytest.param({"rpc_url": "http://x", "network": "mainnet", "default_wallet": "main",
                  "default_balance_unit": "kelvin", "verbose_mode": True},
                 ("http://x", "mainnet", "main", "kelvin", True), id="every-key"),
    pytest.param({"default_wallet": None, "other": 1}, (LOCALNET_URL, "localnet", None, "VMO", False),
                 id="wallet-none-other-keys-ignored"),
    pytest.param(DictSubclass(network="staging"), (LOCALNET_URL, "staging", None, "VMO", False), id="dict-subclass"),
]


@pytest.mark.parametrize(("data", "fields"), FROM_DICT)
def test_from_dict(config_file, data, fields):
    # The fixed local URL, not the configuration's: this file would change the looked-up one.
    config_file('[cdk.rpc_urls]\nlocalnet = "http://10.0.0.7:4104"\n')
    config = v.PyConfig.from_dict(data)
    assert type(config) is v.PyConfig
    assert config_fields(config) == fields


FROM_DICT_REFUSALS = [
    pytest.param({"verbose_mode": 1}, "'int' object cannot be converted to 'bool'", "verbose_mode",
                 id="verbose-mode-int"),
    pytest.param({"rpc_url": None}, "'NoneType' object cannot be converted to 'str'", "rpc_url", id="url-none"),
    pytest.param({"network": b"devnet"}, "'bytes' object cannot be converted to 'str'", "network", id="network-bytes"),
    pytest.param({"default_wallet": 3}, "'int' object cannot be converted to 'str'", "default_wallet",
                 id="wallet-int"),
    pytest.param({"default_balance_unit": None}, "'NoneType' object cannot be converted to 'str'",
                 "default_balance_unit", id="unit-none"),
    pytest.param({"verbose_mode": 1, "rpc_url": 5}, "'int' object cannot be converted to 'str'", "rpc_url",
                 id="first-key-in-reading-order"),
]


@pytest.mark.parametrize(("data", "message", "key"), FROM_DICT_REFUSALS)
def test_from_dict_refusals(data, message, key):
    with raises_noted(TypeError, message, key):
        v.PyConfig.from_dict(data)


class KeyThatCannotCompare:
    """Collides with "network" in a dict and refuses the comparison that would tell them apart."""

    def __hash__(self):
        return hash("network")

    def __eq__(self, other):
        raise ValueError("cannot compare")


def test_from_dict_does_not_take_a_failed_lookup_for_an_absent_key():
    with pytest.raises(ValueError) as raised:
        v.PyConfig.from_dict({KeyThatCannotCompare(): "devnet"})
    assert str(raised.value) == "cannot compare"


def test_from_dict_takes_only_a_dict():
    with raises_noted(TypeError, "'list' object cannot be converted to 'dict'", "data"):
        v.PyConfig.from_dict([("network", "devnet")])


REPRESENTATIONS = [
    pytest.param(None, "Config(network='localnet', rpc_url='http://127.0.0.1:4104', wallet=None, unit='VMO')",
                 id="no-wallet"),
    pytest.param("main", "Config(network='localnet', rpc_url='http://127.0.0.1:4104', wallet=Some(\"main\"), "
                         "unit='VMO')", id="wallet"),
    pytest.param('a"b\\c\n', "Config(network='localnet', rpc_url='http://127.0.0.1:4104', "
                             "wallet=Some(\"a\\\"b\\\\c\\n\"), unit='VMO')", id="wallet-escaped"),
]


@pytest.mark.parametrize(("wallet", "text"), REPRESENTATIONS)
def test_representation(wallet, text):
    config = v.PyConfig()
    config.default_wallet = wallet
    assert repr(config) == text


def test_writable_properties():
    config = v.PyConfig()
    config.rpc_url = "http://elsewhere"
    config.default_wallet = "main"
    config.default_balance_unit = "anything"
    config.verbose_mode = True
    assert config_fields(config) == ("http://elsewhere", "localnet", "main", "anything", True)
    config.default_wallet = None
    assert config.default_wallet is None


PROPERTY_REFUSALS = [
    pytest.param("rpc_url", None, "'NoneType' object cannot be converted to 'str'", id="url-none"),
    pytest.param("default_wallet", 1, "'int' object cannot be converted to 'str'", id="wallet-int"),
    pytest.param("default_balance_unit", b"VMO", "'bytes' object cannot be converted to 'str'", id="unit-bytes"),
    pytest.param("verbose_mode", 1, "'int' object cannot be converted to 'bool'", id="verbose-int"),
]


@pytest.mark.parametrize(("name", "value", "message"), PROPERTY_REFUSALS)
def test_property_type_refusals(name, value, message):
    config = v.PyConfig()
    with raises_noted(TypeError, message, name):
        setattr(config, name, value)
    assert config_fields(config) == (LOCALNET_URL, "localnet", None, "VMO", False)


def test_network_is_read_only():
    config = v.PyConfig()
    for change in (lambda: setattr(config, "network", "devnet"), lambda: delattr(config, "network")):
        with pytest.raises(AttributeError) as raised:
            change()
        assert str(raised.value) == "attribute 'network' of 'velmo_py_cdk.PyConfig' objects is not writable"
    assert config.network == "localnet"


@pytest.mark.parametrize("name", ["rpc_url", "default_wallet", "default_balance_unit", "verbose_mode"])
def test_properties_cannot_be_deleted(name):
    config = v.PyConfig()
    with pytest.raises(TypeError) as raised:
        delattr(config, name)
    assert str(raised.value) == "can't delete attribute"
    assert config_fields(config) == (LOCALNET_URL, "localnet", None, "VMO", False)


DOCUMENTATION = [
    pytest.param(v.PyConfig, "Simple configuration class for Python CDK", id="PyConfig"),
    pytest.param(v.PyConfig.set_network, "Set the network and automatically update RPC URL", id="set_network"),
    pytest.param(v.PyConfig.to_dict, "Get a dictionary representation of the config", id="to_dict"),
    pytest.param(v.PyConfig.from_dict, "Load config from a dictionary", id="from_dict"),
    pytest.param(v.get_rpc_url_for_network, "Helper functions for network management", id="get_rpc_url_for_network"),
    pytest.param(v.get_localnet_url, "Get the localhost RPC endpoint URL", id="get_localnet_url"),
    pytest.param(v.get_devnet_url, "Get the devnet RPC endpoint URL", id="get_devnet_url"),
    pytest.param(v.get_testnet_url, "Get the testnet RPC endpoint URL", id="get_testnet_url"),
    pytest.param(v.get_mainnet_url, "Get the mainnet RPC endpoint URL", id="get_mainnet_url"),
    pytest.param(v.list_available_networks, None, id="list_available_networks"),
]


@pytest.mark.parametrize(("documented", "doc"), DOCUMENTATION)
def test_documentation(documented, doc):
    assert documented.__doc__ == doc
