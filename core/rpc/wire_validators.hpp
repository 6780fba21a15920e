/*
 * Declares the reply records for five node methods. Each record links its members to JSON keys
 * through a static fields() tuple of json::field bindings, names itself with kName, and compares
 * with a defaulted ==. The response records hold an RpcResponseContext and vectors or optionals of
 * the per-item records, so each nested type brings its own fields(). getConnectedFullNodes has no
 * record of its own, only aliases over a vector of pairs.
 */
#pragma once
// The node's results about epochs, validators, stake and the cluster: "getEpochInfo", "getValidatorAccounts",
// "getStakeAccount", "getClusterNodes" and "getConnectedFullNodes". Texts (keys, addresses, host names) are
// held as sent, numbers as read; no relation between members is checked.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/response_context.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::messages {

namespace get_epoch_info {

/// A flat record: no context, no "version".
struct EpochInfoResponse {
    std::uint64_t absolute_slot = 0;
    std::uint64_t block_height = 0;
    std::uint64_t epoch = 0;
    std::uint64_t slot_index = 0;
    std::uint64_t slots_in_epoch = 0;
    // transaction_count is the only optional member of this record, so it may be unset. The other
    // five start at 0 when not set.
    std::optional<std::uint64_t> transaction_count;

    static constexpr std::string_view kName = "EpochInfoResponse";
    // Keys here are camel case, while the validator and stake records use snake case. Each key
    // text is the only link between a wire key and its member, so it must match the reply exactly.
    static constexpr auto fields() {
        using S = EpochInfoResponse;
        return std::tuple{json::field("absoluteSlot", &S::absolute_slot), json::field("blockHeight", &S::block_height),
                          json::field("epoch", &S::epoch),                json::field("slotIndex", &S::slot_index),
                          json::field("slotsInEpoch", &S::slots_in_epoch),
                          json::field("transactionCount", &S::transaction_count)};
    }
    // Compares all six members in declaration order. An unset transaction_count equals only
    // another unset one.
    friend bool operator==(const EpochInfoResponse&, const EpochInfoResponse&) = default;
};

}  // namespace get_epoch_info

namespace get_validator_accounts {

/// One validator; snake-case keys. "unbonding_periods" maps epochs to amounts, its keys written as number texts.
struct ValidatorAccountInfo {
    std::uint64_t commission = 0;
    std::string pubkey;
    std::string signing_key;
    std::string withdrawal_key;
    std::uint64_t stake = 0;
    std::string address;
    std::string subdag_sync_address;
    std::string hostname;
    std::string authority_key;
    std::string protocol_key;
    std::string network_key;
    // These two are signed 64-bit, unlike the unsigned counters around them, so a negative time
    // fits.
    std::int64_t registration_time = 0;
    std::int64_t last_update = 0;
    // std::map keeps the epochs in ascending order and holds each epoch once, so == compares the
    // pairs in that order.
    std::map<std::uint64_t, std::uint64_t> unbonding_periods;
    std::uint64_t lockup_period = 0;
    // commission_rate is 16-bit and separate from the 64-bit commission above. new_commission_rate
    // below has the same width and may be unset.
    std::uint16_t commission_rate = 0;
    std::optional<std::uint16_t> new_commission_rate;
    std::optional<std::uint64_t> earliest_shutdown;

    static constexpr std::string_view kName = "ValidatorAccountInfo";
    static constexpr auto fields() {
        using S = ValidatorAccountInfo;
        // Each of the eighteen members has exactly one binding, and its key is spelled the same as
        // the member's name.
        return std::tuple{json::field("commission", &S::commission),
                          json::field("pubkey", &S::pubkey),
                          json::field("signing_key", &S::signing_key),
                          json::field("withdrawal_key", &S::withdrawal_key),
                          json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("subdag_sync_address", &S::subdag_sync_address),
                          json::field("hostname", &S::hostname),
                          json::field("authority_key", &S::authority_key),
                          json::field("protocol_key", &S::protocol_key),
                          json::field("network_key", &S::network_key),
                          json::field("registration_time", &S::registration_time),
                          json::field("last_update", &S::last_update),
                          json::field("unbonding_periods", &S::unbonding_periods),
                          json::field("lockup_period", &S::lockup_period),
                          json::field("commission_rate", &S::commission_rate),
                          json::field("new_commission_rate", &S::new_commission_rate),
                          json::field("earliest_shutdown", &S::earliest_shutdown)};
    }
    friend bool operator==(const ValidatorAccountInfo&, const ValidatorAccountInfo&) = default;
};

/// In the context envelope, without "version".
struct GetValidatorAccountsResponse {
    // value is a vector, so it keeps the validators' order and == is sensitive to that order.
    RpcResponseContext context;
    std::vector<ValidatorAccountInfo> value;
    // epoch and timestamp sit beside value rather than inside each validator, and either may be
    // unset.
    std::optional<std::uint64_t> epoch;
    std::optional<std::uint64_t> timestamp;

