// Python:
//     class Keyring:
//         def __init__(self, name: str, keypair: bytes, mnemonic: str | None = None,
//                      derivation_path: str | None = None): ...   # keypair: 64 bytes, only the first 32 read
//         name: str                                                # read-only
//         get_public_key_string, get_public_key, pubkey, sign, get_mnemonic, get_keypairs, list_keypairs,
//         sign_message, verify, pubkey_string, get_keypair_info, get_keypairs_info, set_active_keypair,
//         sign_with_keypair, get_keypair, get_accounts, list_accounts
//     class Wallet:          # the same constructor; account 0 (the active pair) is the only account it signs with
//         name, get_public_key_string, get_public_key, sign, get_mnemonic, get_accounts, list_accounts,
//         sign_message, set_active_account, sign_with_account, get_account
//     create_keyring_with_mnemonic(name) -> (Keyring, str)      recover_keyring_from_mnemonic(name, mnemonic)
//     create_wallet_with_mnemonic(name) -> (Wallet, str)        recover_wallet_from_mnemonic(name, mnemonic)
// Nothing here touches a store, a file or the shared runtime: every call ends on the calling thread.
#include "extension/keyring_objects.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/crypto/secure_buffer.hpp"
#include "core/json/fill.hpp"
#include "core/keyring/mnemonic.hpp"
#include "extension/derived_keypair.hpp"
#include "extension/json_to_py.hpp"
#include "extension/key_pair_bytes.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/secret_arguments.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using keyring::KeypairIndex;

// Becomes Keyring.__doc__ through create_type's doc field; the Wallet class gets only the one-line
// WALLET_DOC below.
constexpr const char* KEYRING_DOC =
    "Python-compatible wrapper for Keyring (formerly Wallet)\n"
    "\n"
    "A keyring manages cryptographic keys used for signing blockchain transactions.\n"
    "It maintains multiple derived keypairs and tracks which one is currently active\n"
    "for signing operations.\n"
    "\n"
    "Note: A keyring does NOT store assets or balances. Balances exist on-chain and are\n"
    "queried via RPC using the public keys from the keyring's derived keypairs.";
constexpr const char* WALLET_DOC = "Deprecated: Use PyKeyring instead";

// Only the first 32 of the 64 bytes reach the key. A wrong length raises before any keyring is
// built, and the message is filled with the length given, e.g. 63.
keyring::Keyring create_keyring_from_bytes(std::string name, const crypto::SecretBytes& keypair,
                                           std::optional<std::string> mnemonic,
                                           std::optional<std::string> derivation_path) {
    auto signing_key = keypair_from_secret_half(keypair, messages::KEYRING_KEYPAIR_LENGTH);
    return keyring::Keyring(std::move(name), std::move(signing_key), std::move(mnemonic), std::move(derivation_path));
}

// One constructor serves both classes: each object holds just its keyring::Keyring member, so
// brace initialisation from the built keyring makes either one.
template <class Object>
Object make_object(std::string name, const crypto::SecretBytes& keypair, std::optional<std::string> mnemonic,
                   std::optional<std::string> derivation_path) {
    return {create_keyring_from_bytes(std::move(name), keypair, std::move(mnemonic), std::move(derivation_path))};
}

// Members both classes share; `Object` is KeyringObject or WalletObject.

template <class Object>
std::string name(const Object& self) {
    return self.keyring.name();
}

template <class Object>
std::string get_public_key_string(const Object& self) {
    return self.keyring.pubkey_string();
}

template <class Object>
PublicKeyObject get_public_key(const Object& self) {
    // Wraps the active pair's public key in a new PublicKeyObject.
    return {self.keyring.pubkey()};
}

// Returns the signature as plain Python bytes, whereas sign_message below wraps the same signature
// in a SignatureObject.
template <class Object>
pyapi::Ref sign(const Object& self, const std::vector<std::uint8_t>& message) {
    return pyapi::to_python(self.keyring.sign(message).bytes());
}

// An unset optional is the case of a keyring built without a phrase, such as one made by the
// constructor with mnemonic left as None.
template <class Object>
std::optional<std::string_view> get_mnemonic(const Object& self) {
    return self.keyring.mnemonic();
}

template <class Object>
std::vector<std::string> get_keypairs(const Object& self) {
    return self.keyring.get_keypairs();
}

