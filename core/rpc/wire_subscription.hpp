#pragma once
// Subscriptions as the node writes them, in two families with the same keys, kinds, order and presences:
//   shared::Subscription   the record shared with the chain, in the "getSubscription" result;
//   types::Subscription    the kit's twin, read straight from the wire as the subscriptions of a workflow node
//                          and returned by the client (written back by the same declarations).
// Each family nests only its own records, distinct types; the instruction and account twins differ in their
// names, and so in their error texts ("struct Instruction" against "struct SubscriptionInstruction"). Keys are
// snake case; keys and program ids stay base58 text and instruction data a list of byte values.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc {

namespace detail {

/// The subscription records of one family. The two families read and write the same JSON; they differ only in
/// the names of their instruction and account records, which their error texts carry.
template <class Names>
struct SubscriptionFamily {
    enum class Kind : std::uint8_t { Persistent, OneShot };
    friend constexpr std::array<std::string_view, 2> json_enum_texts(Kind) { return {"Persistent", "OneShot"}; }

    struct AccountMeta {
        std::string pubkey;  // base58
        bool is_signer = false;
        bool is_writable = false;

        static constexpr std::string_view kName = Names::ACCOUNT_META;
        static constexpr auto fields() {
            using S = AccountMeta;
            return std::tuple{json::field("pubkey", &S::pubkey), json::field("is_signer", &S::is_signer),
                              json::field("is_writable", &S::is_writable)};
        }
        friend bool operator==(const AccountMeta&, const AccountMeta&) = default;
    };

    struct Instruction {
        std::string program_id;  // base58
        std::vector<AccountMeta> accounts;
        std::vector<std::uint8_t> data;

        static constexpr std::string_view kName = Names::INSTRUCTION;
        static constexpr auto fields() {
            using S = Instruction;
            return std::tuple{json::field("program_id", &S::program_id), json::field("accounts", &S::accounts),
                              json::field("data", &S::data)};
        }
        friend bool operator==(const Instruction&, const Instruction&) = default;
    };

    struct Subscription {
        Kind kind = Kind::Persistent;
        std::string topic;
        std::vector<Instruction> instructions;
        std::string subscriber;  // base58
        std::optional<std::string> event_account;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> timestamp_range;  // [start, end]

        static constexpr std::string_view kName = "Subscription";
        static constexpr auto fields() {
            using S = Subscription;
            return std::tuple{json::field("kind", &S::kind),
                              json::field("topic", &S::topic),
                              json::field("instructions", &S::instructions),
                              json::field("subscriber", &S::subscriber),
                              json::field("event_account", &S::event_account),
                              json::field("timestamp_range", &S::timestamp_range)};
        }
        friend bool operator==(const Subscription&, const Subscription&) = default;
    };
};

struct SharedSubscriptionNames {
    static constexpr std::string_view ACCOUNT_META = "AccountMeta";
    static constexpr std::string_view INSTRUCTION = "Instruction";
};

struct KitSubscriptionNames {
    static constexpr std::string_view ACCOUNT_META = "SubscriptionAccountMeta";
    static constexpr std::string_view INSTRUCTION = "SubscriptionInstruction";
};

}  // namespace detail

namespace shared {

using SubscriptionFamily = detail::SubscriptionFamily<detail::SharedSubscriptionNames>;
using SubscriptionKind = SubscriptionFamily::Kind;
using AccountMeta = SubscriptionFamily::AccountMeta;
using Instruction = SubscriptionFamily::Instruction;
using Subscription = SubscriptionFamily::Subscription;

}  // namespace shared

namespace messages::get_subscription {

/// The subscription sits under "subscription"; there is no "value".
struct GetSubscriptionResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    shared::Subscription subscription;

    static constexpr std::string_view kName = "GetSubscriptionResponse";
    static constexpr auto fields() {
        using S = GetSubscriptionResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("subscription", &S::subscription)};
    }
    friend bool operator==(const GetSubscriptionResponse&, const GetSubscriptionResponse&) = default;
};

}  // namespace messages::get_subscription

namespace types {

using SubscriptionFamily = detail::SubscriptionFamily<detail::KitSubscriptionNames>;
using SubscriptionKind = SubscriptionFamily::Kind;
using SubscriptionAccountMeta = SubscriptionFamily::AccountMeta;
using SubscriptionInstruction = SubscriptionFamily::Instruction;
using Subscription = SubscriptionFamily::Subscription;

}  // namespace types

}  // namespace velmo::rpc
