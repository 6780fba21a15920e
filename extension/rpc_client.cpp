// Python:
//     class PyHttpRpcClient:                                 # PyHttpRpcClient(url)
//         get_blocks(start_height, end_height) -> list[int]
//         get_health() -> str                                # the node's text in its quoted form: '"ok"'
//         get_balance(pubkey) -> int
//         get_epoch_info() -> dict
//         get_transaction(signature) -> dict
//         request_airdrop(pubkey, amount) -> PySignature
//         get_account_info(pubkey) -> dict                   # kelvin, owner (base58), executable, rent_epoch,
//                                                            # data, space
//         get_all_accounts() -> list[dict]
//         get_block_height() -> int
//         get_rex_requests(creator, nonce) -> list[dict]
//         get_subscription(subscriber, nonce) -> dict
//         get_transactions() -> list[dict]
//         send_transaction(transaction) -> PySignature
//         get_cluster_nodes() -> list[dict]
//         get_stake_account(pubkey) -> dict
//         is_blockhash_valid(blockhash) -> bool
//         confirm_transaction(signature) -> dict
//         get_fee_for_message(message) -> dict
//         get_validator_health() -> dict
//         get_workflow_lineage(request) -> dict              # request: any object with the attributes signature,
//                                                            # max_depth and include_events
//         get_accounts_by_owner(owner) -> [list[dict], dict | None]
//         get_multiple_accounts(pubkeys) -> list[dict | None]
//         get_rex_missed_duties(creator, nonce) -> list[int]
//         get_transaction_count() -> int
//         get_config_hash_prefix() -> int
//         get_signature_statuses(signatures) -> list[dict]   # signatures: base58 texts
//         get_validator_accounts() -> list[dict]
//         send_admin_transaction(request_json) -> dict       # {"success": bool}
//         get_connected_full_nodes() -> list[dict]
//         get_connected_validators() -> list[int]
//         get_secret_sharing_pubkey() -> SecretSharingPubkey
//         get_token_account_balance(pubkey) -> dict
//         get_signatures_for_address(address) -> list[dict]
//         get_triggered_transactions(subscription_account, limit) -> list[dict]
//         request_airdrop_and_confirm(pubkey, amount) -> dict
//         get_block_height_with_config(min_context_slot) -> int
//         send_and_confirm_transaction(transaction) -> dict
//         get_minimum_balance_for_rent_exemption(size) -> int
//         get_block(block_height) -> dict
//     airdrop_vmo(client, pubkey, vmo_amount) -> PySignature
//
// Every method is a blocking call, one row naming the client's operation (pyapi::service_method): the arguments
// are copied out of Python, the call keeps its own reference to the kit client, and the one request (or the
// confirmation loop) runs to completion with the interpreter lock held. Records come back as dicts and lists
// with the keys of their JSON form. Kit failures are raised as "[{category}:{code}] {message}", except where a
// row names the error's own text (get_health, request_airdrop, is_blockhash_valid, get_config_hash_prefix,
// airdrop_vmo) or get_secret_sharing_pubkey's "VelmoException: [...]". The three methods that check their
// argument's content (get_workflow_lineage, get_signature_statuses, send_admin_transaction) do so before the
// shared pool is made or anything is sent.
#include "extension/rpc_client.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/reader.hpp"
#include "core/ledger/kelvin.hpp"
#include "core/ledger/parse_error.hpp"
#include "core/ledger/saturating.hpp"
#include "core/text/debug_quoted.hpp"
#include "core/text/fill.hpp"
#include "extension/json_to_py.hpp"
#include "extension/ledger_values.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/secret_arguments.hpp"
#include "extension/secret_sharing.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

using Client = rpc::HttpRpcClient;
namespace types = rpc::types;

// The Python forms that differ from the record's own JSON form.

/// The node's health text in its quoted (debug) form.
struct QuotedText {
    std::string text;
};

