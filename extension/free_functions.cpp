// Python (a key pair crosses the boundary as 64 bytes: the secret key, then the public key):
//     get_default_num_accounts() -> int                        # 3
//     get_kelvin_per_vmo() -> int                              # 1000000000
//     FILE_STORAGE_AVAILABLE: bool = True
//     KELVIN_PER_VMO: int = 1000000000
//     generate_keypair() -> bytes
//     keypair_from_seed(seed) -> bytes                         # seed: exactly 32 bytes, else code 1001
//     keypair_from_mnemonic(mnemonic_phrase, passphrase=None) -> bytes
//     generate_mnemonic() -> str                               # 12 English words
//     keypair_from_file(file_path) -> bytes                    # a JSON array of 64 numbers
//     public_key_from_keypair(keypair) -> PyPublicKey          # keypair: exactly 64 bytes, else code 1002
//     sign(keypair, message) -> PySignature
//     verify(public_key, message, signature) -> bool
//     transfer_instruction(from, to, kelvin) -> PyInstruction
//     vmo_to_kelvin(vmo) -> float, kelvin_to_vmo(kelvin) -> float
// Only the first 32 bytes of a key pair are read: the public key is always derived from the secret key.
#include "extension/free_functions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error/error_codes.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/keypair_file.hpp"
#include "core/keyring/mnemonic.hpp"
#include "core/ledger/kelvin.hpp"
#include "core/ledger/keypair.hpp"
#include "core/text/fill.hpp"
#include "core/transaction/instruction.hpp"
#include "extension/instruction.hpp"
#include "extension/key_pair_bytes.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/binding.hpp"
#include "extension/secret_arguments.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

constexpr std::uint64_t DEFAULT_NUM_ACCOUNTS = 3;

using SeedSpan = std::span<const std::uint8_t, ledger::KEYPAIR_SECRET_KEY_BYTES>;

pyapi::Ref keypair_bytes(const ledger::Keypair& keypair) { return pyapi::bytes_to_python(keypair.to_bytes().view()); }

std::uint64_t get_default_num_accounts() { return DEFAULT_NUM_ACCOUNTS; }

std::uint64_t get_kelvin_per_vmo() { return ledger::KELVIN_PER_VMO; }

pyapi::Ref generate_keypair() { return keypair_bytes(ledger::Keypair::generate()); }

pyapi::Ref keypair_from_seed(const crypto::SecretBytes& seed) {
    if (seed.size() != ledger::KEYPAIR_SECRET_KEY_BYTES) {
        throw new_err_with_code(text::fill(messages::SEED_LENGTH, {std::to_string(seed.size())}),
                                error::codes::INVALID_BYTES);
    }
    return keypair_bytes(ledger::Keypair::from_seed(SeedSpan(seed.data(), seed.size())));
}

pyapi::Ref keypair_from_mnemonic(const crypto::SecretString& mnemonic_phrase,
                                 const std::optional<crypto::SecretString>& passphrase) {
    const std::optional<std::string_view> words = passphrase ? std::optional(passphrase->view()) : std::nullopt;
    return keypair_bytes(keyring::keypair_from_mnemonic(mnemonic_phrase.view(), words));
}

pyapi::Ref generate_mnemonic() { return pyapi::to_python(keyring::generate_mnemonic().view()); }

/// The argument-check code of a keypair file's failure, by the failure's variant.
std::uint32_t keypair_file_code(error::ErrorKind kind) {
    switch (kind) {
        case error::ErrorKind::Io: return error::codes::INVALID_MNEMONIC;  // unreadable
        case error::ErrorKind::Json: return error::codes::INVALID_EMPTY;   // not an array of bytes
        default: return error::codes::INVALID_BASE58;                      // not 64 bytes
    }
}

/// The file's text must be a JSON array of exactly 64 numbers 0-255; they are returned unchecked.
pyapi::Ref keypair_from_file(const std::string& file_path) {
    try {
        return pyapi::bytes_to_python(keyring::read_keypair_file(file_path).view());
    } catch (const error::VelmoError& failure) {
        throw new_err_with_code(std::string(failure.detail()), keypair_file_code(failure.kind()));
    }
}

PublicKeyObject public_key_from_keypair(const crypto::SecretBytes& keypair) {
    return {keypair_from_secret_half(keypair, messages::KEYPAIR_LENGTH).pubkey()};
}

SignatureObject sign(const crypto::SecretBytes& keypair, const std::vector<std::uint8_t>& message) {
    return {keypair_from_secret_half(keypair, messages::KEYPAIR_LENGTH).try_sign_message(message)};
}

bool verify(const PublicKeyObject& public_key, const std::vector<std::uint8_t>& message,
            const SignatureObject& signature) {
    return signature.value.verify(public_key.value, message);
}

InstructionObject transfer_instruction(const PublicKeyObject& from, const PublicKeyObject& to, std::uint64_t kelvin) {
    return {transaction::transfer_instruction(from.value, to.value, kelvin)};
}

double vmo_to_kelvin(double vmo) { return vmo * ledger::KELVIN_PER_VMO_FLOAT; }

double kelvin_to_vmo(double kelvin) { return kelvin / ledger::KELVIN_PER_VMO_FLOAT; }

PyMethodDef ACCOUNT_DEFAULTS[] = {
    pyapi::function<"get_default_num_accounts", &get_default_num_accounts>(
        "Get the default number of accounts to generate"),
    pyapi::function<"get_kelvin_per_vmo", &get_kelvin_per_vmo>("Get the number of kelvin per VMO"),
};

PyMethodDef KEY_FUNCTIONS[] = {
    pyapi::function<"generate_keypair", &generate_keypair>("Generate a random Ed25519 keypair"),
    pyapi::function<"keypair_from_seed", &keypair_from_seed, "seed">("Create a keypair from a 32-byte seed"),
    pyapi::function<"keypair_from_mnemonic", &keypair_from_mnemonic, "mnemonic_phrase", "passphrase=None">(
        "Create a keypair from a BIP39 mnemonic phrase"),
    pyapi::function<"generate_mnemonic", &generate_mnemonic>("Generate a BIP39 mnemonic phrase"),
    pyapi::function<"keypair_from_file", &keypair_from_file, "file_path">(
        "Load a keypair from a JSON file (Solana-compatible format)"),
    pyapi::function<"public_key_from_keypair", &public_key_from_keypair, "keypair">(
        "Get the public key from a keypair"),
    pyapi::function<"sign", &sign, "keypair", "message">("Sign a message with a keypair"),
    pyapi::function<"verify", &verify, "public_key", "message", "signature">(
        "Verify a signature against a message and public key"),
    pyapi::function<"transfer_instruction", &transfer_instruction, "from", "to", "kelvin">(
        "Create a transfer instruction for the System Program"),
    pyapi::function<"vmo_to_kelvin", &vmo_to_kelvin, "vmo">("Convert VMO to kelvin (smallest unit)"),
    pyapi::function<"kelvin_to_vmo", &kelvin_to_vmo, "kelvin">("Convert kelvin to VMO"),
};

}  // namespace

void register_account_defaults(PyObject* module) {
    for (PyMethodDef& row : ACCOUNT_DEFAULTS) pyapi::add_function(module, row);
}

void register_constants(PyObject* module) {
    pyapi::check(PyModule_AddObjectRef(module, "FILE_STORAGE_AVAILABLE", Py_True));
    pyapi::check(PyModule_AddObjectRef(module, "KELVIN_PER_VMO", pyapi::to_python(ledger::KELVIN_PER_VMO).get()));
}

void register_key_functions(PyObject* module) {
    for (PyMethodDef& row : KEY_FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
