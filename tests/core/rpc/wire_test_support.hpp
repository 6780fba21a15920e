#pragma once
// Reading node results the way the client does (the reply's text parsed once into a located value, with nothing but
// white space after it, and the result read from that as its value tree would be, without making the tree) and
// writing them back, and writing records (a request as it goes to the node, a kit record as Python receives it),
// for the record tables of these tests. Every read is also made from the value tree itself, and the two must agree
// on the value or on the error's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/json/read_error.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "core/json/reader.hpp"
#include "core/rpc/result_types.hpp"

namespace velmo::rpc::testing {

inline nlohmann::ordered_json tree(std::string_view text) { return json::parse_strict(text); }

struct ErrorText {
    std::string text;
};

/// The value read from the value tree of `text`, or the text of its reading error.
template <class T>
std::variant<T, ErrorText> read_from_tree(std::string_view text) {
    try {
        return json::from_json_value<T>(tree(text));
    } catch (const json::ReadError& error) {
        return ErrorText{error.text()};
    }
}

/// The value read as the client reads a reply's result, checked against the read from the value tree.
template <class T>
T read(std::string_view text) {
    json::LocatedValue located = json::parse_located_value(text);
    json::expect_only_white_space_after(text, located.end);
    const std::variant<T, ErrorText> from_tree = read_from_tree<T>(text);
    try {
        T value = json::from_located_value<T>(located);
        EXPECT_TRUE(std::holds_alternative<T>(from_tree) && std::get<T>(from_tree) == value)
            << "the value tree's reading differs";
        return value;
    } catch (const json::ReadError& error) {
        EXPECT_FALSE(error.position().has_value());
        EXPECT_TRUE(std::holds_alternative<ErrorText>(from_tree) && std::get<ErrorText>(from_tree).text == error.text())
            << "the value tree's reading differs";
        throw;
    }
}

/// The text of the reading error, which never carries a position; "no error" when the read succeeds.
template <class T>
std::string read_error(std::string_view text) {
    try {
        (void)read<T>(text);
    } catch (const json::ReadError& error) {
        return error.text();
    }
    return "no error";
}

/// The record read from `text`, written back as compact JSON.
template <class T>
std::string round_trip(std::string_view text) {
    return json::to_json_value(read<T>(text)).dump();
}

/// One reply that must fail, with its whole error text.
struct ErrorCase {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

template <class T>
void expect_errors(std::initializer_list<ErrorCase> cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<T>(c.input), c.expected);
    }
}

/// One reply read and written back, with the compact JSON expected.
struct RoundTripCase {
    std::string_view name;
    std::string_view input;
    std::string_view written;
};

template <class T>
void expect_round_trips(std::initializer_list<RoundTripCase> cases) {
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<T>(c.input), c.written);
    }
}

/// The largest value of the widest integer members.
inline constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

/// A record written as compact JSON.
template <class T>
std::string written(const T& record) {
    return json::to_json_value(record).dump();
}

/// The text of the error reading `text`'s value tree (parsed by the JSON library, not by the strict reader) as a T,
/// which never carries a position; "no error" when it reads.
template <class T>
std::string tree_error(std::string_view text) {
    try {
        (void)json::from_json_value<T>(nlohmann::ordered_json::parse(text));
    } catch (const json::ReadError& error) {
        EXPECT_FALSE(error.position().has_value());
        return error.text();
    }
    return "no error";
}

/// One text made by the code under test (a record written, an error read), with the whole text expected.
struct TextCase {
    std::string_view name;
    std::string text;
    std::string expected;
};

inline void expect_texts(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

}  // namespace velmo::rpc::testing
