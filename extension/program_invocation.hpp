#pragma once
// Python:
//     class PyProgramInvocation     # PyProgramInvocation(program_id): one call of a deployed program, used once
#include <optional>

#include "core/program/invocation.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct ProgramInvocationObject {
    static constexpr const char* PYTHON_NAME = "PyProgramInvocation";
    static PyTypeObject* python_type();
    /// Present until a terminal method takes it: absent means consumed.
    std::optional<program::ProgramInvocation> invocation;
};

}  // namespace velmo::extension
