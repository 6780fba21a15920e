#pragma once
// Python:
//     class PyProgramDeployment     # PyProgramDeployment(program_path): one deployment of a program file, used once
//     class PyLoaderType            # the loader a deployment targets: the one member PyLoaderType.RiscV
#include <optional>
#include <string>

#include "core/program/deployment.hpp"
#include "core/program/loader_type.hpp"
#include "core/program/source.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct ProgramDeploymentObject {
    static constexpr const char* PYTHON_NAME = "PyProgramDeployment";
    static PyTypeObject* python_type();
    /// The path as given; it names the deployment in the consumed texts, also once the deployment is gone.
    std::string program_path;
    /// Present until a deploy method takes it: absent means consumed.
    std::optional<program::ProgramDeployment<program::FileProgramDataSource>> deployment;
};

struct LoaderTypeObject {
    static constexpr const char* PYTHON_NAME = "PyLoaderType";
    static PyTypeObject* python_type();
    program::LoaderType loader_type;
};

}  // namespace velmo::extension
