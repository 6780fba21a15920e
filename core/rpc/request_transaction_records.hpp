/*
 * Plain records that the json layer writes from each static fields() tuple of key and member
 * pointer. Top-level records lead with version for write_record_params, and configuration records
 * hang off an optional or required config member. The unset policy differs from record to record.
 * Records without kUnset send null for every unset optional, while those with kUnset = Omit drop
 * the key, so a parent and its config can follow different policies. Enumerations reach the wire
 * through json_enum_texts. Limits use narrow types, uint16 or uint8, that bound what a caller can
 * express. No record checks its values.
 */
#pragma once
// Request records of the methods for blocks, transactions, signatures, fees and the state of the node and its
// validators, each in the module named after its wire method. Keys in declaration order; see request_params.hpp
// for "version" and unset members.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"

namespace velmo::rpc::messages {

namespace get_blocks {
// endSlot has no Omit policy, so a start of 10 alone is written as
// {"version":0,"startSlot":10,"endSlot":null}.
struct GetBlocksRequest {
    std::uint16_t version = 0;
    std::uint64_t start_slot = 0;
    std::optional<std::uint64_t> end_slot;

    static constexpr std::string_view kName = "GetBlocksRequest";
    static constexpr auto fields() {
        using S = GetBlocksRequest;
        return std::tuple{json::field("version", &S::version), json::field("startSlot", &S::start_slot),
                          json::field("endSlot", &S::end_slot)};
    }
};
}  // namespace get_blocks

namespace get_block {
enum class TransactionDetails : std::uint8_t { Full, Signatures, None };
// The enum-typed parameter only selects this overload; the texts follow enumerator order, so Full,
// Signatures and None are sent as "full", "signatures" and "none".
constexpr std::array<std::string_view, 3> json_enum_texts(TransactionDetails) {
    return {"full", "signatures", "none"};
}

struct GetBlockConfig {
    // Defaults to Full, so a present configuration sends "full" unless told otherwise; to send no
    // configuration, leave config empty.
    TransactionDetails transaction_details = TransactionDetails::Full;

    static constexpr std::string_view kName = "GetBlockConfig";
    static constexpr auto fields() {
        return std::tuple{json::field("transactionDetails", &GetBlockConfig::transaction_details)};
    }
};

struct GetBlockRequest {
    std::uint16_t version = 0;
    std::uint64_t block_height = 0;
    // Written as "config":null when unset, since the request has no Omit policy.
    std::optional<GetBlockConfig> config;

    static constexpr std::string_view kName = "GetBlockRequest";
    static constexpr auto fields() {
        using S = GetBlockRequest;
        // Example: height 5 with a Signatures config gives
        // {"version":0,"blockHeight":5,"config":{"transactionDetails":"signatures"}}.
        return std::tuple{json::field("version", &S::version), json::field("blockHeight", &S::block_height),
                          json::field("config", &S::config)};
    }
};
}  // namespace get_block

namespace get_block_height {
/// The whole params element of "getBlockHeight", despite its name.
struct RequestBlockHeightConfig {
    // Its first member is version, which lets write_record_params accept it as a params record; an
    // unset minContextSlot goes out as null.
    std::uint16_t version = 0;
    std::optional<std::uint64_t> min_context_slot;

    static constexpr std::string_view kName = "RequestBlockHeightConfig";
    static constexpr auto fields() {
        using S = RequestBlockHeightConfig;
        return std::tuple{json::field("version", &S::version), json::field("minContextSlot", &S::min_context_slot)};
    }
};
}  // namespace get_block_height

namespace get_transaction {
// Params take the shape [{"version":0,"signature":S}], with the signature passed as given.
struct GetTransactionRequest {
    std::uint16_t version = 0;
    std::string signature;

    static constexpr std::string_view kName = "GetTransactionRequest";
    static constexpr auto fields() {
        using S = GetTransactionRequest;
        return std::tuple{json::field("version", &S::version), json::field("signature", &S::signature)};
    }
};
}  // namespace get_transaction

namespace get_transactions {
struct GetTransactionsConfig {
    // Sixteen bits, so at most 65535 can be asked for; nothing here checks for 0.
    std::optional<std::uint16_t> limit;
    // Passed as given; the record does not check the text.
    std::optional<std::string> before;
    std::optional<std::string> encoding;
    // An 8-bit value, so it runs from 0 to 255.
    std::optional<std::uint8_t> max_supported_transaction_version;

