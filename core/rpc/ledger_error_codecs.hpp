#pragma once
// The JSON forms of the chain's two error catalogues, as node replies carry them, so that records hold a
// ledger::TransactionError (and the InstructionError inside it) as a member like any other kind:
//   "AccountInUse" or {"AccountInUse": null}             a variant without data
//   {"InstructionError": [2, {"Custom": 6000}]}           the failing instruction's index and its InstructionError
//   {"DuplicateInstruction": 3}                          an instruction index
//   {"InsufficientFundsForRent": {"account_index": 4}}   an account index; other keys are skipped
// An InstructionError is a name, or {"Custom": u32} or {"BorshIoError": text}. Names are compared exactly.
// The forms occur only in node replies, so they are read from the value tree. Failures throw json::ReadError
// with the reading rules' texts; a record member of type std::optional<TransactionError> reads null as no error.
#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/source_node.hpp"
#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"

namespace velmo::json {

template <>
struct Codec<ledger::InstructionError> {
    static ledger::InstructionError read(TreeNode node);
    static nlohmann::ordered_json write(const ledger::InstructionError& error);
};

template <>
struct Codec<ledger::TransactionError> {
    static ledger::TransactionError read(TreeNode node);
    static nlohmann::ordered_json write(const ledger::TransactionError& error);
};

}  // namespace velmo::json
