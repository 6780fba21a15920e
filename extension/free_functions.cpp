// Python:
//     get_default_num_accounts() -> int              # 3
//     get_kelvin_per_vmo() -> int                    # 1000000000
//     FILE_STORAGE_AVAILABLE: bool = True
//     KELVIN_PER_VMO: int = 1000000000
//     generate_keypair() -> bytes                    # 64 bytes: secret key, then public key
//     keypair_from_seed(seed) -> bytes               # seed: exactly 32 bytes, else code 1001
//     public_key_from_keypair(keypair) -> PyPublicKey   # keypair: exactly 64 bytes, else code 1002
//     vmo_to_kelvin(vmo) -> float
//     kelvin_to_vmo(kelvin) -> float
#include "extension/free_functions.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <sodium/utils.h>

#include "core/error/error_codes.hpp"
#include "core/ledger/keypair.hpp"
#include "extension/public_key.hpp"
#include "extension/pyapi/binding.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

namespace codes = error::codes;

constexpr std::uint64_t DEFAULT_NUM_ACCOUNTS = 3;
constexpr std::uint64_t KELVIN_PER_VMO = 1'000'000'000;
constexpr double KELVIN_PER_VMO_FLOAT = 1'000'000'000.0;

constexpr const char* SEED_LENGTH = "Invalid seed length: must be 32 bytes, got ";
constexpr const char* KEYPAIR_LENGTH = "Invalid keypair length: must be 64 bytes, got ";

/// The caller's copy of a secret, wiped when the call ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::vector<std::uint8_t>& bytes) noexcept : m_bytes(bytes) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { sodium_memzero(m_bytes.data(), m_bytes.size()); }

private:
    std::vector<std::uint8_t>& m_bytes;
};

std::uint64_t get_default_num_accounts() { return DEFAULT_NUM_ACCOUNTS; }

std::uint64_t get_kelvin_per_vmo() { return KELVIN_PER_VMO; }

pyapi::Ref generate_keypair() { return pyapi::bytes_to_python(ledger::Keypair::generate().to_bytes().view()); }

pyapi::Ref keypair_from_seed(std::vector<std::uint8_t> seed) {
    WipeOnExit wipe(seed);
    if (seed.size() != ledger::KEYPAIR_SECRET_KEY_BYTES) {
        throw new_err_with_code(SEED_LENGTH + std::to_string(seed.size()), codes::INVALID_BYTES);
    }
    const auto keypair = ledger::Keypair::from_seed(
        std::span<const std::uint8_t, ledger::KEYPAIR_SECRET_KEY_BYTES>(seed.data(), ledger::KEYPAIR_SECRET_KEY_BYTES));
    return pyapi::bytes_to_python(keypair.to_bytes().view());
}

// Only the secret half is read: the public key is always derived, never taken from the stored half.
PublicKeyObject public_key_from_keypair(std::vector<std::uint8_t> keypair) {
    WipeOnExit wipe(keypair);
    if (keypair.size() != ledger::KEYPAIR_BYTES) {
        throw new_err_with_code(KEYPAIR_LENGTH + std::to_string(keypair.size()), codes::INVALID_BASE58);
    }
    const auto derived = ledger::Keypair::from_seed(
        std::span<const std::uint8_t, ledger::KEYPAIR_SECRET_KEY_BYTES>(keypair.data(), ledger::KEYPAIR_SECRET_KEY_BYTES));
    return {derived.pubkey()};
}

double vmo_to_kelvin(double vmo) { return vmo * KELVIN_PER_VMO_FLOAT; }

double kelvin_to_vmo(double kelvin) { return kelvin / KELVIN_PER_VMO_FLOAT; }

PyMethodDef ACCOUNT_DEFAULTS[] = {
    pyapi::function<"get_default_num_accounts", &get_default_num_accounts>(
        "Get the default number of accounts to generate"),
    pyapi::function<"get_kelvin_per_vmo", &get_kelvin_per_vmo>("Get the number of kelvin per VMO"),
};

PyMethodDef KEY_FUNCTIONS[] = {
    pyapi::function<"generate_keypair", &generate_keypair>("Generate a random Ed25519 keypair"),
    pyapi::function<"keypair_from_seed", &keypair_from_seed, "seed">("Create a keypair from a 32-byte seed"),
    pyapi::function<"public_key_from_keypair", &public_key_from_keypair, "keypair">(
        "Get the public key from a keypair"),
    pyapi::function<"vmo_to_kelvin", &vmo_to_kelvin, "vmo">("Convert VMO to kelvin (smallest unit)"),
    pyapi::function<"kelvin_to_vmo", &kelvin_to_vmo, "kelvin">("Convert kelvin to VMO"),
};

}  // namespace

void register_account_defaults(PyObject* module) {
    for (PyMethodDef& row : ACCOUNT_DEFAULTS) pyapi::add_function(module, row);
}

void register_constants(PyObject* module) {
    pyapi::check(PyModule_AddObjectRef(module, "FILE_STORAGE_AVAILABLE", Py_True));
    pyapi::check(PyModule_AddObjectRef(module, "KELVIN_PER_VMO", pyapi::to_python(KELVIN_PER_VMO).get()));
}

void register_key_functions(PyObject* module) {
    for (PyMethodDef& row : KEY_FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