    static constexpr std::string_view kName = "GetTransactionsConfig";
    // Omit: a configuration holding only encoding "base64" is written as {"encoding":"base64"}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetTransactionsConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("before", &S::before),
                          json::field("encoding", &S::encoding),
                          json::field("maxSupportedTransactionVersion", &S::max_supported_transaction_version)};
    }
};

struct GetTransactionsRequest {
    std::uint16_t version = 0;
    std::optional<GetTransactionsConfig> config;

    static constexpr std::string_view kName = "GetTransactionsRequest";
    // Omit applies at the request level as well, so with config unset the params are
    // [{"version":0}].
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetTransactionsRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};
}  // namespace get_transactions

namespace get_transaction_count {
struct GetTransactionCountRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetTransactionCountRequest";
    // Only version, so the params are always [{"version":0}].
    static constexpr auto fields() { return std::tuple{json::field("version", &GetTransactionCountRequest::version)}; }
};
}  // namespace get_transaction_count

namespace get_signature_statuses {
struct GetSignatureStatusesConfig {
    // A plain bool, so once a configuration is present the key is always written, false by
    // default.
    bool search_transaction_history = false;

    static constexpr std::string_view kName = "GetSignatureStatusesConfig";
    static constexpr auto fields() {
        return std::tuple{
            json::field("searchTransactionHistory", &GetSignatureStatusesConfig::search_transaction_history)};
    }
};

struct GetSignatureStatusesRequest {
    std::uint16_t version = 0;
    std::vector<std::string> signatures;
    std::optional<GetSignatureStatusesConfig> config;

    static constexpr std::string_view kName = "GetSignatureStatusesRequest";
    // Omit drops only the unset config; signatures is always written in the order held, and
    // nothing here refuses an empty list or removes duplicates.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignatureStatusesRequest;
        return std::tuple{json::field("version", &S::version), json::field("signatures", &S::signatures),
                          json::field("config", &S::config)};
    }
};
}  // namespace get_signature_statuses

namespace get_signatures_for_address {
struct GetSignaturesForAddressConfig {
    // Sixteen bits, like the limit in GetTransactionsConfig, capping it at 65535.
    std::optional<std::uint16_t> limit;
    std::optional<std::string> before;
    std::optional<std::string> until;

    static constexpr std::string_view kName = "GetSignaturesForAddressConfig";
    // With Omit, before and until appear only when set: limit 10 alone gives {"limit":10}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignaturesForAddressConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("before", &S::before),
                          json::field("until", &S::until)};
    }
};

struct GetSignaturesForAddressRequest {
    std::uint16_t version = 0;
    std::string address;
    std::optional<GetSignaturesForAddressConfig> config;

    static constexpr std::string_view kName = "GetSignaturesForAddressRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignaturesForAddressRequest;
        // With config unset, address A gives [{"version":0,"address":A}].
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address),
                          json::field("config", &S::config)};
    }
};
}  // namespace get_signatures_for_address

namespace send_transaction {
enum class TransactionEncoding : std::uint8_t { Base64, Base58 };
// The texts follow enumerator order: Base64 as "base64", Base58 as "base58".
constexpr std::array<std::string_view, 2> json_enum_texts(TransactionEncoding) { return {"base64", "base58"}; }

struct SendTransactionConfig {
    // Defaults to Base64, which has to agree with the text placed in
    // SendTransactionRequest::transaction.
    TransactionEncoding encoding = TransactionEncoding::Base64;
    // No Omit policy, so an unset count or slot is written as null.
    std::optional<std::uint64_t> max_retries;
    std::optional<std::uint64_t> min_context_slot;
    bool skip_preflight = false;
    bool wait_for_execution = false;

    static constexpr std::string_view kName = "SendTransactionConfig";
    // A default-built configuration is written as
    // {"encoding":"base64","maxRetries":null,"minContextSlot":null,"skipPreflight":false,"waitForExecution":false}.
    static constexpr auto fields() {
        using S = SendTransactionConfig;
        return std::tuple{json::field("encoding", &S::encoding), json::field("maxRetries", &S::max_retries),
                          json::field("minContextSlot", &S::min_context_slot),
                          json::field("skipPreflight", &S::skip_preflight),
                          json::field("waitForExecution", &S::wait_for_execution)};
    }
};

/// The configuration is required here: it names the encoding of "transaction".
struct SendTransactionRequest {
    std::uint16_t version = 0;
    std::string transaction;
    // Not optional, so the config object is always part of the request, even at its defaults.
    SendTransactionConfig config;

