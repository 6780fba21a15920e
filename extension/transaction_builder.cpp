// Python:
//     class PyTransactionBuilder:
//         def __init__(self, payer: PyPublicKey, valid_from: int, config_hash_prefix: int): ...
//         add_instruction(instruction), add_transfer_instruction(from, to, kelvin), with_occ(occ),
//         with_account_index(account_index)                  # change the builder in place, return None
//         build() -> bytes                                   # the unsigned message
//         sign_with_keyring(keyring) -> bytes, sign_with_keypair(keyring, keypair_index) -> bytes
//         sign(wallet) -> bytes, sign_with_account(wallet, account_index) -> bytes   # deprecated
//         def __repr__(self) -> str                          # always "PyTransactionBuilder(instructions=TBD)"
// build and the sign methods leave the builder as it was, so they may be repeated.
#include "extension/transaction_builder.hpp"

#include <cstdint>

#include "extension/instruction.hpp"
#include "extension/keyring_objects.hpp"
#include "extension/ledger_values.hpp"
#include "extension/pyapi/class_builder.hpp"

namespace velmo::extension {

namespace {

using keyring::KeypairIndex;

// This backs __init__. valid_from is signed and config_hash_prefix is unsigned, and both are
// passed to the kit's builder unchanged along with the payer's key.
TransactionBuilderObject make_builder(const PublicKeyObject& payer, std::int64_t valid_from,
                                      std::uint64_t config_hash_prefix) {
    return {transaction::TransactionBuilder(payer.value, valid_from, config_hash_prefix)};
}

// The builder is changed in place. The Python method returns None because this function returns
// void.
void add_instruction(TransactionBuilderObject& self, const InstructionObject& instruction) {
    self.builder.add_instruction(instruction.instruction);
}

// kelvin is an unsigned 64-bit amount. from and to are passed as their wrapped key values, in that
// order.
void add_transfer_instruction(TransactionBuilderObject& self, const PublicKeyObject& from, const PublicKeyObject& to,
                              std::uint64_t kelvin) {
    self.builder.add_transfer_instruction(from.value, to.value, kelvin);
}

// This only records the OCC flag on the builder. It takes effect when build or a sign method runs
// later.
void with_occ(TransactionBuilderObject& self, bool occ) { self.builder.with_occ(occ); }

// Like with_occ, this stores the index in the builder for a later build or sign.
void with_account_index(TransactionBuilderObject& self, std::uint64_t account_index) {
    self.builder.with_account_index(account_index);
}

// self is const here, so building leaves the builder unchanged and build can be called again, for
// example after adding more instructions.
pyapi::Ref build(const TransactionBuilderObject& self) { return pyapi::to_python(self.builder.build()); }

// This calls the same builder.sign overload as the deprecated sign method. The only difference is
// that it takes a KeyringObject.
pyapi::Ref sign_with_keyring(const TransactionBuilderObject& self, const KeyringObject& keyring) {
    return pyapi::to_python(self.builder.sign(keyring.keyring));
}

pyapi::Ref sign_with_keypair(const TransactionBuilderObject& self, const KeyringObject& keyring,
                             KeypairIndex keypair_index) {
    return pyapi::to_python(self.builder.sign_with_keypair(keyring.keyring, keypair_index));
}

// The deprecated path passes the wallet's keyring to builder.sign, so it gives the same bytes as
// sign_with_keyring given that keyring.
pyapi::Ref sign(const TransactionBuilderObject& self, const WalletObject& wallet) {
    return pyapi::to_python(self.builder.sign(wallet.keyring));
}

// Unlike Wallet's own methods, any index the keyring holds is accepted here.
pyapi::Ref sign_with_account(const TransactionBuilderObject& self, const WalletObject& wallet,
                             KeypairIndex account_index) {
    // This forwards to the builder's own sign_with_account rather than to sign_with_keypair.
    return pyapi::to_python(self.builder.sign_with_account(wallet.keyring, account_index));
}

// The text is fixed: it never reflects the instructions added, so two different builders print the
// same thing.
std::string representation(const TransactionBuilderObject&) { return "PyTransactionBuilder(instructions=TBD)"; }

}  // namespace

// The methods array is static because the created type keeps pointers into it. The type itself is
// made once, on the first call.
PyTypeObject* TransactionBuilderObject::python_type() {
    static PyMethodDef methods[] = {
        pyapi::method<"add_instruction", &add_instruction, "instruction">("Add an instruction to the transaction"),
        pyapi::method<"add_transfer_instruction", &add_transfer_instruction, "from", "to", "kelvin">(
            "Add a transfer instruction to the transaction"),
        pyapi::method<"with_occ", &with_occ, "occ">(
            "Specifies whether the transaction should be executed with the OCC scheduler."),
        pyapi::method<"with_account_index", &with_account_index, "account_index">(
            "Set the account index to use for signing"),
        pyapi::method<"build", &build>("Build the transaction message without signing it"),
        pyapi::method<"sign_with_keyring", &sign_with_keyring, "keyring">("Build and sign the transaction with a keyring"),
        pyapi::method<"sign_with_keypair", &sign_with_keypair, "keyring", "keypair_index">(
            "Build and sign the transaction with a specific keypair from the keyring"),
        pyapi::method<"sign", &sign, "wallet">("Deprecated: Use sign_with_keyring instead"),
        pyapi::method<"sign_with_account", &sign_with_account, "wallet", "account_index">(
            "Deprecated: Use sign_with_keypair instead"),
        pyapi::END_OF_METHODS,
    };
    static const PyType_Slot slots[] = {pyapi::repr_slot<&representation>(), pyapi::END_OF_SLOTS};
    // The constructor's keyword names must match make_builder's parameter order: payer,
    // valid_from, config_hash_prefix.
    static PyTypeObject* const type = pyapi::create_type<TransactionBuilderObject>({
        .doc = "Python-compatible wrapper for TransactionBuilder",
        .constructor = pyapi::constructor<&make_builder, "payer", "valid_from", "config_hash_prefix">(),
        .methods = methods,
        .slots = slots,
    });
    return type;
}

}  // namespace velmo::extension