// Signs the same way as sign with the active pair, but takes a bytes object instead of a byte
// vector and returns a SignatureObject.
template <class Object>
SignatureObject sign_message(const Object& self, const pyapi::BytesObject& message) {
    return {self.keyring.sign(message.bytes)};
}

/// A kit failure of a keyring operation, raised with its whole text and the not-found code.
[[noreturn]] void raise_index_not_found(const error::VelmoError& failure) {
    throw new_err_with_code(failure.text(), messages::CODE_INDEX_NOT_FOUND);
}

// Keyring only.

pyapi::Ref pubkey(const KeyringObject& self) { return pyapi::to_python(self.keyring.pubkey().bytes()); }

// The kit's list is sorted here rather than trusted to arrive ordered, so list_keypairs and
// get_keypairs_info give ascending indexes, e.g. {3, 0, 1} gives [0, 1, 3].
std::vector<KeypairIndex> sorted_indexes(const keyring::Keyring& keyring) {
    std::vector<KeypairIndex> indexes = keyring.list_keypairs();
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

std::vector<KeypairIndex> list_keypairs(const KeyringObject& self) { return sorted_indexes(self.keyring); }

// The length is checked before the fixed-extent span is built, because that span needs exactly
// SIGNATURE_BYTES elements. A 63-byte sig raises with "63" filled into the message and the
// signature-length code.
bool verify(const KeyringObject& self, const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& sig) {
    if (sig.size() != ledger::SIGNATURE_BYTES) {
        throw new_err_with_code(json::fill(messages::KEYRING_SIGNATURE_LENGTH, {std::to_string(sig.size())}),
                                messages::CODE_SIGNATURE_LENGTH);
    }
    const ledger::Signature signature(std::span<const std::uint8_t, ledger::SIGNATURE_BYTES>(sig.data(), sig.size()));
    return self.keyring.verify_signature(message, signature);
}

// An index the keyring does not hold yields None rather than an error, unlike set_active_keypair
// and sign_with_keypair.
std::optional<pyapi::Ref> get_keypair_info(const KeyringObject& self, KeypairIndex index) {
    const keyring::DerivedKeypair* keypair = self.keyring.get_keypair(index);
    if (keypair == nullptr) return std::nullopt;
    return derived_keypair_info_to_py(keypair->to_info());
}

// Walks the sorted indexes and looks each one up again; an index that get_keypair does not find is
// skipped, not raised.
std::vector<pyapi::Ref> get_keypairs_info(const KeyringObject& self) {
    std::vector<pyapi::Ref> infos;
    for (KeypairIndex index : sorted_indexes(self.keyring)) {
        if (const keyring::DerivedKeypair* keypair = self.keyring.get_keypair(index)) {
            infos.push_back(derived_keypair_info_to_py(keypair->to_info()));
        }
    }
    return infos;
}

// self is taken exclusively because this changes the pair that sign, pubkey, verify and the other
// active-pair methods use. Any kit failure becomes the index-not-found error.
void set_active_keypair(KeyringObject& self, KeypairIndex keypair_index) {
    try {
        self.keyring.set_active_keypair(keypair_index);
    } catch (const error::VelmoError& failure) {
        raise_index_not_found(failure);
    }
}

pyapi::Ref sign_with_keypair(const KeyringObject& self, const std::vector<std::uint8_t>& message,
                             KeypairIndex keypair_index) {
    try {
        return pyapi::to_python(self.keyring.sign_with_keypair(message, keypair_index).bytes());
    } catch (const error::VelmoError& failure) {
        // raise_index_not_found is [[noreturn]], so control never falls off the end of this
        // function, which returns a value.
        raise_index_not_found(failure);
    }
}

// Copies the derived pair into a new Python object, or gives None for an unknown index.
std::optional<DerivedKeypairObject> get_keypair(const KeyringObject& self, KeypairIndex keypair_index) {
    const keyring::DerivedKeypair* keypair = self.keyring.get_keypair(keypair_index);
    if (keypair == nullptr) return std::nullopt;
    return DerivedKeypairObject{*keypair};
}

// Wallet only: account 0 is the active pair, and a Wallet has no way to move it.

constexpr KeypairIndex ONLY_ACCOUNT = 0;

// A Wallet only answers to account 0. Any other index, e.g. 2, raises the not-found error with "2"
// filled into its message.
void check_only_account(KeypairIndex account_index) {
    if (account_index != ONLY_ACCOUNT) {
        throw new_err_with_code(json::fill(messages::ACCOUNT_INDEX_NOT_FOUND, {std::to_string(account_index)}),
                                messages::CODE_INDEX_NOT_FOUND);
    }
}

// No sorting happens here: the kit's own order passes through, unlike Keyring.list_accounts, which
// sorts.
std::vector<KeypairIndex> wallet_list_accounts(const WalletObject& self) { return self.keyring.list_keypairs(); }

// Exclusive borrow although nothing changes: it is the setter of the active account.
void set_active_account(WalletObject&, KeypairIndex account_index) { check_only_account(account_index); }

// The index is checked first, so a wrong one raises without signing; account 0 then signs with the
// active pair.
pyapi::Ref sign_with_account(const WalletObject& self, const std::vector<std::uint8_t>& message,
                             KeypairIndex account_index) {
    check_only_account(account_index);
    return sign(self, message);
}

// Always returns None, whatever the index, 0 included.
pyapi::Ref get_account(const WalletObject&, KeypairIndex) { return pyapi::none(); }

// The mnemonic functions. The phrase's key pair 0 records no derivation path.

template <class Object>
Object keyring_from_phrase(std::string name, std::string_view phrase) {
    // Key pair 0 comes straight from the phrase, with the second argument unset. The phrase itself
    // is kept as the keyring's mnemonic, and no derivation path is recorded.
    auto signing_key = keyring::keypair_from_mnemonic(phrase, std::nullopt);
    return {keyring::Keyring(std::move(name), std::move(signing_key), std::string(phrase), std::nullopt)};
}

template <class Object>
std::pair<Object, pyapi::Ref> create_with_mnemonic(std::string name) {
    // The new phrase lives in a SecretString for the whole function, and the Python str is made
    // from its view before that string is destroyed on return.
    const crypto::SecretString phrase(keyring::generate_mnemonic());
    Object object = keyring_from_phrase<Object>(std::move(name), phrase.view());
    return {std::move(object), pyapi::to_python(phrase.view())};
}

template <class Object>
Object recover_from_mnemonic(std::string name, const crypto::SecretString& mnemonic) {
    return keyring_from_phrase<Object>(std::move(name), mnemonic.view());
}

// These are the rows added by register_mnemonic_keyring_functions. Each row's quoted names are the
// Python parameter names in order, and the wallet rows differ only in building a WalletObject.
PyMethodDef FUNCTIONS[] = {
    pyapi::function<"create_keyring_with_mnemonic", &create_with_mnemonic<KeyringObject>, "name">(
        "Create a keyring with mnemonic for recovery"),
    pyapi::function<"recover_keyring_from_mnemonic", &recover_from_mnemonic<KeyringObject>, "name", "mnemonic">(
        "Recover a keyring from an existing mnemonic phrase"),
    pyapi::function<"create_wallet_with_mnemonic", &create_with_mnemonic<WalletObject>, "name">(
        "Deprecated: Use create_keyring_with_mnemonic instead"),
    pyapi::function<"recover_wallet_from_mnemonic", &recover_from_mnemonic<WalletObject>, "name", "mnemonic">(
        "Deprecated: Use recover_keyring_from_mnemonic instead"),
};

}  // namespace

