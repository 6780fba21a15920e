// Records reach Python straight from their members, without the JSON value tree: each case is checked against
// Python's json.loads of the record's written JSON text (json::to_json_value), which the direct conversion must
// equal key for key, in order, value for value, for every kind of member the writer knows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/subscriptions.hpp"
#include "extension/json_to_py.hpp"
#include "extension/rpc_client.hpp"
#include "tests/extension/embedded_python.hpp"

namespace velmo::extension {
namespace {

// Colour's texts come in enumerator order: Red is "red" and Green is "green".
enum class Colour : std::uint8_t { Red, Green };
constexpr std::array<std::string_view, 2> json_enum_texts(Colour) { return {"red", "green"}; }

/// A member kind with a writer of its own.
struct Celsius {
    std::int32_t degrees = 0;
};

}  // namespace
}  // namespace velmo::extension

// Writes a Celsius as a one-member object {"celsius": degrees}; begin_object is given the member
// count, and signed_number keeps -4 negative.
template <>
struct velmo::json::Codec<velmo::extension::Celsius> {
    template <class Sink>
    static void write(const velmo::extension::Celsius& value, Sink& sink) {
        sink.begin_object(1);
        sink.key("celsius");
        sink.signed_number(value.degrees);
        sink.end_object();
    }
};

namespace velmo::extension {
namespace {

using testing::python_json_loads;
using testing::repr_of;

struct Inner {
    std::optional<std::string> note;
    static constexpr std::string_view kName = "Inner";
    static constexpr auto fields() { return std::tuple{json::field("note", &Inner::note)}; }
};

/// Unset optional members are left out of this one.
struct Sparse {
    std::optional<std::uint32_t> limit;
    std::string name;
    std::optional<bool> flag;
    static constexpr std::string_view kName = "Sparse";
    // With Omit, an unset member leaves out its key: Sparse{nullopt, "n", false} writes name and
    // flag only, and flag keeps false.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        return std::tuple{json::field("limit", &Sparse::limit), json::field("name", &Sparse::name),
                          json::field("flag", &Sparse::flag)};
    }
};

// One member of each kind the writer handles; the key of each member is the name given in
// fields(), e.g. by_name is written as "byName".
struct EveryKind {
    std::string text;
    bool flag = false;
    std::uint8_t small = 0;
    std::int64_t negative = 0;
    std::uint64_t large = 0;
    double ratio = 0;
    json::U128 wide;
    std::optional<std::uint64_t> unset;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 3> fixed{};
    std::pair<std::uint64_t, std::uint64_t> range;
    std::map<std::string, std::int64_t> by_name;
    std::map<std::uint64_t, std::uint64_t> by_number;
    Colour colour = Colour::Red;
    nlohmann::ordered_json raw;
    ledger::Pubkey key;
    ledger::Signature signature;
    Celsius temperature;
    std::vector<Inner> inners;
    std::optional<Sparse> sparse;

    static constexpr std::string_view kName = "EveryKind";
    static constexpr auto fields() {
        using S = EveryKind;
        // The order of this tuple is the order of the keys in both the written JSON and the direct
        // dict.
        return std::tuple{json::field("text", &S::text),         json::field("flag", &S::flag),
                          json::field("small", &S::small),       json::field("negative", &S::negative),
                          json::field("large", &S::large),       json::field("ratio", &S::ratio),
                          json::field("wide", &S::wide),         json::field("unset", &S::unset),
                          json::field("bytes", &S::bytes),       json::field("fixed", &S::fixed),
                          json::field("range", &S::range),       json::field("byName", &S::by_name),
                          json::field("byNumber", &S::by_number), json::field("colour", &S::colour),
                          json::field("raw", &S::raw),           json::field("key", &S::key),
                          json::field("signature", &S::signature), json::field("temperature", &S::temperature),
                          json::field("inners", &S::inners),     json::field("sparse", &S::sparse)};
    }
};

// Converts the record straight to Python and also through its dumped JSON text and json.loads; the
// reprs must agree, so key order and int against float both count.
template <json::Record R>
void expect_same_as_written_json(const R& record) {
    const pyapi::Ref direct = pyapi::to_python(record);
    const pyapi::Ref loaded = python_json_loads(json::to_json_value(record).dump());
    EXPECT_EQ(repr_of(direct.get()), repr_of(loaded.get()));
}

// A 32-byte key of `fill` with its first byte set to 1.
ledger::Pubkey key_of(std::uint8_t fill) {
    std::array<std::uint8_t, 32> bytes{};
    bytes.fill(fill);
    bytes[0] = 1;
    return ledger::Pubkey(bytes);
}

