// Rows of the binding layer inside an embedded interpreter: a blocking service method over a kit-like service
// (its own reference to the service, argument conversion before the runtime is made, results through
// ToPython, the row options result_as and error_path), a kit record returned as a dict (checked against
// Python's json module), the results whose conversion pauses the collector (through module-function rows too),
// and an enumeration-like class with a class attribute and int().
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/error/velmo_error.hpp"
#include "core/json/record.hpp"
#include "core/panic.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/text/debug_quoted.hpp"
#include "extension/json_to_py.hpp"
#include "extension/pyapi/class_builder.hpp"
#include "extension/secret_arguments.hpp"
#include "extension/velmo_exception.hpp"
#include "tests/extension/embedded_python.hpp"

namespace velmo::extension {
namespace {

using testing::python_eval;
using testing::python_json_loads;
using testing::repr_of;
using testing::take_error;

struct Inner {
    std::uint64_t slot = 0;
    std::optional<std::string> note;

    static constexpr std::string_view kName = "Inner";
    static constexpr auto fields() {
        return std::tuple{json::field("slot", &Inner::slot), json::field("note", &Inner::note)};
    }
};

struct Sample {
    std::string name;
    Inner inner;
    std::vector<std::int32_t> values;

    static constexpr std::string_view kName = "Sample";
    static constexpr auto fields() {
        return std::tuple{json::field("name", &Sample::name), json::field("inner", &Sample::inner),
                          json::field("values", &Sample::values)};
    }
};

/// A text that Python sees in its debug form, as a row asks with result_as<Quoted>.
struct Quoted {
    std::string text;
};

/// Results that Python sees as whether the cyclic collector was on while they were converted: one whose conversion
/// says nothing of containers, as a result type new to the binding would, and one that says it makes none.
struct CollectorStateUnsaid {};
struct CollectorStateWithoutContainers {};

/// A result type new to the binding that makes a tuple and says nothing of containers.
struct Coordinates {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

}  // namespace
}  // namespace velmo::extension

template <>
struct velmo::pyapi::ToPython<velmo::extension::Quoted> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const extension::Quoted& quoted) { return to_python(text::debug_quoted(quoted.text)); }
};

template <>
struct velmo::pyapi::ToPython<velmo::extension::CollectorStateUnsaid> {
    static Ref convert(extension::CollectorStateUnsaid) { return to_python(PyGC_IsEnabled() != 0); }
};

template <>
struct velmo::pyapi::ToPython<velmo::extension::CollectorStateWithoutContainers> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(extension::CollectorStateWithoutContainers) { return to_python(PyGC_IsEnabled() != 0); }
};

template <>
struct velmo::pyapi::ToPython<velmo::extension::Coordinates> {
    static Ref convert(const extension::Coordinates& point) { return to_python(std::pair{point.x, point.y}); }
};

namespace velmo::extension {
namespace {

/// A kit-like service: it notes how many references to it exist while one of its operations runs.
class Service {
public:
    std::weak_ptr<Service> self;
    long references_seen = 0;

    std::string repeat(std::string_view text, std::uint32_t times) {
        note_references();
        std::string out;
        for (std::uint32_t i = 0; i < times; ++i) out += text;
        return out;
    }
    Sample sample(std::string_view name) const { return Sample{std::string(name), Inner{7, std::nullopt}, {-1, 2}}; }
    std::vector<std::optional<Sample>> samples(std::uint32_t count) const {
        std::vector<std::optional<Sample>> out(count);
        if (count > 0) out.front() = sample("first");
        return out;
    }
    std::size_t byte_count(crypto::ByteView bytes) const { return bytes.size(); }
    std::string fail(std::string_view message) const {
        throw error::VelmoError::rpc(error::RpcErrorDetails{std::nullopt, 0, std::string(message)});
    }
    std::string break_invariant(std::string_view message) const { throw Panic(std::string(message)); }

private:
    void note_references() { references_seen = self.lock().use_count() - 1; }  // less the lock's own
};

/// An operation whose other argument the method fixes itself: a function that takes the service first.
std::string twice(Service& service, std::string_view text) { return service.repeat(text, 2); }

struct ServiceObject {
    static constexpr const char* PYTHON_NAME = "Service";
    static PyTypeObject* python_type();
    std::shared_ptr<Service> service;
};

PyTypeObject* ServiceObject::python_type() {
    using S = ServiceObject;
    static PyMethodDef methods[] = {
        pyapi::service_method<S, "repeat", &Service::repeat, "text", "times">("Repeat a text"),
        pyapi::service_method<S, "twice", &twice, "text">("Repeat a text twice"),
        pyapi::service_method<S, "sample", &Service::sample, "name">("One record"),
        pyapi::service_method<S, "samples", &Service::samples, "count">("Records, the first present"),
        pyapi::service_method<S, "byte_count", &Service::byte_count, "bytes">("Count bytes"),
        pyapi::service_method<S, "quoted", &Service::repeat, "text", "times">("Debug form", pyapi::result_as<Quoted>),
        pyapi::service_method<S, "fail", &Service::fail, "message">("Bracketed text"),
        pyapi::service_method<S, "fail_plainly", &Service::fail, "message">(
            "Display text", pyapi::error_path<&raise_display_text>),
        pyapi::service_method<S, "fail_named", &Service::fail, "message">(
            "Bracketed text after the type's name", pyapi::error_path<&raise_named_bracketed_text>),
        pyapi::service_method<S, "break_invariant", &Service::break_invariant, "message">("A panic"),
        pyapi::service_method<S, "break_invariant_plainly", &Service::break_invariant, "message">(
            "A panic on a row's own error path", pyapi::error_path<&raise_display_text>),
        pyapi::END_OF_METHODS,
    };
    static PyTypeObject* const type = pyapi::create_type<ServiceObject>({.doc = "A test service", .methods = methods});
    return type;
}

/// A class with the shape of an enumeration of one member: `Loader.RiscV`, int() 0.
struct LoaderObject {
    static constexpr const char* PYTHON_NAME = "Loader";
    static PyTypeObject* python_type();
    std::uint32_t index = 0;
};

LoaderObject risc_v() { return {0}; }
std::uint32_t loader_index(const LoaderObject& self) { return self.index; }

PyTypeObject* LoaderObject::python_type() {
    static const PyType_Slot slots[] = {pyapi::int_slot<&loader_index>(), pyapi::END_OF_SLOTS};
    static const pyapi::ClassAttribute attributes[] = {pyapi::class_attribute<LoaderObject, "RiscV", &risc_v>(),
                                                       pyapi::END_OF_ATTRIBUTES};
    static PyTypeObject* const type =
        pyapi::create_type<LoaderObject>({.doc = "A loader", .slots = slots, .attributes = attributes});
    return type;
}

class ServiceRows : public ::testing::Test {
protected:
    void SetUp() override {
        auto service = std::make_shared<Service>();
        service->self = service;
        m_service = service.get();
        m_object = pyapi::new_instance(ServiceObject{std::move(service)});
    }

