// Python:
//     class PyAccountMeta:
//         def __init__(self, pubkey: PyPublicKey, is_signer: bool, is_writable: bool): ...
//         pubkey: PyPublicKey; is_signer: bool; is_writable: bool          # read-only
//         def __repr__(self) -> str   # "PyAccountMeta(pubkey='<base58>', is_signer=true, is_writable=false)"
//     class PyInstruction:
//         def __init__(self, program_id: PyPublicKey, accounts: Sequence[PyAccountMeta], data: bytes): ...
//         program_id: PyPublicKey; accounts: list[PyAccountMeta]; data: bytes   # read-only, new objects each read
//         def __repr__(self) -> str   # "PyInstruction(program_id='<base58>', accounts=<n>, data_len=<n>)"
#include "extension/instruction.hpp"

#include <string>
#include <vector>

#include "extension/ledger_values.hpp"
#include "extension/pyapi/class_builder.hpp"

namespace velmo::extension {

namespace {

// Lowercase, so repr shows true and false rather than Python's True and False.
const char* flag_text(bool flag) { return flag ? "true" : "false"; }

// Copies the key and both flags into a plain ledger AccountMeta; the new object keeps no link to
// the Python arguments.
AccountMetaObject make_account_meta(const PublicKeyObject& pubkey, bool is_signer, bool is_writable) {
    return {ledger::AccountMeta{pubkey.value, is_signer, is_writable}};
}

// Each read returns a new PublicKeyObject holding a copy of the stored key.
PublicKeyObject meta_pubkey(const AccountMetaObject& self) { return {self.meta.pubkey}; }
bool meta_is_signer(const AccountMetaObject& self) { return self.meta.is_signer; }
bool meta_is_writable(const AccountMetaObject& self) { return self.meta.is_writable; }

// The key appears in its to_string form between single quotes; the flags appear unquoted through
// flag_text.
std::string meta_representation(const AccountMetaObject& self) {
    return "PyAccountMeta(pubkey='" + self.meta.pubkey.to_string() + "', is_signer=" +
           flag_text(self.meta.is_signer) + ", is_writable=" + flag_text(self.meta.is_writable) + ")";
}

// The binding converts the Python sequence into AccountMetaObject values before this runs; only
// their inner metas are kept, in the given order. Nothing checks duplicates, flag combinations or
// data size, and an empty sequence gives an instruction with no accounts.
InstructionObject make_instruction(const PublicKeyObject& program_id, std::vector<AccountMetaObject> accounts,
                                   std::vector<std::uint8_t> data) {
    // Accounts start empty and are filled below; the data vector is moved in rather than copied.
    ledger::Instruction instruction{program_id.value, {}, std::move(data)};
    instruction.accounts.reserve(accounts.size());
    for (const AccountMetaObject& account : accounts) instruction.accounts.push_back(account.meta);
    return {std::move(instruction)};
}

PublicKeyObject instruction_program_id(const InstructionObject& self) { return {self.instruction.program_id}; }

// Rebuilds the wrapper list from the stored metas on every read, so changes to the returned list
// never reach the instruction.
std::vector<AccountMetaObject> instruction_accounts(const InstructionObject& self) {
    std::vector<AccountMetaObject> accounts;
    accounts.reserve(self.instruction.accounts.size());
    for (const ledger::AccountMeta& meta : self.instruction.accounts) accounts.push_back({meta});
    return accounts;
}

// Converted to a new bytes object on each read.
pyapi::Ref instruction_data(const InstructionObject& self) { return pyapi::to_python(self.instruction.data); }

// Shows counts only, not the accounts or the bytes: two accounts and 12 data bytes render as
// "accounts=2, data_len=12".
std::string instruction_representation(const InstructionObject& self) {
    return "PyInstruction(program_id='" + self.instruction.program_id.to_string() +
           "', accounts=" + std::to_string(self.instruction.accounts.size()) +
           ", data_len=" + std::to_string(self.instruction.data.size()) + ")";
}

}  // namespace

// All three properties are getters only; the statics make the type, its table and slots once and
// share them across calls.
PyTypeObject* AccountMetaObject::python_type() {
    static PyGetSetDef properties[] = {
        pyapi::property<"pubkey", &meta_pubkey>("Get the public key"),
        pyapi::property<"is_signer", &meta_is_signer>("Check if this account is a signer"),
        pyapi::property<"is_writable", &meta_is_writable>("Check if this account is writable"),
        pyapi::END_OF_PROPERTIES,
    };
    static const PyType_Slot slots[] = {pyapi::repr_slot<&meta_representation>(), pyapi::END_OF_SLOTS};
    static PyTypeObject* const type = pyapi::create_type<AccountMetaObject>({
        .doc = "Python-compatible wrapper for AccountMeta",
        .constructor = pyapi::constructor<&make_account_meta, "pubkey", "is_signer", "is_writable">(),
        .properties = properties,
        .slots = slots,
    });
    return type;
}

// Built like AccountMetaObject: read-only getters, a repr slot, and a constructor taking
// program_id, accounts and data.
PyTypeObject* InstructionObject::python_type() {
    static PyGetSetDef properties[] = {
        pyapi::property<"program_id", &instruction_program_id>("Get the program ID"),
        pyapi::property<"accounts", &instruction_accounts>("Get the accounts"),
        pyapi::property<"data", &instruction_data>("Get the instruction data"),
        pyapi::END_OF_PROPERTIES,
    };
    static const PyType_Slot slots[] = {pyapi::repr_slot<&instruction_representation>(), pyapi::END_OF_SLOTS};
    static PyTypeObject* const type = pyapi::create_type<InstructionObject>({
        .doc = "Python-compatible wrapper for Instruction",
        .constructor = pyapi::constructor<&make_instruction, "program_id", "accounts", "data">(),
        .properties = properties,
        .slots = slots,
    });
    return type;
}

}  // namespace velmo::extension
