#pragma once
// The text of the Panic an action throws, so that a table row can hold the whole expected message.
#include <functional>
#include <string>

#include "core/panic.hpp"

namespace velmo::ledger::testing {

/// The Panic's message, or "no panic" when the action returns normally.
inline std::string panic_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const Panic& panic) {
        return panic.what();
    }
    return "no panic";
}

}  // namespace velmo::ledger::testing
