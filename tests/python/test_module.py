"""The module's shape: its attributes in registration order, documentation, text signatures, the exception type,
the one exported symbol, and that importing it starts nothing."""

import inspect
import keyword
import shutil
import subprocess
import sys
import textwrap

import pytest

import velmo_py_cdk
from velmo_py_cdk import _velmo_py_cdk as module

REGISTRATION_ORDER = [
    "get_localnet_url", "get_devnet_url", "get_testnet_url", "get_mainnet_url",
    "get_default_num_accounts", "get_kelvin_per_vmo",
    "PyHash", "PyPublicKey", "SecretSharingPubkey", "PySignature", "PyAccountMeta", "PyInstruction",
    "DerivedKeypair", "Keyring", "InMemoryKeyringProvider", "FileKeyringProvider", "Account", "Wallet",
    "InMemoryWalletProvider", "FileWalletProvider", "PyHttpRpcClient", "PyTransactionBuilder",
    "PyProgramDeployment", "PyProgramInvocation", "PyLoaderType", "PyConfig",
    "FILE_STORAGE_AVAILABLE", "KELVIN_PER_VMO",
    "generate_keypair", "keypair_from_seed", "keypair_from_mnemonic", "generate_mnemonic", "keypair_from_file",
    "public_key_from_keypair", "sign", "verify", "transfer_instruction", "vmo_to_kelvin", "kelvin_to_vmo",
    "create_keyring_with_mnemonic", "recover_keyring_from_mnemonic", "create_wallet_with_mnemonic",
    "recover_wallet_from_mnemonic", "airdrop_vmo",
    "encrypt_secret", "get_rpc_url_for_network", "list_available_networks",
    "VelmoException",
]

# Every function and class with the text signature Python shows for it (classes without a constructor have none).
TEXT_SIGNATURES = {
    "get_localnet_url": "()", "get_devnet_url": "()", "get_testnet_url": "()", "get_mainnet_url": "()",
    "get_default_num_accounts": "()", "get_kelvin_per_vmo": "()",
    "PyHash": "(bytes)", "PyPublicKey": "(bytes)", "SecretSharingPubkey": None, "PySignature": "(bytes)",
    "PyAccountMeta": "(pubkey, is_signer, is_writable)", "PyInstruction": "(program_id, accounts, data)",
    "DerivedKeypair": None, "Keyring": "(name, keypair, mnemonic=None, derivation_path=None)",
    "InMemoryKeyringProvider": "()", "FileKeyringProvider": "(base_dir)", "Account": None,
    "Wallet": "(name, keypair, mnemonic=None, derivation_path=None)", "InMemoryWalletProvider": "()",
    "FileWalletProvider": "(base_dir)", "PyHttpRpcClient": "(url)",
    "PyTransactionBuilder": "(payer, valid_from, config_hash_prefix)",
    "PyProgramDeployment": "(program_path)", "PyProgramInvocation": "(program_id)", "PyLoaderType": None,
    "PyConfig": "(network=None)",
    "generate_keypair": "()", "keypair_from_seed": "(seed)",
    "keypair_from_mnemonic": "(mnemonic_phrase, passphrase=None)", "generate_mnemonic": "()",
    "keypair_from_file": "(file_path)", "public_key_from_keypair": "(keypair)", "sign": "(keypair, message)",
    "verify": "(public_key, message, signature)", "transfer_instruction": "(from, to, kelvin)",
    "vmo_to_kelvin": "(vmo)", "kelvin_to_vmo": "(kelvin)",
    "create_keyring_with_mnemonic": "(name)", "recover_keyring_from_mnemonic": "(name, mnemonic)",
    "create_wallet_with_mnemonic": "(name)", "recover_wallet_from_mnemonic": "(name, mnemonic)",
    "airdrop_vmo": "(client, pubkey, vmo_amount)",
    "encrypt_secret": "(secret, creator_pubkey, sk_pub)", "get_rpc_url_for_network": "(network)",
    "list_available_networks": "()",
}

CLASSES = [name for name in REGISTRATION_ORDER if isinstance(getattr(module, name), type) and name != "VelmoException"]


def test_attributes_are_registered_in_order():
    assert [name for name in vars(module) if not name.startswith("__")] == REGISTRATION_ORDER
    assert velmo_py_cdk.__all__ == REGISTRATION_ORDER
    assert module.__name__ == "velmo_py_cdk._velmo_py_cdk"
    assert module.__doc__ == "The Velmo Python CDK module"


