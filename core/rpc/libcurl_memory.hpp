#pragma once
// libcurl's own memory, watched: libcurl reports a line of a reply head or of a chunked body's trailer that it refuses
// for its length as memory that ran out, so the kit hands it allocation functions that count the allocations that
// fail. An exchange that ends as out of memory while none failed was refused, not starved.
#include <cstdint>
#include <optional>

#include <curl/curl.h>

namespace velmo::rpc::libcurl_memory {

/// Initialises libcurl for the process with the counting allocation functions, once (later calls return the first
/// call's code). Something else in the process that initialised libcurl before keeps libcurl's own functions.
[[nodiscard]] CURLcode initialise();

/// How many of libcurl's allocations have failed in this process so far; none when libcurl does not use the
/// counting functions, which can then tell nothing.
[[nodiscard]] std::optional<std::uint64_t> failed_allocations() noexcept;

}  // namespace velmo::rpc::libcurl_memory
