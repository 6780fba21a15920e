// The run of plain string bytes ends where a byte-by-byte reading of JSON's rules ends it: every byte value at every
// position of texts long enough for each width of the scan, with special bytes just past the end that must not
// count.
#include "core/json/plain_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace velmo::json {
namespace {

// JSON's own rule: a string holds as they are all characters but the quote, the backslash and the control
// characters; non-ASCII bytes go to the UTF-8 check, so they end a run too.
bool stands_as_is(unsigned char byte) { return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\'; }

TEST(PlainText, RunEndsAtTheFirstByteThatDoesNotStandAsIs) {
    constexpr std::size_t LONGEST = 40;  // past two sixteen-byte steps and an eight-byte one
    for (std::size_t length = 1; length <= LONGEST; ++length) {
        for (std::size_t position = 0; position < length; ++position) {
            for (unsigned value = 0; value < 256; ++value) {
                // Quotes after the end: a scan that read past it would stop there instead.
                std::string buffer(length + 16, '"');
                buffer.replace(0, length, length, 'a');
                buffer[position] = static_cast<char>(value);
                const std::size_t expected = stands_as_is(static_cast<unsigned char>(value)) ? length : position;
                const char* end = plain_run_end(buffer.data(), buffer.data() + length);
                ASSERT_EQ(static_cast<std::size_t>(end - buffer.data()), expected)
                    << "length " << length << ", byte " << value << " at " << position;
            }
        }
    }
}

TEST(PlainText, AnEmptyRangeHasNoRun) {
    const std::string text = "abc";
    EXPECT_EQ(plain_run_end(text.data(), text.data()), text.data());
}

}  // namespace
}  // namespace velmo::json
