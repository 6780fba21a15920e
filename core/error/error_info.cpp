/*
 * Maps numeric error codes to their category and retryable flag, and categories to their names.
 * The category comes from a scan of ascending thousand bounds. The name comes from the messages
 * array, indexed by the enum value.
 */
#include "core/error/error_info.hpp"

#include <array>

#include "core/error/error_codes.hpp"
#include "core/error/messages.hpp"

namespace velmo::error {

namespace {

struct Threshold {
    std::uint16_t below;
    ErrorCategory category;
};

// Checked in order; the first bound the code is below wins, and anything past the last is Internal.
constexpr std::array<Threshold, 6> CATEGORY_THRESHOLDS = {{
    {2000, ErrorCategory::InvalidInput},
    {3000, ErrorCategory::Network},
    {4000, ErrorCategory::Wallet},
    {5000, ErrorCategory::Transaction},
    {6000, ErrorCategory::Program},
    {7000, ErrorCategory::Config},
}};

}  // namespace

std::string_view category_name(ErrorCategory category) noexcept {
    return messages::CATEGORY_NAMES[static_cast<std::size_t>(category)];
}

// For example, 3005 is not below 2000 or 3000 but is below 4000, so it is Wallet; 9001 passes all
// six bounds and falls through to Internal.
ErrorCategory category_of_code(std::uint16_t code) noexcept {
    for (const auto& threshold : CATEGORY_THRESHOLDS) {
        if (code < threshold.below) {
            return threshold.category;
        }
    }
    return ErrorCategory::Internal;
}

bool is_retryable_code(std::uint16_t code) noexcept {
    return code == codes::NETWORK_TIMEOUT || code == codes::NETWORK_RATE_LIMIT;
}

}  // namespace velmo::error
