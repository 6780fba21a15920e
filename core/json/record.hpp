#pragma once
// How a JSON record declares its members, once, for both reading and writing.
//
//   struct GetBalanceResponse {
//       std::uint16_t version = 0;
//       RpcResponseContext context;
//       std::uint64_t value = 0;
//       static constexpr std::string_view kName = "GetBalanceResponse";   // "struct GetBalanceResponse"
//       static constexpr auto fields() {
//           using S = GetBalanceResponse;
//           return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
//                             json::field("value", &S::value)};
//       }
//   };
//
// The declaration order is the order of the positional (array) form and of the written object. A member is
// required, optional (its type is std::optional: an absent key or null leaves it empty) or defaulted (an
// absent key, or a missing trailing element, keeps the value the member has in a default-made record).
//
// Optional class-level settings:
//   static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;   // writer leaves unset members out
//   static constexpr bool kDenyUnknownFields = true;                       // an undeclared key is an error
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/json/messages.hpp"

namespace velmo::json {

enum class Presence : std::uint8_t { Required, Optional, Defaulted };

/// How the writer treats an unset optional member: written as null (the default) or left out.
enum class UnsetMembers : std::uint8_t { WriteNull, Omit };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool is_optional_v = is_optional<T>::value;

/// One member of a record: its JSON key, where it lives, and its presence.
template <class Record, class Member>
struct Field {
    using record_type = Record;
    using member_type = Member;

    std::string_view key;
    Member Record::*member;
    Presence presence;
    /// Expected text of an integer member when it differs from its width's ("usize" for a machine word).
    std::string_view integer_name = {};

    /// The same member, named "usize" in reading errors (an unsigned machine-word count).
    constexpr Field usize() const {
        Field copy = *this;
        copy.integer_name = "usize";
        return copy;
    }
};

/// A required member, or an optional one when the member is a std::optional.
template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
    return {key, member, is_optional_v<Member> ? Presence::Optional : Presence::Required};
}

/// A member that takes its default value when its key (or trailing element) is absent; null is refused
/// unless the member is itself optional.
template <class Record, class Member>
constexpr Field<Record, Member> defaulted(std::string_view key, Member Record::*member) {
    return {key, member, Presence::Defaulted};
}

/// A type is a record when it names itself and declares its members.
template <class T>
concept Record = requires {
    { T::kName } -> std::convertible_to<std::string_view>;
    T::fields();
};

template <Record R>
inline constexpr std::size_t field_count_v = std::tuple_size_v<decltype(R::fields())>;

template <Record R>
constexpr UnsetMembers unset_members() {
    if constexpr (requires { R::kUnset; }) {
        return R::kUnset;
    } else {
        return UnsetMembers::WriteNull;
    }
}

template <Record R>
constexpr bool denies_unknown_fields() {
    if constexpr (requires { R::kDenyUnknownFields; }) {
        return R::kDenyUnknownFields;
    } else {
        return false;
    }
}

/// The member keys in declaration order.
template <Record R>
constexpr auto field_keys() {
    return std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.key...}; },
                      R::fields());
}

/// "struct GetBalanceResponse": the expected text when a record meets another kind of value.
template <Record R>
std::string record_name_text() {
    std::string out(messages::RECORD_PREFIX);
    out += R::kName;
    return out;
}

/// "struct GetBalanceResponse with 3 elements" ("element" for one): the positional form's expected text.
template <Record R>
std::string record_length_text() {
    const std::size_t count = field_count_v<R>;
    std::string out = record_name_text<R>();
    out += messages::RECORD_LENGTH_INFIX;
    out += std::to_string(count);
    out += count == 1 ? messages::RECORD_ELEMENT : messages::RECORD_ELEMENTS;
    return out;
}

}  // namespace velmo::json
