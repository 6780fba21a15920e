#pragma once
// Base64 text: the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "=" padding, the form in which signed
// transactions travel to the node.
#include <string>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// Four characters for every three bytes, the last group padded with "=" to four; the empty input gives the
/// empty text. Cannot fail.
std::string base64_encode(ByteView bytes);

}  // namespace velmo::crypto
