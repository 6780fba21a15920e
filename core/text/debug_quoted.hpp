#pragma once
// The debug form of a text: in double quotes, with quotes, backslashes and control characters escaped. Error
// texts and representations show texts this way.
#include <string>
#include <string_view>

namespace velmo::text {

/// The text in double quotes with quotes, backslashes and control characters escaped (\n, \t, \0, \u{1}). A
/// non-ASCII character is escaped as \u{hex} when it is not printable (controls, format characters, separators
/// other than the space, private-use, surrogate and unassigned code points) or when it combines with the one
/// before it (a combining mark); every other character, and a byte that is not UTF-8, is copied as it is.
std::string debug_quoted(std::string_view text);

}  // namespace velmo::text
