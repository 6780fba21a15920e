#include "core/json/tree_teardown.hpp"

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
    // Depth first by link reversal: going down into a container's last element, that element's slot takes the way
    // back up (the container's own parent), so the walk holds two values however deep the tree is.
    Json current = std::move(value);
    Json parent;  // null above the top
    for (;;) {
        if (has_contents(current)) {
            Json& last = last_element(current);
            if (!has_contents(last)) {
                drop_last_element(current);
                continue;
            }
            Json child = std::move(last);
            last = std::move(parent);
            parent = std::move(current);
            current = std::move(child);
            continue;
        }
        if (parent.is_null()) break;
        // `current` is empty now: up to its parent, whose last slot holds the way further up.
        Json grandparent = std::move(last_element(parent));
        drop_last_element(parent);
        current = std::move(parent);
        parent = std::move(grandparent);
    }
    value = nullptr;
}

}  // namespace velmo::json
