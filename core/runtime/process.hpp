#pragma once
// Which process runs the code, as far as state made before a fork() is concerned. A child of fork() inherits its
// parent's memory but not its threads, and shares its open connections: the owners of threads and connections
// stamp them with the process they were made in and, before each use, check that the stamp is still this
// process's. The stamp is compared on every call, so it costs no system call (getpid() does).
#include <cstdint>

namespace velmo::runtime {

/// A number that stays the same within one process and differs in the child of every fork() from everything made
/// before the fork. Never fails.
[[nodiscard]] std::uint64_t process_generation() noexcept;

}  // namespace velmo::runtime
