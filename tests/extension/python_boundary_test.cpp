// The binding layer inside an embedded interpreter: JSON values and key-pair infos as Python objects (checked
// against Python's own json module), the translation of C++ failures into Python exceptions, and the blocking
// helper's first use of the shared worker pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/json/strict_parser.hpp"
#include "core/keyring/keyring.hpp"
#include "core/panic.hpp"
#include "core/runtime/memory.hpp"
#include "core/runtime/worker_pool.hpp"
#include "extension/json_to_py.hpp"
#include "extension/pyapi/blocking.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/pyapi/convert.hpp"
#include "extension/velmo_exception.hpp"
#include "tests/extension/embedded_python.hpp"

namespace velmo::extension {
namespace {

using testing::error_of;
using testing::python_json_loads;
using testing::repr_of;

// Each text goes through the strict parser and the conversion, then is compared with what Python's
// json.loads makes of the same text.
TEST(JsonValueToPy, MatchesPythonJson) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The rows cover integers past the signed 64-bit range, a float with no fraction, escapes and
    // surrogate pairs, key order, and a repeated key, which json.loads keeps at its first place
    // with its last value: {'a': 3, 'b': 2}.
    const Case cases[] = {
        {"u64-max", "18446744073709551615"},
        {"minus-one", "-1"},
        {"i64-max", "9223372036854775807"},
        {"i64-min", "-9223372036854775808"},
        {"float-one-stays-float", "1.0"},
        {"exponent", "1e300"},
        {"literals", "[true, false, null]"},
        {"text", R"(["a\u00e9\n", "\ud83d\ude00"])"},
        {"stored-key-order", R"({"b": 1, "a": [2, {"d": null, "c": 3}]})"},
        {"repeated-key-first-place-last-value", R"({"a": 1, "b": 2, "a": 3})"},
        {"empty", R"([[], {}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pyapi::Ref ours = json_value_to_py(json::parse_strict(c.text));
        pyapi::Ref expected = python_json_loads(c.text);
        // Compared by repr rather than by ==, since Python's == finds 1 equal to 1.0 and ignores
        // dict key order, and both must match here.
        EXPECT_EQ(repr_of(ours.get()), repr_of(expected.get()));
    }
}

// Arrays nested `depth` levels deep: depth 1 gives [], depth 3 gives [[[]]]; the loop wraps
// depth-1 times, so depth 0 also gives [].
nlohmann::ordered_json nested_arrays(std::size_t depth) {
    nlohmann::ordered_json value = nlohmann::ordered_json::array();
    for (std::size_t level = 1; level < depth; ++level) value = nlohmann::ordered_json::array({std::move(value)});
    return value;
}

TEST(JsonValueToPy, BoundsNesting) {
    // Exactly MAX_NESTING_DEPTH levels still converts; one level more must raise.
    pyapi::Ref deepest = json_value_to_py(nested_arrays(json::MAX_NESTING_DEPTH));
    EXPECT_TRUE(PyList_Check(deepest.get()));
    // error_of runs the callable and gives the Python error it raised as "Type: message", or "<no
    // error>"; the message shows the limit is 128.
    EXPECT_EQ(error_of([] { return json_value_to_py(nested_arrays(json::MAX_NESTING_DEPTH + 1)); }),
              "VelmoException: JSON nesting is deeper than 128 levels");
}

// A list that is lent stays as it was; one that is handed over lets go of each element once converted (more than
// one release's worth here), and both give the same Python list.
TEST(ListToPy, AHandedOverListLetsGoOfItsElements) {
    // Three more elements than the release interval, so the handed-over list passes at least one
    // release point and then has some left over.
    const std::size_t count = runtime::MIN_RELEASE_INTERVAL + 3;
    std::vector<std::string> lent(count, std::string(40, 'k'));
    lent.back() = "last";
    std::vector<std::string> handed = lent;

    pyapi::Ref from_lent = pyapi::to_python(lent);
    pyapi::Ref from_handed = pyapi::to_python(std::move(handed));
    EXPECT_EQ(PyObject_RichCompareBool(from_lent.get(), from_handed.get(), Py_EQ), 1);
    EXPECT_EQ(PyList_Size(from_handed.get()), static_cast<Py_ssize_t>(count));
    EXPECT_EQ(repr_of(PyList_GetItem(from_handed.get(), static_cast<Py_ssize_t>(count - 1))), "'last'");
    EXPECT_EQ(lent.back(), "last");
    ASSERT_EQ(handed.size(), count);  // the elements are let go of, the list itself stays the caller's
    EXPECT_TRUE(std::all_of(handed.begin(), handed.end(), [](const std::string& text) { return text.empty(); }));
}

// The pubkey is all zero but its last byte, 7, and the index is the largest 32-bit value, so
// neither is cut down on the way to Python.
TEST(DerivedKeypairInfoToPy, KeysInOrderWithStoredText) {
    ledger::Pubkey::Array bytes{};
    bytes[31] = 7;
    const keyring::DerivedKeypairInfo with_path{"stored text", "m/44'/756'/0'/0'", ledger::Pubkey(bytes), 4294967295U};
    // The repr of 32 bytes: 31 shown as \x00, then \x07 inside b'...'.
    std::string expected_pubkey = "b'";
    for (int i = 0; i < 31; ++i) expected_pubkey += "\\x00";
    expected_pubkey += "\\x07'";
    // Keys come in a fixed order; pubkeyString is the stored text, not text made from the bytes,
    // and Python's repr puts the path in double quotes because it holds single quotes.
    EXPECT_EQ(repr_of(derived_keypair_info_to_py(with_path).get()),
              "{'index': 4294967295, 'pubkey': " + expected_pubkey +
                  ", 'pubkeyString': 'stored text', 'derivationPath': \"m/44'/756'/0'/0'\"}");

    const keyring::DerivedKeypairInfo without_path{"x", std::nullopt, ledger::Pubkey(), 0};
    pyapi::Ref dict = derived_keypair_info_to_py(without_path);
    // With no path the key is still present and holds None; the borrowed item is compared by
    // pointer with Py_None.
    EXPECT_EQ(PyDict_GetItemString(dict.get(), "derivationPath"), Py_None);
}

TEST(Boundary, PanicIsABaseExceptionOutsideTheModule) {
    // A Panic thrown inside the callable reaches Python as PanicException with the same message.
    EXPECT_EQ(error_of([]() -> pyapi::Ref { throw velmo::Panic("overflow when compiling message keys"); }),
              "PanicException: overflow when compiling message keys");
    PyObject* type = pyapi::panic_exception_type();
    EXPECT_EQ(type, pyapi::panic_exception_type());  // one type for the process
    // A subclass of BaseException but not of Exception, so a Python `except Exception` does not
    // catch a panic.
    EXPECT_EQ(PyObject_IsSubclass(type, PyExc_BaseException), 1);
    EXPECT_EQ(PyObject_IsSubclass(type, PyExc_Exception), 0);
    pyapi::Ref module = pyapi::check(PyObject_GetAttrString(type, "__module__"));
    EXPECT_EQ(pyapi::FromPython<std::string>::convert(module.get()), "velmo_py_cdk");
}

/// A class made only by the test below, twice: once whole, once with a class attribute that cannot be made (it
/// stands for anything that stops CPython making a class).
struct UnmadeObject {
    static constexpr const char* PYTHON_NAME = "Unmade";
    static PyTypeObject* python_type();
};

pyapi::Ref unmade_class(const pyapi::ClassAttribute* attributes) {
    // The new type is stolen into a Ref, so the Ref alone holds the reference that create_type
    // gave back.
    return pyapi::Ref::steal(reinterpret_cast<PyObject*>(pyapi::create_type<UnmadeObject>({.attributes = attributes})));
}

TEST(Boundary, AClassThatCannotBeMadeIsAPanic) {
    // An attribute whose factory raises ValueError, ended by END_OF_ATTRIBUTES.
    static const pyapi::ClassAttribute refused[] = {
        {"member", [](PyTypeObject*) -> pyapi::Ref { pyapi::raise(PyExc_ValueError, "refused"); }},
        pyapi::END_OF_ATTRIBUTES};
    // Without attributes the class is made, so the failure below is caused by the refused
    // attribute alone.
    EXPECT_EQ(error_of([] { return unmade_class(nullptr); }), "<no error>");
    EXPECT_EQ(error_of([] { return unmade_class(refused); }),
              "PanicException: An error occurred while initializing class Unmade");
}

TEST(Boundary, EachFailureBecomesItsPythonError) {
    // bad_alloc becomes MemoryError with an empty message, and a VelmoError becomes VelmoException
    // with "[Category:code]" before its detail, the same code the mapping table gives (3001).
    EXPECT_EQ(error_of([]() -> pyapi::Ref { throw std::bad_alloc(); }), "MemoryError: ");
    EXPECT_EQ(error_of([]() -> pyapi::Ref { throw error::VelmoError::keyring("Keyring not found: main"); }),
              "VelmoException: [Wallet:3001] Keyring not found: main");
    // Any other C++ exception becomes a PanicException with its what() after a fixed prefix.
    EXPECT_EQ(error_of([]() -> pyapi::Ref { throw std::runtime_error("stray"); }),
              "PanicException: unexpected C++ exception: stray");
}

TEST(Boundary, SharedRuntimeFailureIsAPanicAndTheNextCallRetries) {
    // The test needs a process in which the shared runtime has not been made yet, since only its
    // first creation can be made to fail.
    ASSERT_FALSE(runtime::shared_runtime_made());
    runtime::fail_next_shared_runtime_creation("Resource temporarily unavailable (os error 11)");
    // run_blocking's first use is what creates the shared runtime.
    const auto blocking_call = [] { return pyapi::run_blocking([] { return pyapi::to_python(true); }); };
    const std::string failure = error_of(blocking_call);
    // rfind(..., 0) == 0 checks only the prefix, so text after the given reason may vary.
    EXPECT_EQ(failure.rfind("PanicException: Failed to create the shared runtime: Resource temporarily unavailable "
                            "(os error 11)",
                            0),
              0U)
        << failure;
    // A failed creation leaves no runtime behind, so the next blocking call tries again and
    // succeeds.
    EXPECT_FALSE(runtime::shared_runtime_made());
    EXPECT_EQ(error_of(blocking_call), "<no error>");
    EXPECT_TRUE(runtime::shared_runtime_made());
}

}  // namespace
}  // namespace velmo::extension