    static constexpr std::string_view kName = "SendTransactionRequest";
    static constexpr auto fields() {
        using S = SendTransactionRequest;
        // Params look like [{"version":0,"transaction":T,"config":{...}}], with the
        // configuration's five keys in the order listed above.
        return std::tuple{json::field("version", &S::version), json::field("transaction", &S::transaction),
                          json::field("config", &S::config)};
    }
};
}  // namespace send_transaction

namespace is_blockhash_valid {
struct IsBlockhashValidRequest {
    std::uint16_t version = 0;
    // Passed as given; nothing here checks its form.
    std::string blockhash;

    static constexpr std::string_view kName = "IsBlockhashValidRequest";
    static constexpr auto fields() {
        using S = IsBlockhashValidRequest;
        return std::tuple{json::field("version", &S::version), json::field("blockhash", &S::blockhash)};
    }
};
}  // namespace is_blockhash_valid

namespace get_fee_for_message {
struct GetFeeForMessageRequest {
    std::uint16_t version = 0;
    std::string message;  // base58 text, passed as the caller gives it

    static constexpr std::string_view kName = "GetFeeForMessageRequest";
    static constexpr auto fields() {
        using S = GetFeeForMessageRequest;
        return std::tuple{json::field("version", &S::version), json::field("message", &S::message)};
    }
};
}  // namespace get_fee_for_message

namespace get_health {
struct GetHealthRequest {
    std::uint16_t version = 0;
    std::optional<bool> detailed;

    static constexpr std::string_view kName = "GetHealthRequest";
    // Omit: an unset detailed leaves just {"version":0}, while detailed false is written.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetHealthRequest;
        return std::tuple{json::field("version", &S::version), json::field("detailed", &S::detailed)};
    }
};
}  // namespace get_health

namespace get_epoch_info {
struct GetEpochInfoConfig {
    // No Omit policy: a present but empty configuration is {"minContextSlot":null}.
    std::optional<std::uint64_t> min_context_slot;

    static constexpr std::string_view kName = "GetEpochInfoConfig";
    static constexpr auto fields() {
        return std::tuple{json::field("minContextSlot", &GetEpochInfoConfig::min_context_slot)};
    }
};

struct GetEpochInfoRequest {
    std::uint16_t version = 0;
    // An unset config is written as "config":null.
    std::optional<GetEpochInfoConfig> config;

    static constexpr std::string_view kName = "GetEpochInfoRequest";
    static constexpr auto fields() {
        using S = GetEpochInfoRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};
}  // namespace get_epoch_info

namespace get_validator_health {
struct GetValidatorHealthRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetValidatorHealthRequest";
    // Version only, so the params are [{"version":0}] every time.
    static constexpr auto fields() { return std::tuple{json::field("version", &GetValidatorHealthRequest::version)}; }
};
}  // namespace get_validator_health

namespace get_validator_accounts {
struct GetValidatorAccountsRequest {
    std::uint16_t version = 0;
    // Always written under the snake-case key "use_frozen", false by default.
    bool use_frozen = false;

    static constexpr std::string_view kName = "GetValidatorAccountsRequest";
    static constexpr auto fields() {
        using S = GetValidatorAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("use_frozen", &S::use_frozen)};
    }
};
}  // namespace get_validator_accounts

namespace get_connected_full_nodes {
struct GetConnectedFullNodesRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetConnectedFullNodesRequest";
    static constexpr auto fields() {
        // Version only: params [{"version":0}].
        return std::tuple{json::field("version", &GetConnectedFullNodesRequest::version)};
    }
};
}  // namespace get_connected_full_nodes

namespace get_connected_validators {
struct GetConnectedValidatorsRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetConnectedValidatorsRequest";
    static constexpr auto fields() {
        // Version only: params [{"version":0}].
        return std::tuple{json::field("version", &GetConnectedValidatorsRequest::version)};
    }
};
}  // namespace get_connected_validators

namespace get_recent_validator_config_hash {
struct ValidatorConfigHashConfig {
    // No Omit policy here, so a configuration without a type is written as {"type":null}.
    std::optional<std::string> type;

    static constexpr std::string_view kName = "ValidatorConfigHashConfig";
    static constexpr auto fields() { return std::tuple{json::field("type", &ValidatorConfigHashConfig::type)}; }
};

struct GetRecentValidatorConfigHashRequest {
    std::uint16_t version = 0;
    std::optional<ValidatorConfigHashConfig> config;

    static constexpr std::string_view kName = "GetRecentValidatorConfigHashRequest";
    // Omit applies to the request, not to its configuration: an unset config is dropped, giving
    // {"version":0}, yet a present one still sends null for an unset type.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetRecentValidatorConfigHashRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};
}  // namespace get_recent_validator_config_hash

}  // namespace velmo::rpc::messages