    static constexpr std::string_view kName = "GetValidatorAccountsResponse";
    static constexpr auto fields() {
        using S = GetValidatorAccountsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value),
                          json::field("epoch", &S::epoch), json::field("timestamp", &S::timestamp)};
    }
    friend bool operator==(const GetValidatorAccountsResponse&, const GetValidatorAccountsResponse&) = default;
};

}  // namespace get_validator_accounts

namespace get_stake_account {

// Stored in one byte. Inactive is the first enumerator and is what a StakeAccountInfo starts with.
enum class StakeState : std::uint8_t { Inactive, Activating, Active, Deactivating, Unbonding };
// Listed in the same order as the StakeState enumerators. A new state needs a text at the matching
// position and the size 5 raised both here and in json_enum_texts.
inline constexpr std::array<std::string_view, 5> STAKE_STATE_TEXTS = {"inactive", "activating", "active",
                                                                      "deactivating", "unbonding"};
// The StakeState parameter only selects this overload by type. Its value is unused and the whole
// text table is returned.
constexpr std::array<std::string_view, 5> json_enum_texts(StakeState) { return STAKE_STATE_TEXTS; }

/// One stake account; snake-case keys.
struct StakeAccountInfo {
    StakeState state = StakeState::Inactive;
    std::uint64_t kelvins = 0;
    std::uint64_t delegated_balance = 0;
    std::uint64_t undelegated_balance = 0;
    // activation_requested and deactivation_requested are optional, and either may be unset
    // whatever the state.
    std::optional<std::uint64_t> activation_requested;
    std::optional<std::uint64_t> deactivation_requested;
    // validator and reward_receiver may be unset, whereas both authorities are plain strings,
    // never unset, though possibly empty.
    std::optional<std::string> validator;
    std::string admin_authority;
    std::string withdraw_authority;
    std::optional<std::string> reward_receiver;

    static constexpr std::string_view kName = "StakeAccountInfo";
    static constexpr auto fields() {
        using S = StakeAccountInfo;
        return std::tuple{json::field("state", &S::state),
                          json::field("kelvins", &S::kelvins),
                          json::field("delegated_balance", &S::delegated_balance),
                          json::field("undelegated_balance", &S::undelegated_balance),
                          json::field("activation_requested", &S::activation_requested),
                          json::field("deactivation_requested", &S::deactivation_requested),
                          json::field("validator", &S::validator),
                          json::field("admin_authority", &S::admin_authority),
                          json::field("withdraw_authority", &S::withdraw_authority),
                          json::field("reward_receiver", &S::reward_receiver)};
    }
    friend bool operator==(const StakeAccountInfo&, const StakeAccountInfo&) = default;
};

/// In the context envelope, without "version"; no "value" means no stake account.
struct GetStakeAccountResponse {
    RpcResponseContext context;
    // An optional nested record, so == treats two replies without an account as equal and compares
    // the accounts field by field otherwise.
    std::optional<StakeAccountInfo> value;

    static constexpr std::string_view kName = "GetStakeAccountResponse";
    static constexpr auto fields() {
        using S = GetStakeAccountResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetStakeAccountResponse&, const GetStakeAccountResponse&) = default;
};

}  // namespace get_stake_account

namespace get_cluster_nodes {

// The node's and the kit's twin, declared once (twin_records.hpp).
using ClusterNodeInfo = detail::ClusterNodeInfoRecord<detail::WireFamily>;

/// No context envelope.
struct GetClusterNodesResponse {
    // The only versioned response in this file and the only key bound with json::defaulted instead
    // of json::field. It starts at 0.
    std::uint16_t version = 0;
    // Its elements are the shared ClusterNodeInfo twin record, so their keys are declared in
    // twin_records.hpp, not here.
    std::vector<ClusterNodeInfo> nodes;

    static constexpr std::string_view kName = "GetClusterNodesResponse";
    static constexpr auto fields() {
        using S = GetClusterNodesResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("nodes", &S::nodes)};
    }
    // Also compares version, so two replies listing the same nodes under different versions are
    // unequal.
    friend bool operator==(const GetClusterNodesResponse&, const GetClusterNodesResponse&) = default;
};

}  // namespace get_cluster_nodes

namespace get_connected_full_nodes {

/// One connected full node: its public key text and its connection time in milliseconds, which the node declares
/// as u128 and a reply can only carry in 64 bits (json::U128).
using ConnectedFullNode = std::pair<std::string, json::U128>;

/// The result is a bare list of [text, number] pairs: no keys, no context, no "version".
using GetConnectedFullNodesResponse = std::vector<ConnectedFullNode>;

}  // namespace get_connected_full_nodes

}  // namespace velmo::rpc::messages
