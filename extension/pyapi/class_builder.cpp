#include "extension/pyapi/class_builder.hpp"

#include <deque>
#include <string>

namespace velmo::pyapi {

namespace {
constexpr const char* CLASS_FAILED = "An error occurred while initializing class ";

// CPython 3.11 keeps a pointer to a type's qualified name (it copies the documentation), and the types live for the
// process, so the names do too: kept in one list that is never freed, where a leak checker sees them still in use.
// Types are built with the interpreter lock held, which orders the additions.
const char* kept_for_the_process(std::string name) {
    static auto* const names = new std::deque<std::string>();  // push_back moves no element, so each text stays put
    return names->emplace_back(std::move(name)).c_str();
}
}  // namespace

PyTypeObject* detail::build_type(const char* python_name, int basicsize, destructor dealloc,
                                 const ClassSpec& spec) {
    const char* qualified = kept_for_the_process(std::string(MODULE_QUALIFIER) + python_name);

    std::string doc;
    if (spec.constructor.slot != nullptr) {
        doc = documentation(python_name,
                            text_signature(spec.constructor.parameters, spec.constructor.count, false), spec.doc);
    } else {
        doc = spec.doc;
    }

    std::vector<PyType_Slot> slots{
        {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
        {Py_tp_doc, const_cast<char*>(doc.c_str())},
    };
    if (spec.constructor.slot != nullptr) slots.push_back({Py_tp_new, reinterpret_cast<void*>(spec.constructor.slot)});
    if (spec.methods != nullptr) slots.push_back({Py_tp_methods, spec.methods});
    if (spec.properties != nullptr) slots.push_back({Py_tp_getset, spec.properties});
    for (const PyType_Slot* slot = spec.slots; slot != nullptr && slot->slot != 0; ++slot) slots.push_back(*slot);
    slots.push_back(END_OF_SLOTS);

    unsigned int flags = Py_TPFLAGS_DEFAULT;
    if (spec.constructor.slot == nullptr) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
    PyType_Spec type_spec{qualified, basicsize, 0, flags, slots.data()};
    Ref type = Ref::steal(PyType_FromSpec(&type_spec));
    try {
        if (!type) throw PythonError{};
        // The values may be instances of the class itself, so they are made once it exists.
        for (const ClassAttribute* attribute = spec.attributes; attribute != nullptr && attribute->name != nullptr;
             ++attribute) {
            const Ref value = attribute->make(reinterpret_cast<PyTypeObject*>(type.get()));
            check(PyObject_SetAttrString(type.get(), attribute->name, value.get()));
        }
    } catch (const PythonError&) {
        PyErr_Clear();
        set_panic((CLASS_FAILED + std::string(python_name)).c_str());
        throw;
    }
    return reinterpret_cast<PyTypeObject*>(type.release());  // kept for the life of the process
}

}  // namespace velmo::pyapi
