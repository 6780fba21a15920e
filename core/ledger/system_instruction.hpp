#pragma once
// The system program: its id and the two instructions the kit builds, create-account and transfer. The data is
// a u32 tag followed by the tag's fields in the instruction data layout.
#include <cstddef>
#include <cstdint>

#include "core/ledger/instruction.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger::system_program {

/// The all-zero key, "11111111111111111111111111111111".
inline constexpr Pubkey ID{};

/// The tags the kit builds; the program knows 13 (0 to 12).
enum class SystemInstructionTag : std::uint32_t { CreateAccount = 0, Transfer = 2 };

/// Tag, kelvins, space, owner.
inline constexpr std::size_t CREATE_ACCOUNT_DATA_BYTES = 52;
/// Tag, kelvins.
inline constexpr std::size_t TRANSFER_DATA_BYTES = 12;

namespace instruction {

/// Creates `to` with `kelvins` from `from`, `space` bytes of data and owner `owner`; both accounts sign and are
/// written.
Instruction create_account(const Pubkey& from, const Pubkey& to, std::uint64_t kelvins, std::uint64_t space,
                           const Pubkey& owner);

/// Moves `kelvins` from `from` (signer, writable) to `to` (writable).
Instruction transfer(const Pubkey& from, const Pubkey& to, std::uint64_t kelvins);

}  // namespace instruction

}  // namespace velmo::ledger::system_program
