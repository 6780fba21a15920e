// Node replies: the input is the body of one reply, which a transport hands to the client for every request.
// The reply stage (status, body, "error", "result") is the same for every operation, so one raw call stands for
// all of them; a body with a result to decode goes to every operation of the client, each of which reads it with
// its own result decoder, conversion and checks (the block reader at all three detail levels, the threshold key's
// members, the confirmation loops). Invariants:
// - with a success status, the call fails with VelmoError `Network` exactly when the body is no JSON text (the
//   transport never fails), and with `Rpc` for any JSON body without a result to decode;
// - the raw "result" the client passes on is the body's own "result" member;
// - an operation over a result ends in its value or in `Rpc`, never in anything else;
// - the same body with a failure status ends in `Rpc` carrying that status;
// - every result type decodes from the reply's text exactly as from its value tree: the same value, or the same
//   error text;
// - every record a result decodes into writes out (its canonical form) to a value that decodes and writes out
//   the same again.
// Once the replay has run every input, the corpus itself is checked (velmo_fuzz_corpus_is_complete): a seed named
// after each operation that gives it its value, and every key and enumeration text of the results in
// node_replies.dict.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "core/ledger/hash.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/result_types.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/json_rpc.hpp"
#include "core/runtime/clock.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
using Json = nlohmann::ordered_json;

constexpr std::uint16_t SUCCESS_STATUS = 200;
constexpr std::uint16_t FAILURE_STATUS = 500;
// Few lookups per confirmation: each one reads the same body again, and its outcome cannot change.
constexpr std::uint32_t CONFIRMATION_ATTEMPTS = 2;

/// A node that answers every request with the same reply, and keeps the wire method of each request in `sent`
/// when given.
class ReplayingTransport final : public rpc::Transport {
public:
    explicit ReplayingTransport(rpc::HttpReply reply, std::set<std::string>* sent = nullptr)
        : m_reply(std::move(reply)), m_sent(sent) {}
    rpc::HttpReply post_json(const std::string& body, rpc::Resend) override {
        if (m_sent != nullptr) m_sent->insert(method_of(body));
        return m_reply;
    }

private:
    /// The method of a body that the client wrote: {"jsonrpc":"2.0","id":…,"method":"…","params":…}.
    static std::string method_of(const std::string& body) {
        constexpr std::string_view METHOD_KEY = R"("method":")";
        const std::size_t start = body.find(METHOD_KEY) + METHOD_KEY.size();
        return body.substr(start, body.find('"', start) - start);
    }

    rpc::HttpReply m_reply;
    std::set<std::string>* m_sent;
};

/// One operation of the client, named by the client's function (and the detail level where a row stands for
/// one of several), and so are its seeds.
struct Operation {
    std::string_view name;
    std::function<void(rpc::HttpRpcClient&)> run;
};

const ledger::Pubkey KEY = ledger::Pubkey::from_str("4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi");
const ledger::Signature SIGNATURE = ledger::Signature::from_str(
    "5Av9eyU2jsLRH5Au3mF8bPnPXdaFRtcaR98zUJG5y3nU11Z1CTQ9B6tUrgKEBkjSKt5p5J5fXxcuBbAX2Xvf5YM3");

rpc::types::SubmitEpochChangeRequest epoch_change() {
    rpc::types::SubmitEpochChangeRequest request;
    request.new_epoch = 1;
    request.validators.push_back({1, "/ip4/192.0.2.1/udp/9000", "", "/ip4/192.0.2.1/tcp/8000/http", "host", "a",
                                  "p", "n", "s"});
    return request;
}

