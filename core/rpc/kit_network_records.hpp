#pragma once
// The kit's records about the network: the epoch, stake accounts, validators, cluster and connected nodes, REX
// requests and the validator's health. Written for Python with every key in declaration order, an unset optional
// member as null and enumerations as their texts. Several carry fewer keys than the node's records, or the same
// keys spelled or ordered otherwise.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json/record.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::types {

/// The result of get_epoch_info; the node's record puts "absoluteSlot" and "blockHeight" first.
struct EpochInfo {
    std::uint64_t epoch = 0;
    std::uint64_t slot_index = 0;
    std::uint64_t slots_in_epoch = 0;
    std::uint64_t absolute_slot = 0;
    std::uint64_t block_height = 0;
    std::optional<std::uint64_t> transaction_count;

    static constexpr std::string_view kName = "EpochInfo";
    static constexpr auto fields() {
        using S = EpochInfo;
        return std::tuple{json::field("epoch", &S::epoch),
                          json::field("slotIndex", &S::slot_index),
                          json::field("slotsInEpoch", &S::slots_in_epoch),
                          json::field("absoluteSlot", &S::absolute_slot),
                          json::field("blockHeight", &S::block_height),
                          json::field("transactionCount", &S::transaction_count)};
    }
    friend bool operator==(const EpochInfo&, const EpochInfo&) = default;
};

// The states have the names of their texts.
enum class StakeState : std::uint8_t { inactive, activating, active, deactivating, unbonding };
constexpr std::array<std::string_view, 5> json_enum_texts(StakeState) {
    return {"inactive", "activating", "active", "deactivating", "unbonding"};
}

/// The result of get_stake_account when the account exists. The node spells the multi-word keys in snake case.
struct StakeAccountInfo {
    StakeState state = StakeState::inactive;
    std::uint64_t kelvins = 0;
    std::uint64_t delegated_balance = 0;
    std::uint64_t undelegated_balance = 0;
    std::optional<std::uint64_t> activation_requested;
    std::optional<std::uint64_t> deactivation_requested;
    std::optional<std::string> validator;
    std::string admin_authority;
    std::string withdraw_authority;
    std::optional<std::string> reward_receiver;

    static constexpr std::string_view kName = "StakeAccountInfo";
    static constexpr auto fields() {
        using S = StakeAccountInfo;
        return std::tuple{json::field("state", &S::state),
                          json::field("kelvins", &S::kelvins),
                          json::field("delegatedBalance", &S::delegated_balance),
                          json::field("undelegatedBalance", &S::undelegated_balance),
                          json::field("activationRequested", &S::activation_requested),
                          json::field("deactivationRequested", &S::deactivation_requested),
                          json::field("validator", &S::validator),
                          json::field("adminAuthority", &S::admin_authority),
                          json::field("withdrawAuthority", &S::withdraw_authority),
                          json::field("rewardReceiver", &S::reward_receiver)};
    }
    friend bool operator==(const StakeAccountInfo&, const StakeAccountInfo&) = default;
};

/// One validator account: the first seven of the node's eighteen members, their keys in camelCase.
struct ValidatorAccountInfo {
    std::uint64_t commission = 0;
    std::string pubkey;
    std::string signing_key;
    std::string withdrawal_key;
    std::uint64_t stake = 0;
    std::string address;
    std::string subdag_sync_address;

    static constexpr std::string_view kName = "ValidatorAccountInfo";
    static constexpr auto fields() {
        using S = ValidatorAccountInfo;
        return std::tuple{json::field("commission", &S::commission),
                          json::field("pubkey", &S::pubkey),
                          json::field("signingKey", &S::signing_key),
                          json::field("withdrawalKey", &S::withdrawal_key),
                          json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("subdagSyncAddress", &S::subdag_sync_address)};
    }
    friend bool operator==(const ValidatorAccountInfo&, const ValidatorAccountInfo&) = default;
};

// The node's and the kit's twin, declared once (twin_records.hpp).
using ClusterNodeInfo = detail::ClusterNodeInfoRecord<detail::KitFamily>;

/// One connected full node; the node sends it as a [public key, milliseconds] pair.
struct ConnectedNode {
    std::string public_key;
    std::uint64_t connected_ms = 0;

    static constexpr std::string_view kName = "ConnectedNode";
    static constexpr auto fields() {
        using S = ConnectedNode;
        return std::tuple{json::field("publicKey", &S::public_key), json::field("connectedMs", &S::connected_ms)};
    }
    friend bool operator==(const ConnectedNode&, const ConnectedNode&) = default;
};

// The node's and the kit's twin, declared once (twin_records.hpp).
using RexDuty = detail::RexDutyRecord<detail::KitFamily>;
using RexInfoAndDuties = detail::RexInfoAndDutiesRecord<detail::KitFamily>;

/// The result of get_validator_health, read straight from the node's JSON; written as {"status": text}.
struct ValidatorHealth {
    std::string status;

    static constexpr std::string_view kName = "ValidatorHealth";
    static constexpr auto fields() { return std::tuple{json::field("status", &ValidatorHealth::status)}; }
    friend bool operator==(const ValidatorHealth&, const ValidatorHealth&) = default;
};

}  // namespace velmo::rpc::types