TEST(RecordToPython, EveryMemberKindAsItsJsonForm) {
    std::array<std::uint8_t, 64> signature_bytes{};
    // 200 + i passes 255 at i = 56, and the cast wraps it, so the bytes run 200..255 then 0..7.
    for (std::size_t i = 0; i < signature_bytes.size(); ++i) signature_bytes[i] = static_cast<std::uint8_t>(200 + i);
    EveryKind record;
    // A tab, quotes and a two-byte UTF-8 letter, which must come out the same after JSON escaping
    // and unescaping.
    record.text = "tab\t\"quoted\" \xc3\xa9";
    record.flag = true;
    record.small = 255;
    // Extreme values: INT64_MIN, UINT64_MAX, a 1.0 that must stay a float, and a U128 built from
    // UINT64_MAX.
    record.negative = INT64_MIN;
    record.large = UINT64_MAX;
    record.ratio = 1.0;
    record.wide = json::U128{UINT64_MAX};
    record.bytes = {0, 1, 255};
    record.fixed = {7, 8, 9};
    record.range = {5, 10};
    // std::map orders its keys, so by_name is written a before b, and by_number 2 before 10 in
    // numeric order.
    record.by_name = {{"b", -2}, {"a", 1}};
    record.by_number = {{10, 1}, {2, 3}};
    record.colour = Colour::Green;
    // The ordered_json keeps z before a as parsed, and 1.5 stays a float.
    record.raw = nlohmann::ordered_json::parse(R"({"InstructionError": [0, {"Custom": 7}], "z": null, "a": 1.5})");
    record.key = key_of(9);
    record.signature = ledger::Signature(signature_bytes);
    record.temperature = Celsius{-4};
    record.inners = {Inner{"x"}, Inner{std::nullopt}};
    record.sparse = Sparse{std::nullopt, "n", false};
    expect_same_as_written_json(record);

    // A second pass with the optional record unset, the raw value null and the list empty.
    record.sparse = std::nullopt;
    record.raw = nullptr;
    record.inners.clear();
    expect_same_as_written_json(record);
}

// Records returned by the kit's RPC layer, including one nested in another (OwnerAccount holding
// the account) and a Subscription with an unset member and a pair.
TEST(RecordToPython, KitResultRecords) {
    const rpc::types::AccountInfo account{UINT64_MAX, key_of(0), {"AQID", "base64"}, true, 3, 64};
    expect_same_as_written_json(account);
    expect_same_as_written_json(rpc::types::OwnerAccount{key_of(4), account});
    expect_same_as_written_json(rpc::types::Subscription{rpc::types::SubscriptionKind::OneShot,
                                                         "topic",
                                                         {{"p", {{"b", true, false}}, {1, 2, 255}}},
                                                         "s",
                                                         std::nullopt,
                                                         std::pair<std::uint64_t, std::uint64_t>{3, 9}});
    // A negative number and a text that itself holds quoted JSON must survive as they are.
    expect_same_as_written_json(rpc::types::SignatureInfo{"sig", 5, -1, "\"AccountInUse\""});
}

// get_block converts its transactions apart from the rest of the block; the dict is the block's one written form,
// its keys in their order, with transactions, without, and with none.
TEST(RecordToPython, BlockAsItsWrittenForm) {
    rpc::types::TransactionWithMeta transfer;
    // One signature whose first byte is 9, two keys and one instruction.
    transfer.transaction.signatures = {ledger::Signature(std::array<std::uint8_t, 64>{9})};
    transfer.transaction.message.header = {1, 0, 1};
    transfer.transaction.message.account_keys = {key_of(3), key_of(0)};
    transfer.transaction.message.instructions = {{1, {0, 1}, "3Bxs4h24hBtQy9rw"}};
    // A value above the 32-bit range.
    transfer.transaction.valid_from = 1700000000000;
    rpc::types::TransactionStatusMetadata meta;
    meta.fee = 5000;
    meta.log_messages = std::vector<std::string>{"Program log: \"quoted\""};
    meta.compute_units_consumed = 150;
    transfer.meta = meta;
    // The same transaction without its metadata, for the form in which meta is unset.
    rpc::types::TransactionWithMeta without_meta = transfer;
    without_meta.meta = std::nullopt;

    // Transactions present, empty and unset, and signatures present, unset and empty, across the
    // three blocks.
    const std::vector<rpc::types::BlockInfo> blocks = {
        {"H", 5, -7, std::vector{transfer, without_meta, transfer}, std::vector<std::string>{"s"}},
        {"H", 5, -7, std::vector<rpc::types::TransactionWithMeta>{}, std::nullopt},
        {"H", 5, -7, std::nullopt, std::vector<std::string>{}},
    };
    for (const rpc::types::BlockInfo& block : blocks) {
        const pyapi::Ref loaded = python_json_loads(json::to_json_value(block).dump());
        // block_to_py builds the transactions on their own, yet its dict must equal the block's
        // written form.
        EXPECT_EQ(repr_of(block_to_py(block).get()), repr_of(loaded.get()));
    }
}

}  // namespace
}  // namespace velmo::extension