/// Every operation of the client, each with arguments that send a request (none fails before sending).
const std::vector<Operation>& operations() {
    using rpc::HttpRpcClient;
    static const std::vector<Operation> all = {
        {"get_balance", [](HttpRpcClient& c) { (void)c.get_balance(KEY); }},
        {"send_transaction", [](HttpRpcClient& c) { (void)c.send_transaction(crypto::Bytes{1, 2, 3}); }},
        {"get_account_info", [](HttpRpcClient& c) { (void)c.get_account_info(KEY); }},
        {"get_block_height", [](HttpRpcClient& c) { (void)c.get_block_height(); }},
        {"get_block_height_with_config", [](HttpRpcClient& c) { (void)c.get_block_height_with_config(7); }},
        {"get_transaction", [](HttpRpcClient& c) { (void)c.get_transaction(SIGNATURE); }},
        {"get_transaction_count", [](HttpRpcClient& c) { (void)c.get_transaction_count(); }},
        {"get_minimum_balance_for_rent_exemption",
         [](HttpRpcClient& c) { (void)c.get_minimum_balance_for_rent_exemption(100); }},
        {"get_signature_statuses", [](HttpRpcClient& c) { (void)c.get_signature_statuses({SIGNATURE}); }},
        {"get_subscription", [](HttpRpcClient& c) { (void)c.get_subscription(KEY, "nonce"); }},
        {"get_triggered_transactions", [](HttpRpcClient& c) { (void)c.get_triggered_transactions(KEY, 5); }},
        {"request_airdrop", [](HttpRpcClient& c) { (void)c.request_airdrop(KEY, 5); }},
        {"get_signatures_for_address", [](HttpRpcClient& c) { (void)c.get_signatures_for_address(KEY); }},
        {"get_epoch_info", [](HttpRpcClient& c) { (void)c.get_epoch_info(); }},
        {"get_fee_for_message", [](HttpRpcClient& c) { (void)c.get_fee_for_message("3Bxs4h24hBtQy9rw"); }},
        {"get_multiple_accounts", [](HttpRpcClient& c) { (void)c.get_multiple_accounts({KEY, KEY}); }},
        {"get_workflow_lineage",
         [](HttpRpcClient& c) { (void)c.get_workflow_lineage({SIGNATURE.to_string(), 3, true}); }},
        {"get_transactions", [](HttpRpcClient& c) { (void)c.get_transactions(); }},
        {"is_blockhash_valid", [](HttpRpcClient& c) { (void)c.is_blockhash_valid(ledger::Hash()); }},
        {"get_health", [](HttpRpcClient& c) { (void)c.get_health(); }},
        {"get_validator_health", [](HttpRpcClient& c) { (void)c.get_validator_health(); }},
        {"get_connected_full_nodes", [](HttpRpcClient& c) { (void)c.get_connected_full_nodes(); }},
        {"get_secret_sharing_pubkey", [](HttpRpcClient& c) { (void)c.get_secret_sharing_pubkey(); }},
        {"send_admin_transaction", [](HttpRpcClient& c) { (void)c.send_admin_transaction(epoch_change()); }},
        {"get_accounts_by_owner", [](HttpRpcClient& c) { (void)c.get_accounts_by_owner(KEY); }},
        {"get_config_hash_prefix", [](HttpRpcClient& c) { (void)c.get_config_hash_prefix(); }},
        {"confirm_transaction",
         [](HttpRpcClient& c) {
             (void)c.confirm_transaction(SIGNATURE.to_string(),
                                         rpc::ConfirmationSettings{CONFIRMATION_ATTEMPTS, 1});
         }},
        {"send_and_confirm_transaction",
         [](HttpRpcClient& c) {
             rpc::SendAndConfirmSettings settings;
             settings.max_attempts = CONFIRMATION_ATTEMPTS;
             (void)c.send_and_confirm_transaction(crypto::Bytes{1, 2, 3}, settings);
         }},
        {"request_airdrop_and_confirm", [](HttpRpcClient& c) { (void)c.request_airdrop_and_confirm(KEY, 5); }},
        {"get_all_accounts", [](HttpRpcClient& c) { (void)c.get_all_accounts(); }},
        {"get_block", [](HttpRpcClient& c) { (void)c.get_block(1, std::nullopt); }},
        {"get_block_signatures", [](HttpRpcClient& c) { (void)c.get_block(1, "signatures"); }},
        {"get_block_none", [](HttpRpcClient& c) { (void)c.get_block(1, "none"); }},
        {"get_blocks", [](HttpRpcClient& c) { (void)c.get_blocks(0, std::nullopt); }},
        {"get_stake_account", [](HttpRpcClient& c) { (void)c.get_stake_account(KEY); }},
        {"get_validator_accounts", [](HttpRpcClient& c) { (void)c.get_validator_accounts(false); }},
        {"get_token_account_balance", [](HttpRpcClient& c) { (void)c.get_token_account_balance(KEY); }},
        {"get_rex_requests", [](HttpRpcClient& c) { (void)c.get_rex_requests(KEY, std::nullopt); }},
        {"get_rex_missed_duties", [](HttpRpcClient& c) { (void)c.get_rex_missed_duties(KEY, "nonce"); }},
        {"get_cluster_nodes", [](HttpRpcClient& c) { (void)c.get_cluster_nodes(); }},
        {"get_connected_validators", [](HttpRpcClient& c) { (void)c.get_connected_validators(); }},
    };
    return all;
}

