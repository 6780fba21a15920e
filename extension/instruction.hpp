#pragma once
// Python:
//     class PyAccountMeta     # a key with its signer and writable flags
//     class PyInstruction     # a program id, account metas in order, and data bytes
#include "core/ledger/instruction.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct AccountMetaObject {
    static constexpr const char* PYTHON_NAME = "PyAccountMeta";
    static PyTypeObject* python_type();
    ledger::AccountMeta meta;
};

struct InstructionObject {
    static constexpr const char* PYTHON_NAME = "PyInstruction";
    static PyTypeObject* python_type();
    ledger::Instruction instruction;
};

}  // namespace velmo::extension
