#pragma once
// The mapping from the kit's error to the code, category and message that Python sees. No Python here, so
// the table is tested on its own.
#include "core/error/velmo_error.hpp"

#include <cstdint>

namespace velmo::extension {

/// How an error maps: its code, by its variant and, for Keyring, Wallet, Rpc, Config, Transaction and
/// InvalidInput, by case-sensitive substring tests on its own text (first match wins). Those variants keep their
/// payload text (detail(); for Rpc, the details' message) as message; every other variant maps to 9001 with the
/// whole display text.
struct ErrorMapping {
    std::uint16_t code = 0;
    bool message_is_detail = false;
};
ErrorMapping map_velmo_error(const error::VelmoError& error);

}  // namespace velmo::extension