/// The kind of VelmoError an operation ended in, or nothing when it returned its value.
std::optional<error::ErrorKind> outcome_of(const Operation& operation, rpc::HttpRpcClient& client) {
    try {
        operation.run(client);
        return std::nullopt;
    } catch (const error::VelmoError& error) {
        return error.kind();
    }
}

/// The wire methods that each operation has sent over the inputs so far, in the order of operations().
std::vector<std::set<std::string>>& methods_sent() {
    static std::vector<std::set<std::string>> all(operations().size());
    return all;
}

/// Every operation over a body whose result they decode: each ends in its value or in `Rpc`.
void check_operations(const std::string& body) {
    runtime::VirtualClock clock;
    std::set<std::string> sent;
    rpc::HttpRpcClient client(
        "http://fuzz.invalid",
        std::make_unique<ReplayingTransport>(rpc::HttpReply{SUCCESS_STATUS, body, {}}, &sent), clock);
    for (std::size_t i = 0; i < operations().size(); ++i) {
        sent.clear();
        const std::optional<error::ErrorKind> kind = outcome_of(operations()[i], client);
        require(!kind || *kind == error::ErrorKind::Rpc, "an operation failed otherwise than with Rpc");
        methods_sent()[i].insert(sent.begin(), sent.end());
    }
}

void check_failure_status(const std::string& body) {
    try {
        (void)rpc::read_reply_result({FAILURE_STATUS, body, {}});
    } catch (const error::VelmoError& error) {
        require(error.kind() == error::ErrorKind::Rpc && error.rpc_details() &&
                    error.rpc_details()->status == FAILURE_STATUS,
                "a failure status ended otherwise than in Rpc with that status");
        return;
    }
    require(false, "a failure status gave a result");
}

/// Decodes R from the result's located text and from its value tree, which must agree; when it decodes, its
/// written form must decode and write out unchanged.
template <class R>
void check_result_type(json::LocatedValue& located, std::size_t result_node, const Json& result) {
    std::optional<R> from_text;
    std::string text_error;
    try {
        from_text = json::from_located_value<R>(located, result_node);
    } catch (const json::ReadError& error) {
        text_error = error.text();
    }
    Json written;
    try {
        const R from_tree = json::from_json_value<R>(result);
        require(from_text && *from_text == from_tree, "the located text reads another value than the tree");
        written = json::to_json_value(from_tree);
    } catch (const json::ReadError& error) {
        require(!from_text && text_error == error.text(), "the located text fails otherwise than the tree");
        return;
    }
    const Json again = json::to_json_value(json::from_json_value<R>(written));
    require(again == written, "a decoded record writes out to a form that does not read back to itself");
}

template <class... R>
void check_result_types(json::LocatedValue& located, std::size_t result_node, const Json& result,
                        std::tuple<R...>*) {
    (check_result_type<R>(located, result_node, result), ...);
}

/// The raw call of one operation, which stands for all of them up to the result: they share the reply stage.
void check_reply_stage(const std::string& body, const std::optional<Json>& tree, const Json* result) {
    rpc::HttpRpcClient client(
        "http://fuzz.invalid", std::make_unique<ReplayingTransport>(rpc::HttpReply{SUCCESS_STATUS, body, {}}));
    try {
        const Json passed = client.call("getBlock", Json::array({nullptr}));
        require(result != nullptr && passed == *result, "the raw result is not the body's own result member");
    } catch (const error::VelmoError& error) {
        require(result == nullptr, "a reply with a result and no error failed the raw call");
        const auto expected = tree ? error::ErrorKind::Rpc : error::ErrorKind::Network;
        require(error.kind() == expected, "a reply failed otherwise than with Rpc (JSON) or Network (no JSON)");
    }
}

/// Every result type of the client's operations, read from the body's own "result" member.
void check_result_types(const std::string& body, const Json& result) {
    json::LocatedValue located = json::parse_located_value(body);
    const std::optional<json::LocatedTreeNode> node = json::LocatedTreeNode(located).find("result");
    require(node.has_value(), "the located text has no result where the tree has one");
    check_result_types(located, node->index(), result, static_cast<rpc::ResultTypes*>(nullptr));
}

