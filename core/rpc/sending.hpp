#pragma once
// The methods that send transactions and follow them: "sendTransaction", "requestAirdrop",
// "getSignatureStatuses", "isBlockhashValid" and "getFeeForMessage", and the confirmation loop over
// "getTransaction" (transactions.hpp). types:: holds what the client returns, wire:: what goes to the node and comes
// back, one namespace per method (see accounts.hpp). A signature status's "err" is parsed into the chain's
// TransactionError.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/ledger/transaction_error.hpp"
#include "core/rpc/ledger_error_codecs.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc::types {

/// One element of the get_signature_statuses result.
struct SignatureStatus {
    std::uint64_t slot = 0;
    bool executed = false;
    std::optional<std::string> err;  // the text of the chain's transaction error

    static constexpr std::string_view kName = "SignatureStatus";
    static constexpr auto fields() {
        using S = SignatureStatus;
        return std::tuple{json::field("slot", &S::slot), json::field("executed", &S::executed),
                          json::field("err", &S::err)};
    }
    friend bool operator==(const SignatureStatus&, const SignatureStatus&) = default;
};

/// The result of the confirmation operations.
struct ConfirmedTransaction {
    std::string signature;
    bool executed = false;
    std::optional<std::string> err;  // the error text of the transaction's metadata when it failed

    static constexpr std::string_view kName = "ConfirmedTransaction";
    static constexpr auto fields() {
        using S = ConfirmedTransaction;
        return std::tuple{json::field("signature", &S::signature), json::field("executed", &S::executed),
                          json::field("err", &S::err)};
    }
    friend bool operator==(const ConfirmedTransaction&, const ConfirmedTransaction&) = default;
};

/// The result of is_blockhash_valid: the slot of the reply's context and whether the node still accepts the
/// blockhash. No JSON form: the Python class hands back the flag alone.
struct IsBlockhashValidResponse {
    std::uint64_t slot = 0;
    bool value = false;

    friend bool operator==(const IsBlockhashValidResponse&, const IsBlockhashValidResponse&) = default;
};

/// The result of get_fee_for_message, written as {"value": fee or null}.
struct FeeResponse {
    std::optional<std::uint64_t> value;

    static constexpr std::string_view kName = "FeeResponse";
    static constexpr auto fields() { return std::tuple{json::field("value", &FeeResponse::value)}; }
    friend bool operator==(const FeeResponse&, const FeeResponse&) = default;
};

/// One entry per status the node returned, every one present (a null in the node's list fails the reading).
using SignatureStatuses = std::vector<std::optional<SignatureStatus>>;

}  // namespace velmo::rpc::types

namespace velmo::rpc::wire {

namespace send_transaction {

enum class TransactionEncoding : std::uint8_t { Base64, Base58 };
constexpr std::array<std::string_view, 2> json_enum_texts(TransactionEncoding) { return {"base64", "base58"}; }

struct SendTransactionConfig {
    TransactionEncoding encoding = TransactionEncoding::Base64;
    std::optional<std::uint64_t> max_retries;
    std::optional<std::uint64_t> min_context_slot;
    bool skip_preflight = false;
    bool wait_for_execution = false;

    static constexpr std::string_view kName = "SendTransactionConfig";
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
    SendTransactionConfig config;

    static constexpr std::string_view kName = "SendTransactionRequest";
    static constexpr auto fields() {
        using S = SendTransactionRequest;
        return std::tuple{json::field("version", &S::version), json::field("transaction", &S::transaction),
                          json::field("config", &S::config)};
    }
};

}  // namespace send_transaction

namespace request_airdrop {

struct RequestAirdropRequest {
    std::uint16_t version = 0;
    std::string pubkey;
    std::uint64_t kelvins = 0;

    static constexpr std::string_view kName = "RequestAirdropRequest";
    static constexpr auto fields() {
        using S = RequestAirdropRequest;
        return std::tuple{json::field("version", &S::version), json::field("pubkey", &S::pubkey),
                          json::field("kelvins", &S::kelvins)};
    }
};

}  // namespace request_airdrop

namespace get_signature_statuses {

struct GetSignatureStatusesConfig {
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
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignatureStatusesRequest;
        return std::tuple{json::field("version", &S::version), json::field("signatures", &S::signatures),
                          json::field("config", &S::config)};
    }
};

struct GetIndividualSignatureStatus {
    std::uint64_t slot = 0;
    std::optional<ledger::TransactionError> err;
    bool executed = false;

    static constexpr std::string_view kName = "GetIndividualSignatureStatus";
    static constexpr auto fields() {
        using S = GetIndividualSignatureStatus;
        return std::tuple{json::field("slot", &S::slot), json::field("err", &S::err),
                          json::field("executed", &S::executed)};
    }
    friend bool operator==(const GetIndividualSignatureStatus&, const GetIndividualSignatureStatus&) = default;
};

/// One status per signature asked about; a null element is refused, not read as an unknown signature.
struct GetSignatureStatusesResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::vector<GetIndividualSignatureStatus> value;

    static constexpr std::string_view kName = "GetSignatureStatusesResponse";
    static constexpr auto fields() {
        using S = GetSignatureStatusesResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetSignatureStatusesResponse&, const GetSignatureStatusesResponse&) = default;
};

}  // namespace get_signature_statuses

namespace is_blockhash_valid {

struct IsBlockhashValidRequest {
    std::uint16_t version = 0;
    std::string blockhash;

    static constexpr std::string_view kName = "IsBlockhashValidRequest";
    static constexpr auto fields() {
        using S = IsBlockhashValidRequest;
        return std::tuple{json::field("version", &S::version), json::field("blockhash", &S::blockhash)};
    }
};

/// No "version": such a key is skipped like any undeclared one.
struct IsBlockhashValidResponse {
    RpcResponseContext context;
    bool value = false;

    static constexpr std::string_view kName = "IsBlockhashValidResponse";
    static constexpr auto fields() {
        using S = IsBlockhashValidResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const IsBlockhashValidResponse&, const IsBlockhashValidResponse&) = default;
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

struct GetFeeForMessageResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::optional<std::uint64_t> value;

    static constexpr std::string_view kName = "GetFeeForMessageResponse";
    static constexpr auto fields() {
        using S = GetFeeForMessageResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetFeeForMessageResponse&, const GetFeeForMessageResponse&) = default;
};

}  // namespace get_fee_for_message

}  // namespace velmo::rpc::wire

namespace velmo::rpc {

/// The status of one signature, at `context_slot` (the reply's, not the entry's own slot); `err` is the
/// TransactionError's display text.
types::SignatureStatus convert_signature_status(wire::get_signature_statuses::GetIndividualSignatureStatus status,
                                                std::uint64_t context_slot);

}  // namespace velmo::rpc