def test_constants():
    assert module.FILE_STORAGE_AVAILABLE is True
    assert type(module.KELVIN_PER_VMO) is int and module.KELVIN_PER_VMO == 1_000_000_000


def test_exception_type():
    exception = module.VelmoException
    assert (exception.__module__, exception.__name__, exception.__bases__) == ("velmo_py_cdk", "VelmoException", (Exception,))
    assert exception.__doc__ is None
    assert velmo_py_cdk.VelmoException is exception
    assert "PanicException" not in vars(module)


@pytest.mark.parametrize(("name", "signature"), TEXT_SIGNATURES.items(), ids=list(TEXT_SIGNATURES))
def test_text_signature(name, signature):
    assert getattr(module, name).__text_signature__ == signature


def callables():
    """Every function, class with a constructor, and method of the module, with a display name."""
    for name in REGISTRATION_ORDER:
        value = getattr(module, name)
        if callable(value) and value.__text_signature__ is not None:
            yield name, value
        if isinstance(value, type):
            for member_name, member in vars(value).items():
                if not member_name.startswith("__") and callable(member):
                    yield f"{name}.{member_name}", getattr(value, member_name)


def python_keyword_parameter(signature_text):
    names = signature_text.strip("()").replace("$self", "").replace("=None", "").split(",")
    return any(keyword.iskeyword(name.strip()) for name in names)


@pytest.mark.parametrize(("name", "value"), list(callables()), ids=[name for name, _ in callables()])
def test_inspect_reads_every_signature(name, value):
    text = value.__text_signature__
    assert text is not None and text.startswith("(")
    if python_keyword_parameter(text):
        # A parameter named like a Python keyword ("from") is passed by position or through **kwargs, and
        # inspect cannot parse a signature that names it.
        pytest.skip("parameter named like a Python keyword")
    names = [part.strip().split("=")[0].lstrip("$") for part in text.strip("()").split(",") if part.strip()]
    assert list(inspect.signature(value).parameters) == names


@pytest.mark.parametrize("name", CLASSES)
def test_classes_compare_by_identity_and_are_final(name):
    cls = getattr(module, name)
    assert cls.__module__ == "velmo_py_cdk"
    assert cls.__eq__ is object.__eq__ and cls.__hash__ is object.__hash__
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize("name", ["SecretSharingPubkey", "DerivedKeypair", "Account", "PyLoaderType"])
def test_classes_without_constructor_refuse_instances(name):
    with pytest.raises(TypeError, match=f"cannot create '{name}' instances|cannot create 'velmo_py_cdk.{name}' instances"):
        getattr(module, name)()


def test_deprecated_twins_say_so():
    for name in ["Account", "Wallet", "InMemoryWalletProvider", "FileWalletProvider"]:
        doc = getattr(module, name).__doc__
        assert doc.startswith("Deprecated: Use"), name
    for name in ["create_wallet_with_mnemonic", "recover_wallet_from_mnemonic"]:
        assert getattr(module, name).__doc__.startswith("Deprecated: Use"), name
    assert module.PyTransactionBuilder.sign.__doc__ == "Deprecated: Use sign_with_keyring instead"
    for cls, name in [("PyProgramDeployment", "deploy"), ("PyProgramInvocation", "invoke"),
                      ("PyProgramInvocation", "simulate")]:
        assert getattr(getattr(module, cls), name).__doc__ == f"Deprecated: Use {name}_with_keyring instead"


def test_only_the_entry_point_is_exported():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm (binutils) is not installed")
    assert module.__file__.endswith(".abi3.so")
    listing = subprocess.run([nm, "-D", "--defined-only", module.__file__], capture_output=True, text=True, check=True)
    assert [line.split()[-1] for line in listing.stdout.splitlines()] == ["PyInit__velmo_py_cdk"]


def test_import_starts_no_thread_and_the_first_blocking_call_does():
    script = textwrap.dedent(
        """
        import os
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        import velmo_py_cdk
        velmo_py_cdk.Keyring("k", bytes(64)).sign(b"not a blocking call")
        after_import = threads()
        velmo_py_cdk.InMemoryKeyringProvider().list()
        after_call = threads()
        velmo_py_cdk.FileKeyringProvider("/nonexistent/velmo").exists("x")
        print(before, after_import, after_call, threads())
        """
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    before, after_import, after_call, after_second = map(int, result.stdout.split())
    assert before == after_import < after_call == after_second
