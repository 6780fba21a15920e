#pragma once
// The mapping from the kit's error to the code, category and message that Python sees. No Python here, so
// the table is tested on its own.
#include "core/error/error_info.hpp"
#include "core/error/velmo_error.hpp"

namespace velmo::extension {

/// The ErrorInfo of an error, by its variant and, for Keyring, Wallet, Rpc, Config, Transaction and
/// InvalidInput, by case-sensitive substring tests on its own text (first match wins). Those variants keep
/// their payload text as message (Rpc: the details' message); every other variant maps to 9001 with the
/// whole display text. Details are always absent.
error::ErrorInfo map_velmo_error_to_info(const error::VelmoError& error);

}  // namespace velmo::extension
