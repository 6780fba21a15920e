#pragma once
// JSON values, the kit's records and key-pair descriptions as Python objects. The results of bound functions
// take these forms through pyapi::ToPython: a record (a json::Record) becomes a dict, a DerivedKeypairInfo the
// key-pair info dict.
#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/keyring/keyring.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

/// null None, booleans, unsigned and signed integers as int (the whole unsigned 64-bit range included),
/// floats as float, strings as str, arrays as lists, objects as dicts in their stored key order (each value
/// converted before its key). Throws PythonError with the first failure. The recursion uses C stack per level,
/// so a tree nested deeper than the readers' limit json::MAX_NESTING_DEPTH (the root container is level 1)
/// is refused rather than trusted: VelmoException "JSON nesting is deeper than 128 levels".
pyapi::Ref json_value_to_py(const nlohmann::ordered_json& value);

/// A record's written JSON value as a dict: json_value_to_py, then the kind check. A value that does not
/// become a dict (null, say, for a record that is absent) raises VelmoException
/// "Expected a dict from the record's serialization".
pyapi::Ref record_to_py_dict(const nlohmann::ordered_json& value);

/// {"index": int, "pubkey": bytes (32), "pubkeyString": str (stored, not recomputed),
///  "derivationPath": str or None}, inserted in that order.
pyapi::Ref derived_keypair_info_to_py(const keyring::DerivedKeypairInfo& info);

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A kit record becomes a dict through its JSON writer: its keys in written order.
template <json::Record R>
struct ToPython<R> {
    static Ref convert(const R& record) { return extension::record_to_py_dict(json::to_json_value(record)); }
};

template <>
struct ToPython<keyring::DerivedKeypairInfo> {
    static Ref convert(const keyring::DerivedKeypairInfo& info) { return extension::derived_keypair_info_to_py(info); }
};

}  // namespace velmo::pyapi
