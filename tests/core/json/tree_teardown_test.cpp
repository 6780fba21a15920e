// Value trees freed without allocating: trees of every shape are torn down with no allocation at all (where the
// library's own destructor allocates), and reading with memory that runs out at any one allocation, and stays out,
// throws std::bad_alloc and never ends the process (a destructor that allocated then would throw inside noexcept).
#include "core/json/tree_teardown.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "support/allocation_watch.hpp"

namespace velmo::json {
namespace {

using Json = nlohmann::ordered_json;
using test::AllocationWatch;

// Long enough to live on the heap, not inside the string object.
const std::string LONG_TEXT(100, 't');

Json flat_array(std::size_t count) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) array.push_back(i);
    return array;
}

Json records(std::size_t count) {
    Json list = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back({{"signature", LONG_TEXT}, {"slot", i}, {"err", {{"InstructionError", {0, {{"Custom", i}}}}}}});
    }
    return list;
}

Json object_of_texts(std::size_t count) {
    Json object = Json::object();
    for (std::size_t i = 0; i < count; ++i) object[LONG_TEXT + std::to_string(i)] = LONG_TEXT;
    return object;
}

// `depth` containers, arrays and objects in turn, each holding a text before and after the next one down.
Json nested(std::size_t depth) {
    Json value = LONG_TEXT;
    for (std::size_t level = 0; level < depth; ++level) {
        Json outer = level % 2 == 0 ? Json::array() : Json::object();
        if (outer.is_array()) {
            outer.push_back(LONG_TEXT);
            outer.push_back(std::move(value));
            outer.push_back(LONG_TEXT);
        } else {
            // Room first: a growing object copies its members, the deep one included, since its keys are const.
            outer.get_ref<Json::object_t&>().reserve(3);
            outer["before"] = LONG_TEXT;
            outer["next"] = std::move(value);
            outer["after"] = LONG_TEXT;
        }
        value = std::move(outer);
    }
    return value;
}

struct ShapeCase {
    const char* name;
    std::function<Json()> make;
};

const ShapeCase SHAPES[] = {
    {"scalar", [] { return Json(42); }},
    {"long-text", [] { return Json(std::string(1 << 20, 'x')); }},
    {"empty-array", [] { return Json::array(); }},
    {"flat-array", [] { return flat_array(100'000); }},
    {"records", [] { return records(2'000); }},
    {"object-of-texts", [] { return object_of_texts(5'000); }},
    {"nested-to-the-readers-limit", [] { return nested(MAX_NESTING_DEPTH); }},
    {"nested-beyond-it", [] { return nested(3 * MAX_NESTING_DEPTH); }},
    {"nested-far-beyond-it", [] { return nested(50'000); }},
};

TEST(TreeTeardown, FreesTreesOfEveryShapeWithoutAllocating) {
    for (const auto& c : SHAPES) {
        SCOPED_TRACE(c.name);
        Json value = c.make();
        std::size_t allocations = 0;
        {
            const AllocationWatch watch;
            tear_down(value);
            allocations = watch.count();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_TRUE(value.is_null());
    }
}

TEST(TreeTeardown, TheLibrarysOwnDestructorAllocates) {
    // What the teardown is for: the watch sees the library's stack of a container's elements.
    auto value = std::make_unique<Json>(flat_array(1'000));
    const AllocationWatch watch;
    value.reset();
    EXPECT_GT(watch.count(), 0u);
}

TEST(TreeTeardown, AnOwnedTreeGoesWithoutAllocating) {
    auto dropped = std::make_unique<OwnedTree>(records(100));
    OwnedTree replaced(records(100));
    OwnedTree kept(flat_array(3));
    std::size_t allocations = 0;
    {
        const AllocationWatch watch;
        dropped.reset();
        replaced = std::move(kept);
        allocations = watch.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(*replaced, flat_array(3));
    EXPECT_TRUE(kept->is_null());
    EXPECT_EQ(replaced.release(), flat_array(3));
    EXPECT_TRUE(replaced->is_null());
}

struct Summary {
    std::uint64_t slot = 0;
    std::optional<OwnedTree> err;

    static constexpr std::string_view kName = "Summary";
    static constexpr auto fields() {
        using S = Summary;
        return std::tuple{field("slot", &S::slot), field("err", &S::err)};
    }
};

TEST(TreeTeardown, AnOwnedTreeMemberReadsAndWritesAsTheRawValue) {
    const std::string text = R"({"slot":7,"err":{"z":1,"InstructionError":[0,{"Custom":7}]}})";
    for (const Summary& summary : {from_json_text<Summary>(text), from_json_value<Summary>(parse_strict(text))}) {
        ASSERT_TRUE(summary.err.has_value());
        EXPECT_EQ((*summary.err)->dump(), R"({"z":1,"InstructionError":[0,{"Custom":7}]})");  // key order kept
        EXPECT_EQ(to_json_value(summary).dump(), text);
    }
    EXPECT_FALSE(from_json_text<Summary>(R"({"slot":7,"err":null})").err.has_value());
}

// Duplicate keys replace values already placed; the escape makes a resolved copy of a text.
const std::string READ_TEXT = R"({"a":[1,2,{"b":"x\u00e9y)" + LONG_TEXT + R"(","c":[[],[{}],[)" + std::string(40, '7') +
                              R"(]]}],"a":[3,4,5,{"d":[6]}],"s":")" + LONG_TEXT + R"(","n":-1,"f":1.5,"t":true,"z":null})";

// Each read holds a tree it makes as the kit's readers do, in an OwnedTree.
struct ReadCase {
    const char* name;
    std::function<Json()> input;  // made before memory runs out
    std::function<void(Json)> read;
};

const ReadCase READS[] = {
    {"tree", [] { return Json(); }, [](Json) { const OwnedTree tree(parse_strict(READ_TEXT)); }},
    {"tree-of-the-located-text", [] { return Json(); },
     [](Json) { const OwnedTree tree(from_json_text<Json>(READ_TEXT)); }},
    {"owned-trees-from-a-tree", [] { return Json(); },
     [](Json) { (void)from_json_value<std::map<std::string, OwnedTree>>(parse_strict(READ_TEXT)); }},
    {"list-from-a-tree", [] { return flat_array(300); },
     [](Json tree) { (void)from_json_value<std::vector<std::uint64_t>>(std::move(tree)); }},
    {"records-from-a-tree", [] { return records(20); },
     [](Json tree) { (void)from_json_value<std::vector<Summary>>(std::move(tree)); }},
};

TEST(TreeTeardown, ReadingWhenMemoryRunsOutThrowsBadAlloc) {
    for (const auto& c : READS) {
        SCOPED_TRACE(c.name);
        test::expect_bad_alloc_from_every_allocation(c.input, c.read);
    }
}

}  // namespace
}  // namespace velmo::json
