// Python:
//     class InMemoryKeyringProvider:                   # InMemoryKeyringProvider()
//     class FileKeyringProvider:                       # FileKeyringProvider(base_dir: str)
//         create(name, password) -> Keyring
//         create_with_mnemonic(name, strength_bits, password) -> (Keyring, str)
//         recover_from_mnemonic(name, mnemonic, password) -> Keyring
//         load(name, password) -> Keyring
//         list() -> list[str]
//         exists(name) -> bool
//         get_public_key(name) -> PyPublicKey
//         list_public_keys() -> list[tuple[str, dict]]
//         list_keypairs(name) -> list[dict]
//         derive_keypair(name, keypair_index, password) -> dict
//         import_secret_key(name, secret_key, derivation_path, password) -> dict
//         get_keypair_info(name, keypair_index) -> dict
//         get_keypairs_info(name) -> list[dict]
//         next_keypair_index(name) -> int
//     class InMemoryWalletProvider, FileWalletProvider:   # create and load hand out Wallets
//         create, load, list, exists, get_public_key
// Every method is a blocking call, one row naming the kit store's operation (pyapi::service_method): the
// arguments are copied out of Python, the call keeps its own reference to the kit provider, and the one kit
// operation runs to completion before the method returns. Kit failures are raised as
// "[{category}:{code}] {message}". The dicts are {"index", "pubkey", "pubkeyString", "derivationPath"}.
#include "extension/keyring_providers.hpp"

#include <memory>
#include <string>
#include <type_traits>

#include "extension/json_to_py.hpp"
#include "extension/keyring_objects.hpp"
#include "extension/ledger_values.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/secret_arguments.hpp"

