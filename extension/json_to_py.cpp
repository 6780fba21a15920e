/*
 * Turns the kit writer's stream of events into Python objects with no tree in between. Each scalar
 * event makes a new reference and hands it to add. add keeps it as the root at depth zero, stores
 * it in the parent list's next slot, or sets it in the parent dict under the pending key. Opening
 * a container first adds it to its parent, then pushes a borrowed pointer to it onto the open
 * stack, and each end call pops one level. Record keys come from interned strings kept per record
 * type, and byte lists reuse cached ints 0 to 255.
 */
#include "extension/json_to_py.hpp"

#include <array>
#include <string>
#include <vector>
#include <utility>

#include "core/text/fill.hpp"
#include "extension/messages.hpp"
#include "extension/velmo_exception.hpp"

namespace velmo::extension {

namespace {

// PyDict_SetItemString takes its own reference to the value, so the Ref parameter drops the
// caller's reference on return; check raises a failed insertion.
void set_item(PyObject* dict, const char* key, pyapi::Ref value) {
    pyapi::check(PyDict_SetItemString(dict, key, value.get()));
}

}  // namespace

// Each string is first held in a Ref, so a throw partway through releases the ones already made.
// Only after all of them succeed are they moved into a raw array that is never freed.
PyObject* const* PySink::intern_keys(std::span<const std::string_view> names) {
    std::vector<pyapi::Ref> made;
    made.reserve(names.size());
    for (const std::string_view name : names) {
        PyObject* key = pyapi::to_python(name).release();
        PyUnicode_InternInPlace(&key);  // takes the reference and may hand back another object
        made.push_back(pyapi::Ref::steal(key));
    }
    auto kept = std::make_unique<PyObject*[]>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) kept[i] = made[i].release();
    return kept.release();
}

void PySink::add(pyapi::Ref value) {
    if (m_depth == 0) {
        m_root = std::move(value);
        return;
    }
    Open& parent = m_open[m_depth - 1];
    if (parent.is_list) {
        pyapi::check(PyList_SetItem(parent.container, parent.next++, value.release()));  // steals the item
    } else {
        pyapi::check(PyDict_SetItem(parent.container, m_key.get(), value.get()));
    }
}

void PySink::open(pyapi::Ref container, bool is_list) {
    // The depth is checked before the container is attached, so a refused container is released
    // with its Ref and m_depth stays at the limit.
    if (m_depth == json::MAX_NESTING_DEPTH) {
        throw plain_error(text::fill(messages::JSON_TOO_DEEP, {std::to_string(json::MAX_NESTING_DEPTH)}));
    }
    PyObject* borrowed = container.get();
    // This must come before the push, because add files the container into m_open[m_depth - 1],
    // the enclosing container. Example: a list opened inside a dict at depth 1 is set under m_key,
    // then becomes m_open[1] at depth 2.
    add(std::move(container));
    m_open[m_depth++] = Open{borrowed, is_list, 0};
}

void PySink::null() { add(pyapi::none()); }
void PySink::boolean(bool flag) { add(pyapi::to_python(flag)); }
void PySink::unsigned_number(std::uint64_t number) { add(pyapi::to_python(number)); }
void PySink::signed_number(std::int64_t number) { add(pyapi::to_python(number)); }
void PySink::float_number(double number) { add(pyapi::to_python(number)); }
void PySink::string(std::string_view text) { add(pyapi::to_python(text)); }
void PySink::key(std::string_view name) { m_key = pyapi::to_python(name); }

// The list starts with size empty slots, which add fills in order through Open::next, so exactly
// size items must follow.
void PySink::begin_array(std::size_t size) {
    open(pyapi::check(PyList_New(static_cast<Py_ssize_t>(size))), true);
}

void PySink::begin_object(std::size_t) { open(pyapi::check(PyDict_New()), false); }

void PySink::byte_values(std::span<const std::uint8_t> bytes) {
    // The interpreter keeps one object of each small int; they are taken once and kept for the process.
    static const std::array<PyObject*, 256> small_ints = [] {
        std::array<PyObject*, 256> made{};
        for (std::size_t value = 0; value < made.size(); ++value) made[value] = pyapi::to_python(value).release();
        return made;
    }();
    pyapi::Ref list = pyapi::check(PyList_New(static_cast<Py_ssize_t>(bytes.size())));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        PyObject* item = small_ints[bytes[i]];
        // PyList_SetItem steals one reference and the cache keeps its own, so each use adds one.
        Py_INCREF(item);
        pyapi::check(PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item));  // steals the reference
    }
    add(std::move(list));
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
