#pragma once
// What callers of the node client's operations may choose: the options of sending, the limits of a
// confirmation, the filter and paging of an owner's accounts, the paging of the transaction and signature lists,
// and the workflow-lineage query. None of them has a JSON form of its own: each operation copies what it needs
// into the request record it sends.
//
// A default-made option record behaves exactly as the absent option (send_transaction(bytes, SendOptions{}) sends
// what send_transaction(bytes) sends), so a caller names only the members it changes:
//   client.confirm_transaction(text, ConfirmationSettings{.max_attempts = 30});
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/rpc/accounts.hpp"

namespace velmo::rpc {

/// How the node takes a sent transaction.
struct SendOptions {
    std::uint32_t max_retries = 0;
    /// The node skips its simulation unless asked for it.
    bool skip_preflight = true;
    /// The node answers only once the transaction has run.
    bool wait_for_execution = false;
};

/// How long confirm_transaction looks for a transaction: at most `max_attempts` lookups with a pause of
/// `interval_ms` before each but the first.
struct ConfirmationSettings {
    std::uint32_t max_attempts = 10;
    std::uint32_t interval_ms = 200;
};

/// The options of send_and_confirm_transaction: the first and the last go to SendOptions (whose
/// wait_for_execution stays false), the middle two to ConfirmationSettings.
struct SendAndConfirmSettings {
    std::uint32_t max_retries = 0;
    std::uint32_t max_attempts = 10;
    std::uint32_t interval_ms = 200;
    bool skip_preflight = true;
};

/// Which of an owner's accounts get_accounts_by_owner lists: the program accounts (also when no filter is given)
/// or the token accounts, of one mint when `mint` is set. The node's third filter, of stake accounts, is not
/// offered.
using OwnerAccountFilter = std::variant<wire::get_accounts_by_owner::ProgramAccounts,
                                        wire::get_accounts_by_owner::TokenAccounts>;

/// One page of get_accounts_by_owner: at most `limit` accounts, after the cursor `after` (the `nextCursor` of
/// the previous page).
struct PaginationConfig {
    std::optional<std::string> after;
    std::optional<std::uint32_t> limit;
};

/// The paging of get_transactions. The node takes at most 65535 as a limit; a larger one is sent as its low
/// 16 bits (65536 as 0).
struct TransactionListConfig {
    std::optional<std::string> before;  // a signature's base58 text
    std::optional<std::uint32_t> limit;
};

/// The paging of get_signatures_for_address; its limit is cut to 16 bits as TransactionListConfig's is.
struct SignatureListConfig {
    std::optional<std::string> before;  // signatures' base58 texts
    std::optional<std::string> until;
    std::optional<std::uint32_t> limit;
};

namespace types {

/// The query of get_workflow_lineage. The Python class fills it from an object's attributes of the same names.
struct GetWorkflowLineageRequest {
    std::string signature;  // base58, sent unchecked
    std::optional<std::uint32_t> max_depth;
    std::optional<bool> include_events;
};

}  // namespace types

}  // namespace velmo::rpc