namespace velmo::extension {

namespace {

using Store = keyring::KeyringProvider;

// The class docs name the blocking bridge (pyapi::run_blocking) by the name their readers have always seen.
constexpr const char* IN_MEMORY_DOC =
    "In-memory keyring provider for testing and ephemeral use.\n"
    "\n"
    "All methods are synchronous and bridge internally into the asynchronous runtime via\n"
    "execute_async(); call them directly, without awaiting them.\n"
    "\n"
    "Metadata methods return plain dicts; convert one to the generated type via\n"
    "DerivedKeypairInfo.from_dict(result).";
// Unlike IN_MEMORY_DOC, this text leaves out the advice to call methods without awaiting them.
// Both classes still share keyring_provider_methods, so their calls behave alike.
constexpr const char* FILE_DOC =
    "File-based keyring provider with encrypted persistent storage.\n"
    "\n"
    "All methods are synchronous and bridge internally into the asynchronous runtime via\n"
    "execute_async().\n"
    "\n"
    "Metadata methods return plain dicts; convert one to the generated type via\n"
    "DerivedKeypairInfo.from_dict(result).";
// Its list of missing methods matches the rows keyring_provider_methods has and
// wallet_provider_methods lacks; a row added to either table changes that list.
constexpr const char* IN_MEMORY_WALLET_DOC =
    "Deprecated: Use PyInMemoryKeyringProvider instead.\n"
    "\n"
    "This type only exposes the original create/load/list/exists/get_public_key\n"
    "methods. New contract methods (create_with_mnemonic, recover_from_mnemonic,\n"
    "list_public_keys, list_keypairs, derive_keypair, import_secret_key,\n"
    "get_keypair_info, get_keypairs_info, next_keypair_index) are only available\n"
    "on `InMemoryKeyringProvider`.";
// Only the deprecation line: FileWalletProvider gets no description of its storage.
constexpr const char* FILE_WALLET_DOC = "Deprecated: Use PyFileKeyringProvider instead";

// Used only by the keyring tables; the wallet table's create row has its own short text.
constexpr const char* CREATE_DOC = "Create a new keyring with a random keypair at index 0.";
// The binding adds no check of strength_bits, and Store::create_with_mnemonic receives it as
// passed; the text names 128 and 256.
constexpr const char* CREATE_WITH_MNEMONIC_DOC =
    "Create a new keyring with a generated BIP39 mnemonic.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "    strength_bits: Mnemonic strength \u2014 128 (12 words) or 256 (24 words).\n"
    "    password: The password to encrypt the keyring.\n"
    "\n"
    "Returns:\n"
    "    A tuple of (Keyring, mnemonic_phrase). The mnemonic is returned ONCE\n"
    "    for backup \u2014 it is NOT stored on the keyring contract.";
// Unlike create_with_mnemonic, this takes the phrase from the caller and returns the Keyring
// alone, not a tuple.
constexpr const char* RECOVER_FROM_MNEMONIC_DOC =
    "Recover a keyring from an existing BIP39 mnemonic phrase.\n"
    "Initializes one keypair at index 0 derived from the mnemonic.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "    mnemonic: The BIP39 mnemonic phrase.\n"
    "    password: The password to encrypt the keyring.\n"
    "\n"
    "Returns:\n"
    "    The recovered Keyring.";
// The Keyring that load returns becomes a Python object through ToPython<keyring::Keyring>, or
// through result_as on the wallet side.
constexpr const char* LOAD_DOC = "Load an existing keyring by name. Active keypair defaults to index 0.";
// The order comes from the store; the row passes the list through unchanged.
constexpr const char* LIST_DOC = "List all keyring names, sorted alphabetically.";
constexpr const char* EXISTS_DOC = "Check if a keyring exists by name.";
constexpr const char* GET_PUBLIC_KEY_DOC = "Get the active keypair's public key for a keyring (without loading).";
constexpr const char* LIST_PUBLIC_KEYS_DOC =
    "List all keyrings with their active keypair's public info.\n"
    "\n"
    "Returns:\n"
    "    A list of (name, info_dict) tuples, sorted alphabetically by name.\n"
    "    Each info_dict contains: index, pubkey (bytes), pubkey_string, derivation_path.";
constexpr const char* LIST_KEYPAIRS_DOC =
    "List keypair metadata for a specific keyring, sorted by ascending index.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts, each containing: index, pubkey (bytes), pubkey_string,\n"
    "    derivation_path.";
// Needs the password because the new pair is derived and stored; the read-only info calls below
// take none.
constexpr const char* DERIVE_KEYPAIR_DOC =
    "Derive a new keypair at the specified index.\n"
    "Errors if the index already exists.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "    keypair_index: The keypair index to derive.\n"
    "    password: The keyring password.\n"
    "\n"
    "Returns:\n"
    "    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.";
// Python arguments follow the table row, not this text: name, secret_key, derivation_path,
// password.
constexpr const char* IMPORT_SECRET_KEY_DOC =
    "Import an existing 32-byte Ed25519 secret key into a keyring.\n"
    "Assigns the next available index (max(existing) + 1).\n"
    "\n"
    "Policy: this method accepts 32-byte secret keys (raw Ed25519 seed).\n"
    "Legacy helper functions (generate_keypair, keypair_from_seed, etc.)\n"
    "continue to use 64-byte keypairs and are NOT changed.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "    secret_key: The 32-byte Ed25519 secret key.\n"
    "    password: The keyring password.\n"
    "    derivation_path: Optional HD derivation path metadata.\n"
    "\n"
    "Returns:\n"
    "    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.";
// Takes no password, unlike derive_keypair and import_secret_key.
constexpr const char* GET_KEYPAIR_INFO_DOC =
    "Get metadata for a specific keypair by index.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "    keypair_index: The keypair index.\n"
    "\n"
    "Returns:\n"
    "    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.";
constexpr const char* GET_KEYPAIRS_INFO_DOC =
    "Get metadata for all keypairs in a keyring, sorted by ascending index.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts, each containing: index, pubkey (bytes), pubkey_string,\n"
    "    derivation_path.";
// Example: indexes 0, 1 and 4 give 5, and a keyring with none gives 0.
constexpr const char* NEXT_KEYPAIR_INDEX_DOC =
    "Get the next available keypair index for a keyring.\n"
    "Returns max(existing indices) + 1, or 0 if empty.\n"
    "\n"
    "Args:\n"
    "    name: The keyring name.\n"
    "\n"
    "Returns:\n"
    "    The next available keypair index.";

// The constructors: a new, empty store of its own, or a file store over the path exactly as given.
template <class Object>
Object make_in_memory() {
    // Each object gets a store of its own behind a shared_ptr, so two in-memory providers never
    // see each other's keyrings, and a running call can keep the store alive by its own reference.
    return {std::make_shared<keyring::InMemoryKeyringProvider>()};
}
template <class Object>
Object make_file(const std::string& base_dir) {
    // base_dir is handed over as given; this file does not check the directory.
    return {std::make_shared<keyring::FileKeyringProvider>(base_dir)};
}

// Picks the constructor at compile time from the declared type of Object::service: file store
// objects take base_dir, and the others take no argument.
template <class Object>
pyapi::Constructor store_constructor() {
    // std::is_same_v compares exact types, so a service held as any other pointer type gets the
    // in-memory, no-argument branch.
    if constexpr (std::is_same_v<decltype(Object::service), std::shared_ptr<keyring::FileKeyringProvider>>) {
        return pyapi::constructor<&make_file<Object>, "base_dir">();
    } else {
        return pyapi::constructor<&make_in_memory<Object>>();
    }
}

// Every method is one kit operation of the store; the wallet classes hand out their own class of keyring object.

template <class Object>
PyMethodDef* keyring_provider_methods() {
    using O = Object;
    // Static per Object instantiation, so each class keeps its own table alive as long as its
    // type. Each row's quoted names are the Python parameter names, in the order of the Store
    // method's parameters.
    static PyMethodDef methods[] = {
        pyapi::service_method<O, "create", &Store::create, "name", "password">(CREATE_DOC),
        pyapi::service_method<O, "create_with_mnemonic", &Store::create_with_mnemonic, "name", "strength_bits",
                              "password">(CREATE_WITH_MNEMONIC_DOC),
        pyapi::service_method<O, "recover_from_mnemonic", &Store::recover_from_mnemonic, "name", "mnemonic",
                              "password">(RECOVER_FROM_MNEMONIC_DOC),
        pyapi::service_method<O, "load", &Store::load, "name", "password">(LOAD_DOC),
        pyapi::service_method<O, "list", &Store::list>(LIST_DOC),
        pyapi::service_method<O, "exists", &Store::exists, "name">(EXISTS_DOC),
        pyapi::service_method<O, "get_public_key", &Store::get_public_key, "name">(GET_PUBLIC_KEY_DOC),
        pyapi::service_method<O, "list_public_keys", &Store::list_public_keys>(LIST_PUBLIC_KEYS_DOC),
        pyapi::service_method<O, "list_keypairs", &Store::list_keypairs, "name">(LIST_KEYPAIRS_DOC),
        pyapi::service_method<O, "derive_keypair", &Store::derive_keypair, "name", "keypair_index", "password">(
            DERIVE_KEYPAIR_DOC),
        pyapi::service_method<O, "import_secret_key", &Store::import_secret_key, "name", "secret_key",
                              "derivation_path", "password">(IMPORT_SECRET_KEY_DOC),
        pyapi::service_method<O, "get_keypair_info", &Store::get_keypair_info, "name", "keypair_index">(
            GET_KEYPAIR_INFO_DOC),
        pyapi::service_method<O, "get_keypairs_info", &Store::get_keypairs_info, "name">(GET_KEYPAIRS_INFO_DOC),
        pyapi::service_method<O, "next_keypair_index", &Store::next_keypair_index, "name">(NEXT_KEYPAIR_INDEX_DOC),
        pyapi::END_OF_METHODS,
    };
    return methods;
}

// Same static-table scheme as keyring_provider_methods, over five of the same Store operations.
template <class Object>
PyMethodDef* wallet_provider_methods() {
    using O = Object;
    // Makes create and load hand out a WalletObject instead of the Keyring that
    // ToPython<keyring::Keyring> would make; the other rows return no keyring and need no
    // override.
    constexpr auto as_wallet = pyapi::result_as<WalletObject>;
    // Only five rows, so create_with_mnemonic and the other keyring-only methods are not
    // attributes of a wallet provider.
    static PyMethodDef methods[] = {
        pyapi::service_method<O, "create", &Store::create, "name", "password">("Create a new wallet", as_wallet),
        pyapi::service_method<O, "load", &Store::load, "name", "password">("Load an existing wallet", as_wallet),
        pyapi::service_method<O, "list", &Store::list>("List all wallet names"),
        pyapi::service_method<O, "exists", &Store::exists, "name">("Check if a wallet exists"),
        pyapi::service_method<O, "get_public_key", &Store::get_public_key, "name">("Get public key for a wallet"),
        pyapi::END_OF_METHODS,
    };
    return methods;
}

/// The class of a store object: the four differ only in their documentation, store and method table.
template <class Object>
PyTypeObject* make_store_class(const char* doc, PyMethodDef* methods) {
    // No properties; the constructor chosen by store_constructor decides whether the class takes
    // base_dir.
    return pyapi::create_type<Object>({.doc = doc, .constructor = store_constructor<Object>(), .methods = methods});
}

}  // namespace

// Built on the first call and reused afterwards: the local static is initialised once, even when
// two threads reach it first together.
PyTypeObject* InMemoryKeyringProviderObject::python_type() {
    using O = InMemoryKeyringProviderObject;
    // The type keeps the doc and table pointers, so both must outlive it; they are string literals
    // and static arrays.
    static PyTypeObject* const type = make_store_class<O>(IN_MEMORY_DOC, keyring_provider_methods<O>());
    return type;
}

// Same shape as the in-memory class, with a file store behind it.
PyTypeObject* FileKeyringProviderObject::python_type() {
    using O = FileKeyringProviderObject;
    static PyTypeObject* const type = make_store_class<O>(FILE_DOC, keyring_provider_methods<O>());
    return type;
}

// The store is the same kind as InMemoryKeyringProvider's, but only the wallet table is exposed.
PyTypeObject* InMemoryWalletProviderObject::python_type() {
    using O = InMemoryWalletProviderObject;
    static PyTypeObject* const type = make_store_class<O>(IN_MEMORY_WALLET_DOC, wallet_provider_methods<O>());
    return type;
}

// FILE_WALLET_DOC and the wallet table over a file store.
PyTypeObject* FileWalletProviderObject::python_type() {
    using O = FileWalletProviderObject;
    static PyTypeObject* const type = make_store_class<O>(FILE_WALLET_DOC, wallet_provider_methods<O>());
    return type;
}

}  // namespace velmo::extension
