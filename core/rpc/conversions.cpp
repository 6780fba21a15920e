#include "core/rpc/conversions.hpp"

#include "core/ledger/parse_error.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

template <class Value, class ParseError>
Value parse_base58(std::string_view text, std::string_view lead_in) {
    try {
        return Value::from_str(text);
    } catch (const ParseError& error) {
        std::string message(lead_in);
        message += error.what();
        throw client_error(std::move(message));
    }
}

std::optional<std::string> error_text(const std::optional<json::OwnedTree>& err) {
    if (!err) return std::nullopt;
    return transaction_error_text(**err);
}

types::CompiledInstruction convert_instruction(messages::get_transaction::Instruction instruction) {
    return {instruction.program_id_index, std::move(instruction.accounts), std::move(instruction.data)};
}

types::InnerInstruction convert_inner_instruction(messages::get_transaction::InnerInstructionEntry entry) {
    return {entry.instruction_index, convert_instruction(std::move(entry.instruction))};
}

types::SubscriptionInstruction convert_subscription_instruction(shared::Instruction instruction) {
    auto accounts = convert_list(std::move(instruction.accounts), [](shared::AccountMeta meta) {
        return types::SubscriptionAccountMeta{std::move(meta.pubkey), meta.is_signer, meta.is_writable};
    });
    return {std::move(instruction.program_id), std::move(accounts), std::move(instruction.data)};
}

types::RexDuty convert_rex_duty(messages::get_rex_requests::RexDuty duty) {
    return {std::move(duty.target_timestamp), std::move(duty.assigned_validators)};
}

}  // namespace

error::VelmoError client_error(std::string message) {
    return error::VelmoError::rpc({std::nullopt, 0, std::move(message)});
}

ledger::Pubkey parse_pubkey(std::string_view text, std::string_view lead_in) {
    return parse_base58<ledger::Pubkey, ledger::ParsePubkeyError>(text, lead_in);
}

ledger::Signature parse_signature(std::string_view text, std::string_view lead_in) {
    return parse_base58<ledger::Signature, ledger::ParseSignatureError>(text, lead_in);
}

types::AccountInfo convert_api_account(shared::AccountInfoResponseValue account) {
    const ledger::Pubkey owner = parse_pubkey(account.owner, messages::INVALID_OWNER_PUBKEY);
    return {account.kelvin, owner, std::move(account.data), account.executable, account.rent_epoch, account.space};
}

std::optional<types::AccountInfo> convert_optional_account(std::optional<shared::AccountInfoResponseValue> account) {
    if (!account) return std::nullopt;
    return convert_api_account(std::move(*account));
}

types::AllAccountsEntry convert_all_accounts_entry(messages::get_all_accounts::AllAccountsEntry entry) {
    return {std::move(entry.pubkey), convert_api_account(std::move(entry.account))};
}

types::OwnerAccount convert_owner_account(messages::get_accounts_by_owner::OwnerAccount entry) {
    const ledger::Pubkey pubkey = parse_pubkey(entry.pubkey, messages::INVALID_ACCOUNT_PUBKEY);
    return {pubkey, convert_api_account(std::move(entry.account))};
}

types::PaginationInfo convert_pagination_info(messages::get_accounts_by_owner::PaginationInfo pagination) {
    return {pagination.has_more, std::move(pagination.next_cursor)};
}

types::StakeAccountInfo convert_stake_account_info(messages::get_stake_account::StakeAccountInfo stake) {
    // Both enumerations list the same five states in the same order.
    return {static_cast<types::StakeState>(stake.state),
            stake.kelvins,
            stake.delegated_balance,
            stake.undelegated_balance,
            stake.activation_requested,
            stake.deactivation_requested,
            std::move(stake.validator),
            std::move(stake.admin_authority),
            std::move(stake.withdraw_authority),
            std::move(stake.reward_receiver)};
}

types::TokenBalance convert_token_balance(messages::get_token_account_balance::TokenAccountBalance balance) {
    return {std::move(balance.amount), balance.decimals, std::move(balance.ui_amount_string)};
}

