#pragma once
// The debug form of a text: in double quotes, with quotes, backslashes and control characters escaped. Error
// texts and representations show texts this way.
#include <string>
#include <string_view>

namespace velmo::text {

/// The text in double quotes with quotes, backslashes and control characters escaped (\n, \t, \0, \u{1}); the
/// C1 control characters are escaped too, and other non-ASCII text is copied as it is.
std::string debug_quoted(std::string_view text);

}  // namespace velmo::text
