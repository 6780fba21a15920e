#include "core/json/tree_teardown.hpp"

#include <array>
#include <cstddef>

#include "core/json/strict_parser.hpp"

namespace velmo::json {

namespace {

using Json = nlohmann::ordered_json;

bool has_contents(const Json& value) noexcept { return value.is_structured() && !value.empty(); }

// The last element of a container that has contents.
Json& last_element(Json& container) noexcept {
    if (auto* elements = container.get_ptr<Json::array_t*>()) return elements->back();
    return container.get_ptr<Json::object_t*>()->back().second;
}

// Frees the last element of a container that has contents; that element holds none of its own, so freeing it
// allocates nothing (the library flattens only containers with contents).
void drop_last_element(Json& container) noexcept {
    if (auto* elements = container.get_ptr<Json::array_t*>()) {
        elements->pop_back();
    } else {
        container.get_ptr<Json::object_t*>()->pop_back();
    }
}

}  // namespace

void tear_down(Json& value) noexcept {
    // The open containers from `value` down, innermost last: one slot per level that the readers allow.
    std::array<Json*, MAX_NESTING_DEPTH> path{};
    std::size_t depth = 0;
    if (has_contents(value)) path[depth++] = &value;
    while (depth > 0) {
        Json& innermost = *path[depth - 1];
        if (innermost.empty()) {
            --depth;  // now a leaf of its parent, which drops it next
            continue;
        }
        Json& last = last_element(innermost);
        if (!has_contents(last)) {
            drop_last_element(innermost);
        } else if (depth < path.size()) {
            path[depth++] = &last;
        } else {
            // Deeper than the path holds: find the innermost container along the last elements and drop its last.
            Json* container = &last;
            while (has_contents(last_element(*container))) container = &last_element(*container);
            drop_last_element(*container);
        }
    }
    value = nullptr;  // an empty container or a scalar by now
}

}  // namespace velmo::json
