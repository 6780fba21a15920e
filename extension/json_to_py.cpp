#include "extension/json_to_py.hpp"

#include "core/json/strict_parser.hpp"
#include "core/text/fill.hpp"
#include "extension/messages.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

[[noreturn]] void refuse_depth() {
    throw plain_error(text::fill(messages::JSON_TOO_DEEP, {std::to_string(json::MAX_NESTING_DEPTH)}));
}

pyapi::Ref convert(const nlohmann::ordered_json& value, std::size_t depth) {
    using Kind = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Kind::null:
        case Kind::discarded:
            return pyapi::none();
        case Kind::boolean:
            return pyapi::to_python(value.get<bool>());
        case Kind::number_unsigned:
            return pyapi::to_python(value.get<std::uint64_t>());
        case Kind::number_integer:
            return pyapi::to_python(value.get<std::int64_t>());
        case Kind::number_float:
            return pyapi::to_python(value.get<double>());
        case Kind::string:
            return pyapi::to_python(value.get_ref<const std::string&>());
        case Kind::binary:
            return pyapi::bytes_to_python(value.get_binary());
        case Kind::array: {
            if (depth >= json::MAX_NESTING_DEPTH) refuse_depth();
            pyapi::Ref list = pyapi::check(PyList_New(0));
            for (const auto& element : value) {
                pyapi::Ref item = convert(element, depth + 1);
                pyapi::check(PyList_Append(list.get(), item.get()));
            }
            return list;
        }
        case Kind::object: {
            if (depth >= json::MAX_NESTING_DEPTH) refuse_depth();
            pyapi::Ref dict = pyapi::check(PyDict_New());
            for (const auto& [key, member] : value.items()) {
                pyapi::Ref item = convert(member, depth + 1);
                pyapi::Ref name = pyapi::to_python(key);
                pyapi::check(PyDict_SetItem(dict.get(), name.get(), item.get()));
            }
            return dict;
        }
    }
    return pyapi::none();
}

void set_item(PyObject* dict, const char* key, pyapi::Ref value) {
    pyapi::check(PyDict_SetItemString(dict, key, value.get()));
}

}  // namespace

pyapi::Ref json_value_to_py(const nlohmann::ordered_json& value) { return convert(value, 0); }

pyapi::Ref byte_values_to_py(const std::uint8_t* bytes, std::size_t count) {
    pyapi::Ref list = pyapi::check(PyList_New(static_cast<Py_ssize_t>(count)));
    for (std::size_t i = 0; i < count; ++i) {
        pyapi::check(PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), pyapi::to_python(bytes[i]).release()));
    }
    return list;
}

pyapi::Ref derived_keypair_info_to_py(const keyring::DerivedKeypairInfo& info) {
    pyapi::Ref dict = pyapi::check(PyDict_New());
    set_item(dict.get(), "index", pyapi::to_python(info.index));
    set_item(dict.get(), "pubkey", pyapi::to_python(info.pubkey.bytes()));
    set_item(dict.get(), "pubkeyString", pyapi::to_python(info.pubkey_string));
    set_item(dict.get(), "derivationPath", pyapi::to_python(info.derivation_path));
    return dict;
}

}  // namespace velmo::extension
