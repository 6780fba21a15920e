#pragma once
// The two loader programs, RexWasmV1 and RISC-V: their ids and the instructions that fill a buffer account with
// a program's bytes and deploy it. Both loaders share one data layout: a u32 tag, then the tag's fields.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

/// The tags the kit builds; tag 1 (three u32 values) and tags 5 and 6 (no fields) exist but are never built.
enum class LoaderInstructionTag : std::uint32_t { Write = 0, SetProgramLength = 2, Deploy = 3, Retract = 4 };

/// Tag, offset, the bytes' u64 length; the bytes follow.
inline constexpr std::size_t LOADER_WRITE_HEADER_BYTES = 16;
/// Tag, length.
inline constexpr std::size_t LOADER_SET_PROGRAM_LENGTH_DATA_BYTES = 8;
/// Tag alone (deploy, retract).
inline constexpr std::size_t LOADER_TAG_ONLY_DATA_BYTES = 4;

namespace rex_wasm_v1_loader {

/// "RexWasmV1Loader1111111111111111111111111111".
inline constexpr Pubkey ID{Pubkey::Array{0x06, 0x50, 0xdb, 0x8c, 0x95, 0x21, 0x33, 0xa8, 0x6a, 0xdb, 0xc7,
                                         0xb8, 0x06, 0x4c, 0x27, 0xef, 0xe2, 0xf8, 0x46, 0x0e, 0xd7, 0xb6,
                                         0x58, 0x7a, 0x57, 0xab, 0xd9, 0xe1, 0xb0, 0x00, 0x00, 0x00}};

namespace instruction {

/// Two instructions, in order: the system program's create_account of `buffer` (funded by `payer` with
/// `kelvins`, space 0, owned by this loader), then set_program_length(buffer, authority, length, recipient).
std::vector<Instruction> create_buffer(const Pubkey& payer, const Pubkey& buffer, std::uint64_t kelvins,
                                       const Pubkey& authority, std::uint32_t length, const Pubkey& recipient);
/// Accounts: buffer (writable), authority (signer), recipient (writable).
Instruction set_program_length(const Pubkey& buffer, const Pubkey& authority, std::uint32_t length,
                               const Pubkey& recipient);
/// Writes `bytes` at `offset` of the buffer. Accounts: buffer (writable), authority (signer).
Instruction write(const Pubkey& buffer, const Pubkey& authority, std::uint32_t offset, crypto::ByteView bytes);
/// Accounts: buffer (writable), authority (signer).
Instruction deploy(const Pubkey& buffer, const Pubkey& authority);
/// Accounts: buffer (writable), authority (signer).
Instruction retract(const Pubkey& buffer, const Pubkey& authority);

}  // namespace instruction

}  // namespace rex_wasm_v1_loader

namespace risc_v_loader {

/// "RiscVLoader11111111111111111111111111111111".
inline constexpr Pubkey ID{Pubkey::Array{0x06, 0x55, 0x48, 0xf1, 0xba, 0x78, 0xcb, 0x52, 0x7f, 0x00, 0xe2,
                                         0xb3, 0xe7, 0x1a, 0xea, 0x5f, 0x32, 0x4a, 0xca, 0xa5, 0xe7, 0xbb,
                                         0x7a, 0xaf, 0x18, 0x88, 0x1a, 0x8b, 0x00, 0x00, 0x00, 0x00}};

/// The same builders as the RexWasmV1 loader's, for the RISC-V loader's id.
struct RiscVLoaderInstruction {
    static std::vector<Instruction> create_buffer(const Pubkey& payer, const Pubkey& buffer, std::uint64_t kelvins,
                                                  const Pubkey& authority, std::uint32_t length,
                                                  const Pubkey& recipient);
    static Instruction set_program_length(const Pubkey& buffer, const Pubkey& authority, std::uint32_t length,
                                          const Pubkey& recipient);
    static Instruction write(const Pubkey& buffer, const Pubkey& authority, std::uint32_t offset,
                             crypto::ByteView bytes);
    static Instruction deploy(const Pubkey& buffer, const Pubkey& authority);
    static Instruction retract(const Pubkey& buffer, const Pubkey& authority);
};

}  // namespace risc_v_loader

}  // namespace velmo::ledger