/// The keys of the records that T reads, nested ones included, and the texts of its enumerations, added to
/// `tokens` as the dictionary writes them ("\"key\""). `visited` holds the records already walked.
template <class T>
void add_tokens_of(std::set<std::string>& tokens, std::set<std::string_view>& visited) {
    namespace jd = json::detail;
    const auto quoted = [](std::string_view text) { return R"("\")" + std::string(text) + R"(\"")"; };
    if constexpr (json::HasCodec<T>) {
        return;  // keys, signatures and errors: their own texts, read by their codecs
    } else if constexpr (json::is_optional_v<T> || jd::is_vector<T>::value || jd::is_std_array<T>::value) {
        add_tokens_of<typename T::value_type>(tokens, visited);
    } else if constexpr (jd::is_text_map<T>::value || jd::is_number_map<T>::value) {
        add_tokens_of<typename T::mapped_type>(tokens, visited);
    } else if constexpr (jd::is_pair<T>::value) {
        add_tokens_of<typename T::first_type>(tokens, visited);
        add_tokens_of<typename T::second_type>(tokens, visited);
    } else if constexpr (json::TextEnum<T>) {
        for (const std::string_view text : json_enum_texts(T{})) tokens.insert(quoted(text));
    } else if constexpr (json::Record<T>) {
        if (!visited.insert(T::kName).second) return;
        std::apply(
            [&](const auto&... field) {
                ((tokens.insert(quoted(field.key)),
                  add_tokens_of<typename std::decay_t<decltype(field)>::member_type>(tokens, visited)),
                 ...);
            },
            T::fields());
    }
}

/// The dictionary tokens of every result type: what the dictionary must hold so that the fuzzer writes the keys
/// and texts the client reads.
template <class... R>
std::set<std::string> tokens_of_results(std::tuple<R...>*) {
    std::set<std::string> tokens;
    std::set<std::string_view> visited;
    (add_tokens_of<R>(tokens, visited), ...);
    return tokens;
}

/// The tokens of a libFuzzer dictionary: every line that is not a comment, as written.
std::set<std::string> dictionary_tokens(const char* path) {
    std::set<std::string> tokens;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.front() != '#') tokens.insert(line);
    }
    return tokens;
}

std::optional<Json> parse(const std::string& body) {
    try {
        return json::parse_strict(body);
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

}  // namespace

/// Whether `operation` ends in its value over the reply in the file at `path`.
bool gives_its_value(const Operation& operation, const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    runtime::VirtualClock clock;
    rpc::HttpRpcClient client("http://fuzz.invalid",
                              std::make_unique<ReplayingTransport>(rpc::HttpReply{SUCCESS_STATUS, body, {}}), clock);
    return !outcome_of(operation, client).has_value();
}

/// Whether the input at `path` is a seed of `operation`: named after it, alone or followed by "_" and what the seed
/// shows (get_balance, get_balance_positional).
bool is_seed_of(std::string_view operation, const char* path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.starts_with(operation) && (name.size() == operation.size() || name[operation.size()] == '_');
}

/// The corpus as a whole, once the replay has run every input: each operation that sends one method has a seed that
/// gives it its value, and the dictionary holds every key and enumeration text of the results. An operation that
/// sends two methods (a transaction, then the lookups of its confirmation) reads the same reply for both, so that
/// no one input can give it its value; its parts have their own seeds.
extern "C" bool velmo_fuzz_corpus_is_complete(const char* const* inputs, std::size_t count) {
    bool complete = true;
    for (std::size_t i = 0; i < operations().size(); ++i) {
        const Operation& operation = operations()[i];
        if (methods_sent()[i].size() > 1) continue;
        if (std::any_of(inputs, inputs + count, [&](const char* input) {
                return is_seed_of(operation.name, input) && gives_its_value(operation, input);
            })) {
            continue;
        }
        complete = false;
        const std::string name(operation.name);
        const std::string method = methods_sent()[i].empty() ? "its method" : *methods_sent()[i].begin();
        std::fprintf(stderr, "no seed named after %s in tests/fuzz/corpus/node_replies gives it its value: add "
                     "one, a whole reply of %s\n", name.c_str(), method.c_str());
    }
    const std::set<std::string> listed = dictionary_tokens(VELMO_FUZZ_DICTIONARY);
    for (const std::string& token : tokens_of_results(static_cast<rpc::ResultTypes*>(nullptr))) {
        if (listed.contains(token)) continue;
        complete = false;
        std::fprintf(stderr, "tests/fuzz/node_replies.dict has no line %s\n", token.c_str());
    }
    return complete;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fuzz::text_of(data, size));
    const std::optional<Json> tree = parse(body);
    // What the operations decode: "result" of an object without "error".
    const bool has_result = tree && tree->is_object() && !tree->contains("error") && tree->contains("result");
    const Json* result = has_result ? &(*tree)["result"] : nullptr;
    check_failure_status(body);
    check_reply_stage(body, tree, result);
    // Without a result to decode, every operation ends as the raw call did.
    if (result == nullptr) return 0;
    check_operations(body);
    check_result_types(body, *result);
    return 0;
}
