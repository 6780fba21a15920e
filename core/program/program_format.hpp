#pragma once
// What a program file may hold: a PVM program, a WebAssembly binary, or a program table whose every entry points
// at a WebAssembly component. The signatures are compared as raw bytes at offset 0 of the file or of an entry.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/crypto/bytes.hpp"

namespace velmo::program {

/// A zero byte, then "asm": any WebAssembly binary, core module or component.
inline constexpr std::array<crypto::Byte, 4> WASM_MAGIC{0x00, 0x61, 0x73, 0x6d};
/// The WebAssembly magic, then version 13 and layer 1 (each u16 little-endian): a WebAssembly component.
inline constexpr std::array<crypto::Byte, 8> WASM_COMPONENT_HEADER{0x00, 0x61, 0x73, 0x6d, 0x0d, 0x00, 0x01, 0x00};
/// "PVM", then a zero byte: a PVM program for the RISC-V loader.
inline constexpr std::array<crypto::Byte, 4> PVM_MAGIC{0x50, 0x56, 0x4d, 0x00};

/// The largest program the kit deploys: the loader instructions carry a program's length and every write offset
/// as u32, so a larger program would wrap them and overwrite its own start.
inline constexpr std::uint64_t MAX_PROGRAM_BYTES = UINT32_MAX;

[[nodiscard]] bool starts_with_pvm_magic(crypto::ByteView bytes) noexcept;
[[nodiscard]] bool starts_with_wasm_component_header(crypto::ByteView bytes) noexcept;

/// Accepts `bytes` when they begin with the WebAssembly or the PVM magic, or when they hold a program table of at
/// least one entry whose every entry's offset starts a WebAssembly component header inside `bytes` (entry lengths,
/// hashes and the bytes around the programs are not examined). Throws VelmoError InvalidInput
/// messages::PROGRAM_FILE_EMPTY, PROGRAM_FILE_TOO_SMALL (1 to 3 bytes) or messages::invalid_format naming the first
/// four bytes.
void check_program_format(crypto::ByteView bytes);

}  // namespace velmo::program