    /// The method's result as its repr, or the error it raised as "TypeName: text".
    std::string call(const char* method, const std::string& arguments) {
        pyapi::Ref bound = pyapi::check(PyObject_GetAttrString(m_object.get(), method));
        pyapi::Ref args = python_eval("(" + arguments + ")");
        pyapi::Ref result = pyapi::Ref::steal(PyObject_CallObject(bound.get(), args.get()));
        return result ? repr_of(result.get()) : take_error();
    }

    Service* m_service = nullptr;
    pyapi::Ref m_object;
};

TEST_F(ServiceRows, ConversionFailureComesFirstAndMakesNoRuntime) {
    // Each test runs in a process of its own, so nothing has made the shared pool yet.
    ASSERT_FALSE(runtime::shared_runtime_made());
    EXPECT_EQ(call("repeat", "'a', -1,"), "OverflowError: out of range integral type conversion attempted");
    EXPECT_EQ(call("repeat", "b'a', 1,"), "TypeError: 'bytes' object cannot be converted to 'str'");
    EXPECT_EQ(call("repeat", "'a',"), "TypeError: Service.repeat() missing required argument 'times' (pos 2)");
    EXPECT_FALSE(runtime::shared_runtime_made());
    EXPECT_EQ(call("repeat", "'ab', 2,"), "'abab'");
    EXPECT_TRUE(runtime::shared_runtime_made());
}

TEST_F(ServiceRows, TheCallHoldsItsOwnReferenceToTheService) {
    EXPECT_EQ(call("repeat", "'x', 1,"), "'x'");
    EXPECT_EQ(m_service->references_seen, 2);  // the object's and the call's
    EXPECT_EQ(m_service->self.use_count(), 1);  // the call's is gone again
}

TEST_F(ServiceRows, AFunctionTakingTheServiceFirstBindsTheRestOfItsParameters) {
    EXPECT_EQ(call("twice", "'ab',"), "'abab'");
    EXPECT_EQ(m_service->references_seen, 2);
    EXPECT_EQ(call("twice", "'ab', 2,"), "TypeError: Service.twice() takes exactly 1 argument (2 given)");
    pyapi::Ref method = pyapi::check(PyObject_GetAttrString(m_object.get(), "twice"));
    pyapi::Ref signature = pyapi::check(PyObject_GetAttrString(method.get(), "__text_signature__"));
    EXPECT_EQ(repr_of(signature.get()), "'($self, text)'");
}

TEST_F(ServiceRows, RecordsBecomeDictsInWrittenOrder) {
    const std::string first = R"({"name": "first", "inner": {"slot": 7, "note": null}, "values": [-1, 2]})";
    EXPECT_EQ(call("sample", "'first',"), repr_of(python_json_loads(first).get()));
    EXPECT_EQ(call("samples", "3,"), repr_of(python_json_loads("[" + first + ", null, null]").get()));
    EXPECT_EQ(call("samples", "0,"), "[]");
}

TEST_F(ServiceRows, AViewParameterIsHeldForTheCall) {
    EXPECT_EQ(call("byte_count", "b'abc',"), "3");
    EXPECT_EQ(call("byte_count", "[1, 2, 3, 4],"), "4");
    EXPECT_EQ(call("byte_count", "'abc',"), "TypeError: 'str' object cannot be converted to 'bytes'");
}

TEST_F(ServiceRows, OptionsChooseTheResultClassAndTheErrorPath) {
    EXPECT_EQ(call("quoted", "'a\"\\n', 1,"), repr_of(python_eval(R"('"a\\"\\n"')").get()));
    EXPECT_EQ(call("fail", "'boom',"), "VelmoException: [Network:2003] boom");
    EXPECT_EQ(call("fail_plainly", "'boom',"), "VelmoException: RPC error: boom");
    EXPECT_EQ(call("fail_named", "'boom',"), "VelmoException: VelmoException: [Network:2003] boom");
}

TEST_F(ServiceRows, ABrokenInvariantIsThePanicExceptionOnEveryErrorPath) {
    EXPECT_EQ(call("break_invariant", "'broken',"), "PanicException: broken");
    EXPECT_EQ(call("break_invariant_plainly", "'broken',"), "PanicException: broken");
}

// The results whose conversion holds the cyclic collector off: every one but those whose conversion says it makes
// no lists, dicts or tuples (for a number the pause would add about a tenth to the call).
TEST(ResultConversion, ResultsPauseTheCollectorUnlessTheyMakeNoContainers) {
    struct Case {
        const char* name;
        bool pauses;
        bool expected;
    };
    const Case cases[] = {
        {"int", pyapi::CONVERSION_MAKES_CONTAINERS<std::uint64_t>, false},
        {"bool", pyapi::CONVERSION_MAKES_CONTAINERS<bool>, false},
        {"str", pyapi::CONVERSION_MAKES_CONTAINERS<std::string>, false},
        {"bytes", pyapi::CONVERSION_MAKES_CONTAINERS<std::vector<std::uint8_t>>, false},
        {"none-or-int", pyapi::CONVERSION_MAKES_CONTAINERS<std::optional<std::uint64_t>>, false},
        {"own-class", pyapi::CONVERSION_MAKES_CONTAINERS<LoaderObject>, false},
        {"own-result-class", pyapi::CONVERSION_MAKES_CONTAINERS<Quoted>, false},
        {"list", pyapi::CONVERSION_MAKES_CONTAINERS<std::vector<std::string>>, true},
        {"record", pyapi::CONVERSION_MAKES_CONTAINERS<Sample>, true},
        {"none-or-record", pyapi::CONVERSION_MAKES_CONTAINERS<std::optional<Sample>>, true},
        {"tuple", pyapi::CONVERSION_MAKES_CONTAINERS<std::pair<std::string, std::uint64_t>>, true},
        {"key-pair-info", pyapi::CONVERSION_MAKES_CONTAINERS<keyring::DerivedKeypairInfo>, true},
        {"new-type-saying-nothing", pyapi::CONVERSION_MAKES_CONTAINERS<Coordinates>, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pauses, c.expected);
    }
}

CollectorStateUnsaid collector_state_unsaid() { return {}; }
CollectorStateWithoutContainers collector_state_without_containers() { return {}; }

// Through module-function rows, with the collector on: a result that says nothing is converted with the collector
// paused, one without containers with the collector as the caller had it, and the caller's setting is back after
// either.
TEST(ResultConversion, AResultThatSaysNothingIsConvertedWithTheCollectorPaused) {
    static PyMethodDef rows[] = {
        pyapi::function<"collector_state_unsaid", &collector_state_unsaid>("Unsaid"),
        pyapi::function<"collector_state_without_containers", &collector_state_without_containers>("None made"),
    };
    struct Case {
        const char* name;
        PyMethodDef* row;
        std::string expected;
    };
    const Case cases[] = {
        {"says-nothing", &rows[0], "False"},
        {"makes-no-containers", &rows[1], "True"},
    };
    ASSERT_EQ(PyGC_Enable(), 1);  // on already, as in a fresh interpreter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pyapi::Ref function = pyapi::check(PyCFunction_New(c.row, nullptr));
        pyapi::Ref result = pyapi::Ref::steal(PyObject_CallNoArgs(function.get()));
        EXPECT_EQ(result ? repr_of(result.get()) : take_error(), c.expected);
        EXPECT_EQ(PyGC_IsEnabled(), 1);
    }
}

TEST(ClassAttributes, AnEnumerationMemberIsAnInstanceWithAnInt) {
    auto* cls = reinterpret_cast<PyObject*>(LoaderObject::python_type());
    pyapi::Ref member = pyapi::check(PyObject_GetAttrString(cls, "RiscV"));
    EXPECT_EQ(reinterpret_cast<PyObject*>(Py_TYPE(member.get())), cls);
    pyapi::Ref number = pyapi::check(PyNumber_Long(member.get()));
    EXPECT_EQ(repr_of(number.get()), "0");
}

}  // namespace
}  // namespace velmo::extension
