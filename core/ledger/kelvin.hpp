#pragma once
// Amounts: the kelvin is the smallest unit of the native token VMO, and amounts are unsigned 64-bit counts of it.
#include <cstdint>

namespace velmo::ledger {

inline constexpr std::uint64_t KELVIN_PER_VMO = 1'000'000'000;
/// The same as a double, for amounts that Python gives in VMO as floats.
inline constexpr double KELVIN_PER_VMO_FLOAT = static_cast<double>(KELVIN_PER_VMO);

}  // namespace velmo::ledger