/// get_account_info's own dict: the owner as base58 text, "rent_epoch" with an underscore, the data after the
/// flag.
struct AccountInfoDict {
    std::uint64_t kelvin = 0;
    std::string owner;
    bool executable = false;
    std::uint64_t rent_epoch = 0;
    std::vector<std::string> data;
    std::uint64_t space = 0;

    explicit AccountInfoDict(types::AccountInfo account)
        : kelvin(account.kelvin), owner(account.owner.to_string()), executable(account.executable),
          rent_epoch(account.rent_epoch), data(std::move(account.data)), space(account.space) {}

    static constexpr std::string_view kName = "AccountInfoDict";
    static constexpr auto fields() {
        using S = AccountInfoDict;
        return std::tuple{json::field("kelvin", &S::kelvin),         json::field("owner", &S::owner),
                          json::field("executable", &S::executable), json::field("rent_epoch", &S::rent_epoch),
                          json::field("data", &S::data),             json::field("space", &S::space)};
    }
};

/// get_block's result (block_to_py).
struct BlockDict {
    types::BlockInfo block;
};

/// A record that must come back as a dict: no record fails the dict check, as its JSON null would.
struct RequiredStakeAccount {
    types::StakeAccount account;
};

/// The accounts of an owner as a list of two: the accounts, then the pagination or None.
struct OwnerAccountsList {
    types::AccountsByOwnerPage page;
};

/// The node's answer to is_blockhash_valid as its validity flag alone.
struct BlockhashValidity {
    types::IsBlockhashValidResponse reply;
};

}  // namespace

}  // namespace velmo::extension

namespace velmo::pyapi {

template <>
struct ToPython<extension::QuotedText> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const extension::QuotedText& quoted) { return to_python(text::debug_quoted(quoted.text)); }
};

template <>
struct ToPython<extension::RequiredStakeAccount> {
    static Ref convert(const extension::RequiredStakeAccount& result) {
        if (result.account) return to_python(*result.account);
        // The written form of no record is null, which is no dict.
        throw extension::plain_error(extension::messages::EXPECTED_DICT_FROM_RECORD);
    }
};

/// The pair's written form is the list of two.
template <>
struct ToPython<extension::OwnerAccountsList> {
    static Ref convert(const extension::OwnerAccountsList& result) {
        return extension::written_form_to_py(result.page);
    }
};

template <>
struct ToPython<extension::BlockDict> {
    static Ref convert(extension::BlockDict&& result) { return extension::block_to_py(std::move(result.block)); }
};

template <>
struct ToPython<extension::BlockhashValidity> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const extension::BlockhashValidity& result) { return to_python(result.reply.value); }
};

}  // namespace velmo::pyapi

