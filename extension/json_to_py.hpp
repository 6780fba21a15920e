#pragma once
// JSON values and key-pair descriptions as Python objects.
#include <nlohmann/json.hpp>

#include "core/keyring/keyring.hpp"
#include "extension/pyapi/ref.hpp"

namespace velmo::extension {

/// Deepest nesting of arrays and objects that is converted (the root container is level 1). The recursion
/// uses C stack per level, so a deeper tree is refused rather than trusted.
inline constexpr int MAX_JSON_DEPTH = 128;

/// null None, booleans, unsigned and signed integers as int (the whole unsigned 64-bit range included),
/// floats as float, strings as str, arrays as lists, objects as dicts in their stored key order (each value
/// converted before its key). Throws PythonError with the first failure; a tree nested deeper than
/// MAX_JSON_DEPTH raises VelmoException "JSON nesting is deeper than 128 levels".
pyapi::Ref json_value_to_py(const nlohmann::ordered_json& value);

/// {"index": int, "pubkey": bytes (32), "pubkeyString": str (stored, not recomputed),
///  "derivationPath": str or None}, inserted in that order.
pyapi::Ref derived_keypair_info_to_py(const keyring::DerivedKeypairInfo& info);

}  // namespace velmo::extension
