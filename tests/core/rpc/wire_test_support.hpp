#pragma once
// Reading node results the way the client does (reply text through the strict reader into the value tree, then
// the result's entry point) and writing them back, for the record tables of these tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/read_error.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "core/rpc/decode.hpp"

namespace velmo::rpc::testing {

inline nlohmann::ordered_json tree(std::string_view text) { return json::parse_strict(text); }

template <class T>
T read(std::string_view text) {
    return json::from_json_value<T>(tree(text));
}

/// The text of the reading error, which never carries a position for a tree; "no error" when the read succeeds.
template <class T>
std::string read_error(std::string_view text) {
    try {
        (void)read<T>(text);
    } catch (const json::ReadError& error) {
        EXPECT_FALSE(error.position().has_value());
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

}  // namespace velmo::rpc::testing
