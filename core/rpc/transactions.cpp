// The methods that look transactions up (transactions.hpp): their operations and the conversions of their results.
#include "core/rpc/transactions.hpp"

#include <string>
#include <utility>

#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

// The node takes a list's limit in 16 bits; a larger one is sent as its low 16 bits (65536 as 0).
std::optional<std::uint16_t> node_limit(std::optional<std::uint32_t> limit) {
    // An absent limit stays absent, and because the config types omit unset members, the node then
    // gets no "limit" key at all.
    if (!limit) return std::nullopt;
    // Only the low 16 bits survive the cast: a limit of 70000 reaches the node as 4464 (70000 −
    // 65536).
    return static_cast<std::uint16_t>(*limit);
}


// With no error from the node there is no text; otherwise the kept tree is rendered by
// transaction_error_text.
std::optional<std::string> error_text(const std::optional<json::OwnedTree>& err) {
    if (!err) return std::nullopt;
    return transaction_error_text(**err);
}

// Moves accounts and data over unparsed and places the program-id index first, as the client
// record declares it.
types::CompiledInstruction convert_instruction(wire::get_transaction::Instruction instruction) {
    return {instruction.program_id_index, std::move(instruction.accounts), std::move(instruction.data)};
}

// Each entry carries exactly one instruction, so one entry becomes one InnerInstruction with its
// index kept.
types::InnerInstruction convert_inner_instruction(wire::get_transaction::InnerInstructionEntry entry) {
    return {entry.instruction_index, convert_instruction(std::move(entry.instruction))};
}

types::TransactionResponse convert_transaction_response(wire::get_transaction::GetTransactionResponse response) {
    // The transaction first: its failure ends the operation before the metadata is looked at.
    types::TransactionData transaction = convert_transaction_data(std::move(response.transaction));
    // Braced initializers run left to right and meta precedes transaction here, so inlining the
    // transaction's conversion would convert the metadata first; hence the local above.
    return {response.block_height, response.block_time, convert_transaction_status_metadata(std::move(response.meta)),
            std::move(transaction)};
}

}  // namespace

types::TransactionData convert_transaction_data(wire::get_transaction::Transaction transaction) {
    // Every base58 text goes through parse_signature, with the message used for a bad signature.
    auto signatures = convert_list(std::move(transaction.signatures), [](const std::string& text) {
        return parse_signature(text, messages::INVALID_TRANSACTION_SIGNATURE);
    });
    // valid_from is copied unchanged, still in milliseconds.
    return {std::move(signatures), convert_transaction_message(std::move(transaction.message)),
            transaction.valid_from};
}

types::TransactionMessage convert_transaction_message(wire::get_transaction::TransactionMessage message) {
    // Every key text goes through parse_pubkey, with the message used for a bad account key.
    auto account_keys = convert_list(std::move(message.account_keys), [](const std::string& text) {
        return parse_pubkey(text, messages::INVALID_ACCOUNT_KEY);
    });
    // The wire header already has the type types::MessageHeader, so its three counts pass straight
    // through.
    const auto& header = message.header;
    // The outer braces follow the client's order (header, keys, instructions), not the wire's
    // keys-first order.
    return {{header.num_required_signatures, header.num_readonly_signed_accounts,
             header.num_readonly_unsigned_accounts},
            std::move(account_keys),
            convert_list(std::move(message.instructions), convert_instruction)};
}

types::TransactionStatusMetadata convert_transaction_status_metadata(
    wire::get_transaction::TransactionStatusMetadata meta) {
    // Left empty when the node sent no inner instructions, so "absent" stays distinct from an
    // empty list.
    std::optional<std::vector<types::InnerInstruction>> inner;
    if (meta.inner_instructions) inner = convert_list(std::move(*meta.inner_instructions), convert_inner_instruction);
    return {meta.fee, error_text(meta.err), std::move(meta.log_messages), std::move(inner),
            meta.compute_units_consumed};
}

types::TransactionInfo convert_transaction_info(wire::get_transactions::TransactionInfo info) {
    // The signature stays base58 text here, unlike the parsed signatures of TransactionData.
    return {std::move(info.signature), info.slot, info.block_time, error_text(info.err), std::move(info.version)};
}

types::TransactionResponse HttpRpcClient::get_transaction(const ledger::Signature& signature) {
    using namespace wire::get_transaction;
    const GetTransactionRequest request{0, signature.to_string()};
    // The result is decoded directly, with no null check; find_transaction is the variant that
    // tests for null first.
    return convert_transaction_response(call_with<GetTransactionResponse>("getTransaction", request));
}

std::optional<types::TransactionResponse> HttpRpcClient::find_transaction(const ledger::Signature& signature) {
    using namespace wire::get_transaction;
    // The raw reply is kept so that its result node can be inspected before any decoding.
    ReplyResult reply = record_request("getTransaction", GetTransactionRequest{0, signature.to_string()});
    // A JSON null result yields nullopt without decoding; any other value is decoded and converted
    // as in get_transaction.
    if (json::LocatedTreeNode(reply.value(), reply.node()).kind() == json::ValueKind::Null) return std::nullopt;
    return convert_transaction_response(decode<GetTransactionResponse>(reply));
}

std::uint64_t HttpRpcClient::get_transaction_count() {
    using namespace wire::get_transaction_count;
    // Only the count is returned; the reply's version and context are dropped.
    return call_with<GetTransactionCountResponse>("getTransactionCount", GetTransactionCountRequest{}).value;
}

std::vector<types::SignatureInfo> HttpRpcClient::get_signatures_for_address(
    const ledger::Pubkey& address, const std::optional<SignatureListConfig>& config) {
    using namespace wire::get_signatures_for_address;
    // config starts out unset, so it is left out of the request when the caller passes none.
    GetSignaturesForAddressRequest request{0, address.to_string(), std::nullopt};
    if (config) {
        // before and until are passed through as given; only the limit is narrowed, by node_limit.
        request.config = GetSignaturesForAddressConfig{node_limit(config->limit), config->before, config->until};
    }
    // The result decodes straight into types::SignatureInfo, with no conversion step.
    return call_with<std::vector<types::SignatureInfo>>("getSignaturesForAddress", request);
}

std::vector<types::TransactionInfo> HttpRpcClient::get_transactions(
    const std::optional<TransactionListConfig>& config) {
    using namespace wire::get_transactions;
    GetTransactionsRequest request{0, std::nullopt};
    if (config) {
        // encoding and max_supported_transaction_version are never set here, so they are always
        // omitted.
        request.config = GetTransactionsConfig{node_limit(config->limit), config->before, std::nullopt, std::nullopt};
    }
    // Only the value list is kept and converted element by element; the context is dropped.
    return convert_list(call_with<GetTransactionsResponse>("getTransactions", request).value, convert_transaction_info);
}

}  // namespace velmo::rpc