// The method and property tables are static because the type keeps pointers into them. The type is
// created on the first call and returned on every later one. Some rows bind one function under two
// names: pubkey_string and get_public_key_string, get_accounts and get_keypairs, list_accounts and
// list_keypairs.
PyTypeObject* KeyringObject::python_type() {
    using K = KeyringObject;
    static PyMethodDef methods[] = {
        pyapi::method<"get_public_key_string", &get_public_key_string<K>>(
            "Get the active keypair's public key as a base58 string"),
        pyapi::method<"get_public_key", &get_public_key<K>>("Get the active keypair's public key as PyPublicKey"),
        pyapi::method<"pubkey", &pubkey>("Active keypair's public key as bytes (contract method)."),
        pyapi::method<"sign", &sign<K>, "message">("Sign a message with the active keypair"),
        pyapi::method<"get_mnemonic", &get_mnemonic<K>>("Get the keyring's mnemonic phrase if available"),
        pyapi::method<"get_keypairs", &get_keypairs<K>>("Get all keypair public keys as base58 strings"),
        pyapi::method<"list_keypairs", &list_keypairs>("List all keypair indices"),
        pyapi::method<"sign_message", &sign_message<K>, "message">("Sign a message with the keyring's active keypair"),
        pyapi::method<"verify", &verify, "message", "sig">("Verify a signature with the active keypair."),
        pyapi::method<"pubkey_string", &get_public_key_string<K>>(
            "Active keypair's public key as base58 string (contract method)."),
        pyapi::method<"get_keypair_info", &get_keypair_info, "index">("Get public metadata for a keypair by index."),
        pyapi::method<"get_keypairs_info", &get_keypairs_info>(
            "Get public metadata for all keypairs, sorted by ascending index."),
        pyapi::method<"set_active_keypair", &set_active_keypair, "keypair_index">(
            "Set the active keypair by index (facade operation)."),
        pyapi::method<"sign_with_keypair", &sign_with_keypair, "message", "keypair_index">(
            "Sign with a specific keypair by index."),
        pyapi::method<"get_keypair", &get_keypair, "keypair_index">("Get keypair by index"),
        pyapi::method<"get_accounts", &get_keypairs<K>>("Deprecated: Use get_keypairs() instead"),
        pyapi::method<"list_accounts", &list_keypairs>("Deprecated: Use list_keypairs() instead"),
        pyapi::END_OF_METHODS,
    };
    static PyGetSetDef properties[] = {
        pyapi::property<"name", &name<K>>("Get the keyring name"),
        pyapi::END_OF_PROPERTIES,
    };
    // mnemonic and derivation_path default to None, while keypair goes through the 64-byte length
    // check in create_keyring_from_bytes.
    static PyTypeObject* const type = pyapi::create_type<KeyringObject>({
        .doc = KEYRING_DOC,
        .constructor = pyapi::constructor<&make_object<K>, "name", "keypair", "mnemonic=None", "derivation_path=None">(),
        .methods = methods,
        .properties = properties,
    });
    return type;
}