namespace velmo::extension {

namespace {

constexpr const char* CLASS_DOC = "Python-compatible wrapper for HttpRpcClient";
constexpr const char* GET_BLOCK_HEIGHT_DOC =
    "Get current block height from the blockchain.\n"
    "\n"
    "The block height is a measure of blockchain progress, representing the number\n"
    "of blocks that have been produced since genesis.\n"
    "\n"
    "# Returns\n"
    "\n"
    "The current finalized block height as a u64.";
constexpr const char* GET_SECRET_SHARING_PUBKEY_DOC =
    "Get the active threshold public key used for secret sharing.\n"
    "\n"
    "Returns a `SecretSharingPubkey` carrying both the compressed Ristretto\n"
    "key and its epoch. Pass the result directly to `encrypt_secret()`.";

// Any text is taken: one that is no usable URL fails at the first request, with the transport's refusal.
RpcClientObject make_client(std::string url) { return {std::make_shared<Client>(std::move(url))}; }

// The operations whose other arguments the methods fix: no send options, confirmation settings, list
// configuration, account filter or pagination, and the full transaction detail of a block.

ledger::Signature send_transaction(Client& client, crypto::ByteView transaction) {
    return client.send_transaction(transaction);
}
types::ConfirmedTransaction confirm_transaction(Client& client, std::string_view signature) {
    return client.confirm_transaction(signature);
}
types::ConfirmedTransaction send_and_confirm_transaction(Client& client, crypto::ByteView transaction) {
    return client.send_and_confirm_transaction(transaction);
}
std::vector<types::AllAccountsEntry> get_all_accounts(Client& client) { return client.get_all_accounts(); }
std::vector<types::TransactionInfo> get_transactions(Client& client) { return client.get_transactions(); }
types::AccountsByOwnerPage get_accounts_by_owner(Client& client, const ledger::Pubkey& owner) {
    return client.get_accounts_by_owner(owner);
}
std::vector<types::ValidatorAccountInfo> get_validator_accounts(Client& client) {
    return client.get_validator_accounts(false);
}
std::vector<types::SignatureInfo> get_signatures_for_address(Client& client, const ledger::Pubkey& address) {
    return client.get_signatures_for_address(address);
}
types::BlockInfo get_block(Client& client, std::uint64_t block_height) {
    return client.get_block(block_height, std::nullopt);
}

// The methods that read their argument's content themselves, before the shared pool is made or anything is
// sent: their refusals are no conversion errors, so they carry no note naming the parameter.

/// The attributes of any object: "signature" must exist and be a str (its lookup or type error is raised as
/// it is); "max_depth" and "include_events" are left unset when missing or not a u32, or not a bool.
types::GetWorkflowLineageRequest lineage_request_from_attributes(PyObject* request) {
    types::GetWorkflowLineageRequest query;
    pyapi::Ref signature = pyapi::check(PyObject_GetAttr(request, pyapi::interned<"signature">()));
    query.signature = pyapi::FromPython<std::string>::convert(signature.get());
    const auto optional_attribute = [request]<class T>(PyObject* name, std::optional<T>& out) {
        try {
            pyapi::Ref value = pyapi::check(PyObject_GetAttr(request, name));
            out = pyapi::FromPython<T>::convert(value.get());
        } catch (const pyapi::PythonError&) {
            PyErr_Clear();
        }
    };
    optional_attribute(pyapi::interned<"max_depth">(), query.max_depth);
    optional_attribute(pyapi::interned<"include_events">(), query.include_events);
    return query;
}

types::GetWorkflowLineageResponse get_workflow_lineage(const RpcClientObject& self, PyObject* request) {
    const types::GetWorkflowLineageRequest query = lineage_request_from_attributes(request);
    return pyapi::call_service(self, [&](Client& client) { return client.get_workflow_lineage(query); });
}

types::SignatureStatuses get_signature_statuses(const RpcClientObject& self,
                                                const std::vector<std::string>& signatures) {
    std::vector<ledger::Signature> parsed;
    parsed.reserve(signatures.size());
    for (const std::string& text : signatures) {
        try {
            parsed.push_back(ledger::Signature::from_str(text));
        } catch (const ledger::ParseSignatureError& error) {
            throw plain_error(text::fill(messages::INVALID_SIGNATURE_FORMAT, {error.what()}));
        }
    }
    return pyapi::call_service(self, [&](Client& client) { return client.get_signature_statuses(parsed); });
}

types::SubmitEpochChangeResponse send_admin_transaction(const RpcClientObject& self, std::string_view request_json) {
    types::SubmitEpochChangeRequest request;
    try {
        request = json::from_json_text<types::SubmitEpochChangeRequest>(request_json);
    } catch (const json::ReadError& error) {
        throw plain_error(text::fill(messages::INVALID_JSON, {error.text()}));
    }
    return pyapi::call_service(self, [&](Client& client) { return client.send_admin_transaction(request); });
}

/// VMO to kelvin in double precision, rounded to the nearest kelvin and saturated, so no amount is an error. The
/// product of a decimal amount often lies just below its whole kelvin (1.001 VMO gives 1000999999.9999999), which
/// truncating would make one kelvin short.
ledger::Signature airdrop_vmo(const RpcClientObject& client, const ledger::Pubkey& pubkey, double vmo_amount) {
    const std::uint64_t kelvin =
        ledger::saturating_u64(vmo_amount * ledger::KELVIN_PER_VMO_FLOAT, ledger::Rounding::Nearest);
    return pyapi::call_service(client, [&](Client& service) { return service.request_airdrop(pubkey, kelvin); });
}

PyMethodDef* client_methods() {
    using O = RpcClientObject;
    constexpr auto own_text = pyapi::error_path<&raise_display_text>;
    // The methods in the class's own order (tests/python/test_rpc_client.py pins it); a new one goes at the end.
    static PyMethodDef methods[] = {
        pyapi::service_method<O, "get_blocks", &Client::get_blocks, "start_height", "end_height">(
            "Get block heights in a range."),
        pyapi::service_method<O, "get_health", &Client::get_health>("Get health status",
                                                                     pyapi::result_as<QuotedText>, own_text),
        pyapi::service_method<O, "get_balance", &Client::get_balance, "pubkey">("Get account balance"),
        pyapi::service_method<O, "get_epoch_info", &Client::get_epoch_info>("Get epoch information"),
        pyapi::service_method<O, "get_transaction", &Client::get_transaction, "signature">(
            "Get transaction information"),
        pyapi::service_method<O, "request_airdrop", &Client::request_airdrop, "pubkey", "amount">(
            "Request airdrop (testnet/devnet only)", own_text),
        pyapi::service_method<O, "get_account_info", &Client::get_account_info, "pubkey">(
            "Get account info", pyapi::result_as<AccountInfoDict>),
        pyapi::service_method<O, "get_all_accounts", &get_all_accounts>(
            "Get all accounts on chain with optional config."),
        pyapi::service_method<O, "get_block_height", &Client::get_block_height>(GET_BLOCK_HEIGHT_DOC),
        pyapi::service_method<O, "get_rex_requests", &Client::get_rex_requests, "creator", "nonce">(
            "Get REX requests for a creator."),
        pyapi::service_method<O, "get_subscription", &Client::get_subscription, "subscriber", "nonce">(
            "Get subscription for a subscriber and nonce"),
        pyapi::service_method<O, "get_transactions", &get_transactions>("Get recent transactions."),
        pyapi::service_method<O, "send_transaction", &send_transaction, "transaction">("Send a transaction"),
        pyapi::service_method<O, "get_cluster_nodes", &Client::get_cluster_nodes>("Get cluster node information."),
        pyapi::service_method<O, "get_stake_account", &Client::get_stake_account, "pubkey">(
            "Get stake account info.", pyapi::result_as<RequiredStakeAccount>),
        pyapi::service_method<O, "is_blockhash_valid", &Client::is_blockhash_valid, "blockhash">(
            "Check if blockhash is valid", pyapi::result_as<BlockhashValidity>, own_text),
        pyapi::service_method<O, "confirm_transaction", &confirm_transaction, "signature">(
            "Confirm a transaction by signature string."),
        pyapi::service_method<O, "get_fee_for_message", &Client::get_fee_for_message, "message">(
            "Get the fee for a given message (base58-encoded)."),
        pyapi::service_method<O, "get_validator_health", &Client::get_validator_health>("Get validator health info."),
        pyapi::method<"get_workflow_lineage", &get_workflow_lineage, "request">(
            "Get workflow lineage \u2014 accepts a GetWorkflowLineageRequest Python object."),
        pyapi::service_method<O, "get_accounts_by_owner", &get_accounts_by_owner, "owner">(
            "Get all accounts owned by a program.", pyapi::result_as<OwnerAccountsList>),
        pyapi::service_method<O, "get_multiple_accounts", &Client::get_multiple_accounts, "pubkeys">(
            "Get info for multiple accounts in a single call."),
        pyapi::service_method<O, "get_rex_missed_duties", &Client::get_rex_missed_duties, "creator", "nonce">(
            "Get REX missed duties."),
        pyapi::service_method<O, "get_transaction_count", &Client::get_transaction_count>("Get transaction count"),
        pyapi::service_method<O, "get_config_hash_prefix", &Client::get_config_hash_prefix>(
            "Get the config hash prefix.", own_text),
        pyapi::method<"get_signature_statuses", &get_signature_statuses, "signatures">(
            "Get signature statuses (takes a list of signature strings)"),
        pyapi::service_method<O, "get_validator_accounts", &get_validator_accounts>("Get validator accounts."),
        pyapi::method<"send_admin_transaction", &send_admin_transaction, "request_json">(
            "Send an admin/epoch-change transaction."),
        pyapi::service_method<O, "get_connected_full_nodes", &Client::get_connected_full_nodes>(
            "Get connected full nodes."),
        pyapi::service_method<O, "get_connected_validators", &Client::get_connected_validators>(
            "Get connected validators (returns list of validator IDs)."),
        pyapi::service_method<O, "get_secret_sharing_pubkey", &Client::get_secret_sharing_pubkey>(
            GET_SECRET_SHARING_PUBKEY_DOC, pyapi::error_path<&raise_named_bracketed_text>),
        pyapi::service_method<O, "get_token_account_balance", &Client::get_token_account_balance, "pubkey">(
            "Get token account balance."),
        pyapi::service_method<O, "get_signatures_for_address", &get_signatures_for_address, "address">(
            "Get signatures for an address."),
        pyapi::service_method<O, "get_triggered_transactions", &Client::get_triggered_transactions,
                              "subscription_account", "limit">("Get triggered transactions"),
        pyapi::service_method<O, "request_airdrop_and_confirm", &Client::request_airdrop_and_confirm, "pubkey",
                              "amount">("Request airdrop and wait for confirmation."),
        pyapi::service_method<O, "get_block_height_with_config", &Client::get_block_height_with_config,
                              "min_context_slot">("Get block height with optional min context slot configuration."),
        pyapi::service_method<O, "send_and_confirm_transaction", &send_and_confirm_transaction, "transaction">(
            "Send a transaction and wait for confirmation."),
        pyapi::service_method<O, "get_minimum_balance_for_rent_exemption",
                              &Client::get_minimum_balance_for_rent_exemption, "size">(
            "Get minimum balance for rent exemption"),
        pyapi::service_method<O, "get_block", &get_block, "block_height">("Get a block by height.",
                                                                          pyapi::result_as<BlockDict>),
        pyapi::END_OF_METHODS,
    };
    return methods;
}

PyMethodDef FUNCTIONS[] = {
    pyapi::function<"airdrop_vmo", &airdrop_vmo, "client", "pubkey", "vmo_amount">(
        "Request airdrop with amount in VMO", pyapi::error_path<&raise_display_text>),
};

}  // namespace

PyTypeObject* RpcClientObject::python_type() {
    static PyTypeObject* const type = pyapi::create_type<RpcClientObject>({
        .doc = CLASS_DOC,
        .constructor = pyapi::constructor<&make_client, "url">(),
        .methods = client_methods(),
    });
    return type;
}

pyapi::Ref block_to_py(types::BlockInfo block) {
    static_assert(json::field_from_key<types::BlockInfo>("transactions"), "the key that the list replaces");
    if (!block.transactions) return written_form_to_py(block);
    std::vector<types::TransactionWithMeta> transactions = std::move(*block.transactions);
    block.transactions.emplace();  // the key takes its place in the dict; the list replaces its value there
    pyapi::Ref dict = written_form_to_py(block);
    pyapi::Ref list = pyapi::to_python(std::move(transactions));
    pyapi::check(PyDict_SetItem(dict.get(), pyapi::interned<"transactions">(), list.get()));
    return dict;
}

void register_airdrop_function(PyObject* module) {
    for (PyMethodDef& row : FUNCTIONS) pyapi::add_function(module, row);
}

}  // namespace velmo::extension
