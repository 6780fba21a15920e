#pragma once
// How a JSON record declares its members, once, for both reading and writing, and the traits of the member
// kinds that the reader (reader.hpp) and the writer (writer.hpp) share, so that a record that is only ever
// written includes the writer alone.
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
// An optional member marked .trailing() may also be left off the end of the positional form.
//
// Optional class-level settings:
//   static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;   // writer leaves unset members out
//   static constexpr bool kDenyUnknownFields = true;                       // an undeclared key is an error
#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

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

/// Extension point for member types that the reader and writer do not know: specialise with
///   static T read(Node node);                          // through the node interface (source_node.hpp)
///   template <class Sink> static void write(const T& value, Sink& sink);   // into a sink (writer.hpp)
/// `read` may be a template over the node type or take only the node it can read from; a type that is only
/// written needs no `read`.
template <class T>
struct Codec;

/// A type with a Codec specialisation.
template <class T>
concept HasCodec = requires { sizeof(Codec<T>); };

/// An enumeration whose texts, in index order, are declared next to it and found by argument-dependent lookup:
///   constexpr std::array<std::string_view, 2> json_enum_texts(SubscriptionKind) { return {"Persistent", "OneShot"}; }
template <class E>
concept TextEnum = std::is_enum_v<E> && requires(E e) { json_enum_texts(e); };

/// An unsigned 128-bit member as a node declares it. The value tree holds every integer above 2^64 - 1 as a
/// float, so whatever is read fits 64 bits and is kept whole here; reading errors name it "u128".
struct U128 {
    std::uint64_t value = 0;
    friend auto operator<=>(const U128&, const U128&) = default;
};

namespace detail {

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

/// An object with text keys.
template <class T>
struct is_text_map : std::false_type {};
template <class V, class C, class A>
struct is_text_map<std::map<std::string, V, C, A>> : std::true_type {};

/// An object whose keys are the texts of unsigned 64-bit numbers ({"10": 5}), held in number order.
template <class T>
struct is_number_map : std::false_type {};
template <class V, class C, class A>
struct is_number_map<std::map<std::uint64_t, V, C, A>> : std::true_type {};

template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};

template <class T>
inline constexpr bool always_false = false;

}  // namespace detail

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
    /// Whether the positional form may end before this member, which then stays unset.
    bool may_be_left_off = false;

    /// The same member, named "usize" in reading errors (an unsigned machine-word count).
    constexpr Field usize() const {
        Field copy = *this;
        copy.integer_name = messages::EXPECT_USIZE;
        return copy;
    }

    /// The same optional member, which an array may leave off its end. Only the last members of a record can be
    /// left off, since elements are taken in order.
    constexpr Field trailing() const {
        static_assert(is_optional_v<Member>, "only an optional member can be left off the positional form");
        Field copy = *this;
        copy.may_be_left_off = true;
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

/// The key matcher of the keyed form: the position, in declaration order, of the member whose key is exactly
/// `key` (bytes compared whole, case counts, no alias), or nothing for a key the record does not declare.
/// Never fails, allocates nothing.
template <Record R>
constexpr std::optional<std::size_t> field_from_key(std::string_view key) noexcept {
    constexpr auto keys = field_keys<R>();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return i;
    }
    return std::nullopt;
}

/// field_from_key, trying the member at `expected` first: keys mostly come in declaration order, so the reader
/// expects the member after the last one it found.
template <Record R>
constexpr std::optional<std::size_t> field_from_key(std::string_view key, std::size_t expected) noexcept {
    constexpr auto keys = field_keys<R>();
    if (expected < keys.size() && keys[expected] == key) return expected;
    return field_from_key<R>(key);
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