types::TransactionData convert_transaction_data(messages::get_transaction::Transaction transaction) {
    auto signatures = convert_list(std::move(transaction.signatures), [](const std::string& text) {
        return parse_signature(text, messages::INVALID_TRANSACTION_SIGNATURE);
    });
    return {std::move(signatures), convert_transaction_message(std::move(transaction.message)),
            transaction.valid_from};
}

types::TransactionMessage convert_transaction_message(messages::get_transaction::TransactionMessage message) {
    auto account_keys = convert_list(std::move(message.account_keys), [](const std::string& text) {
        return parse_pubkey(text, messages::INVALID_ACCOUNT_KEY);
    });
    const auto& header = message.header;
    return {{header.num_required_signatures, header.num_readonly_signed_accounts,
             header.num_readonly_unsigned_accounts},
            std::move(account_keys),
            convert_list(std::move(message.instructions), convert_instruction)};
}

types::TransactionStatusMetadata convert_transaction_status_metadata(
    messages::get_transaction::TransactionStatusMetadata meta) {
    std::optional<std::vector<types::InnerInstruction>> inner;
    if (meta.inner_instructions) inner = convert_list(std::move(*meta.inner_instructions), convert_inner_instruction);
    return {meta.fee, error_text(meta.err), std::move(meta.log_messages), std::move(inner),
            meta.compute_units_consumed};
}

types::TransactionInfo convert_transaction_info(messages::get_transactions::TransactionInfo info) {
    return {std::move(info.signature), info.slot, info.block_time, error_text(info.err), std::move(info.version)};
}

types::SignatureStatus convert_signature_status(messages::get_signature_statuses::GetIndividualSignatureStatus status,
                                                std::uint64_t context_slot) {
    std::optional<std::string> err;
    if (status.err) err = status.err->to_string();
    return {context_slot, status.executed, std::move(err)};
}

types::TriggeredTransaction convert_triggered_transaction(
    messages::get_triggered_transactions::TriggeredTransaction transaction) {
    return {std::move(transaction.signature), transaction.block_number};
}

std::string transaction_error_text(const nlohmann::ordered_json& err) {
    // Replacing ill-formed UTF-8 instead of throwing: a reply's texts are well-formed already, and the text of an
    // error must not be what fails.
    return err.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

types::EpochInfo convert_epoch_info(messages::get_epoch_info::EpochInfoResponse epoch) {
    return {epoch.epoch,         epoch.slot_index,  epoch.slots_in_epoch,
            epoch.absolute_slot, epoch.block_height, epoch.transaction_count};
}

types::Subscription convert_subscription(shared::Subscription subscription) {
    // Both families list the same kinds in the same order.
    return {static_cast<types::SubscriptionKind>(subscription.kind),
            std::move(subscription.topic),
            convert_list(std::move(subscription.instructions), convert_subscription_instruction),
            std::move(subscription.subscriber),
            std::move(subscription.event_account),
            subscription.timestamp_range};
}

types::RexInfoAndDuties convert_rex_info_and_duties(messages::get_rex_requests::RexInfoAndDuties request) {
    return {std::move(request.creator),
            std::move(request.nonce),
            request.is_active,
            std::move(request.description),
            std::move(request.update_frequency),
            std::move(request.starting_timestamp),
            std::move(request.created_at),
            request.validators_per_duty,
            request.rex_request_delay_ms,
            convert_list(std::move(request.duties), convert_rex_duty)};
}

types::ClusterNodeInfo convert_cluster_node_info(messages::get_cluster_nodes::ClusterNodeInfo node) {
    return {node.stake,
            std::move(node.address),
            std::move(node.hostname),
            std::move(node.authority_pubkey),
            std::move(node.protocol_pubkey),
            std::move(node.network_pubkey),
            node.last_committed_round};
}

types::ValidatorAccountInfo convert_validator_account_info(
    messages::get_validator_accounts::ValidatorAccountInfo validator) {
    return {validator.commission,
            std::move(validator.pubkey),
            std::move(validator.signing_key),
            std::move(validator.withdrawal_key),
            validator.stake,
            std::move(validator.address),
            std::move(validator.subdag_sync_address)};
}

types::ConnectedNode convert_connected_node(messages::get_connected_full_nodes::ConnectedFullNode node) {
    return {std::move(node.first), node.second.value};
}

}  // namespace velmo::rpc
