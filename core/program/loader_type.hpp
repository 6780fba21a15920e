#pragma once
// The loader program that receives a deployment.
#include <cstdint>

namespace velmo::program {

enum class LoaderType : std::uint8_t {
    RiscV = 0,      ///< the RISC-V loader, the default; every PVM program goes to it
    RexWasmV1 = 1,  ///< the RexWasmV1 loader, for WebAssembly components and program tables of them
};

}  // namespace velmo::program