// The Wallet table has no pubkey, verify or keypair-info rows, and its set_active_account and
// sign_with_account accept only account 0.
PyTypeObject* WalletObject::python_type() {
    using W = WalletObject;
    static PyMethodDef methods[] = {
        pyapi::method<"get_public_key_string", &get_public_key_string<W>>(
            "Get the active account's public key as a base58 string"),
        pyapi::method<"get_public_key", &get_public_key<W>>("Get the active account's public key as PyPublicKey"),
        pyapi::method<"sign", &sign<W>, "message">("Sign a message with the active account's keypair"),
        pyapi::method<"get_mnemonic", &get_mnemonic<W>>("Get the wallet's mnemonic phrase if available"),
        pyapi::method<"get_accounts", &get_keypairs<W>>("Get all account public keys as base58 strings"),
        pyapi::method<"list_accounts", &wallet_list_accounts>("List all account indices"),
        pyapi::method<"sign_message", &sign_message<W>, "message">("Sign a message with the wallet's active keypair"),
        pyapi::method<"set_active_account", &set_active_account, "account_index">("Set the active account by index"),
        pyapi::method<"sign_with_account", &sign_with_account, "message", "account_index">(
            "Sign with a specific account"),
        pyapi::method<"get_account", &get_account, "account_index">("Get account by index"),
        pyapi::END_OF_METHODS,
    };
    static PyGetSetDef properties[] = {
        pyapi::property<"name", &name<W>>("Get the wallet name"),
        pyapi::END_OF_PROPERTIES,
    };
    // This uses the same constructor as Keyring, so a Wallet also accepts a mnemonic and a
    // derivation path.
    static PyTypeObject* const type = pyapi::create_type<WalletObject>({
        .doc = WALLET_DOC,
        .constructor = pyapi::constructor<&make_object<W>, "name", "keypair", "mnemonic=None", "derivation_path=None">(),
        .methods = methods,
        .properties = properties,
    });
    return type;
}

// Adds the four rows of FUNCTIONS to the module in table order.
void register_mnemonic_keyring_functions(PyObject* module) {
    for (PyMethodDef& row : FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
