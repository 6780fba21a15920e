#pragma once
// The JSON forms of the chain's two error catalogues, as node replies carry them, so that records hold a
// ledger::TransactionError (and the InstructionError inside it) as a member like any other kind:
//   "AccountInUse" or {"AccountInUse": null}             a variant without data
//   {"InstructionError": [2, {"Custom": 6000}]}           the failing instruction's index and its InstructionError
//   {"DuplicateInstruction": 3}                          an instruction index
//   {"InsufficientFundsForRent": {"account_index": 4}}   an account index; other keys are skipped
// An InstructionError is a name, or {"Custom": u32} or {"BorshIoError": text}. Names are compared exactly.
// The forms occur only in node replies, which are read from their located text (or, by the same rules, from a
// value tree). Failures throw json::ReadError with the reading rules' texts; a record member of type
// std::optional<TransactionError> reads null as no error. Their written form is only ever compared with what was
// read, so it goes through a value tree.
#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/source_node.hpp"
#include "core/json/writer.hpp"
#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"

namespace velmo::json {

template <>
struct Codec<ledger::InstructionError> {
    /// Node: TreeNode or LocatedTreeNode.
    template <class Node>
    static ledger::InstructionError read(Node node);
    static nlohmann::ordered_json to_tree(const ledger::InstructionError& error);
    template <class Sink>
    static void write(const ledger::InstructionError& error, Sink& sink) {
        write_value(to_tree(error), sink);
    }
};

template <>
struct Codec<ledger::TransactionError> {
    /// Node: TreeNode or LocatedTreeNode.
    template <class Node>
    static ledger::TransactionError read(Node node);
    static nlohmann::ordered_json to_tree(const ledger::TransactionError& error);
    template <class Sink>
    static void write(const ledger::TransactionError& error, Sink& sink) {
        write_value(to_tree(error), sink);
    }
};

extern template ledger::InstructionError Codec<ledger::InstructionError>::read(TreeNode);
extern template ledger::InstructionError Codec<ledger::InstructionError>::read(LocatedTreeNode);
extern template ledger::TransactionError Codec<ledger::TransactionError>::read(TreeNode);
extern template ledger::TransactionError Codec<ledger::TransactionError>::read(LocatedTreeNode);

}  // namespace velmo::json
