#pragma once
// Freeing a JSON value tree without asking for memory. The library's own destructor first moves a container's
// elements onto a heap-allocated stack; when memory has run out (a large reply read under an address-space limit)
// that allocation throws inside a noexcept destructor and ends the process. A tree built from a node's reply is
// therefore freed by tear_down, from its leaves up, or held in an OwnedTree, which does so when it goes.
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace velmo::json {

/// Frees everything `value` holds and leaves it null, without allocating, in time linear in the tree at any
/// depth: each container's last element is dropped in turn, after its own contents.
void tear_down(nlohmann::ordered_json& value) noexcept;

/// A value tree that is torn down (tear_down) rather than destroyed: for trees that come from a node's reply and
/// may be large. As a record member it reads and writes as the raw value it holds.
class OwnedTree {
public:
    using Json = nlohmann::ordered_json;

    OwnedTree() noexcept = default;
    explicit OwnedTree(Json&& value) noexcept : m_value(std::move(value)) {}
    OwnedTree(const OwnedTree&) = default;
    OwnedTree(OwnedTree&& other) noexcept : m_value(std::move(other.m_value)) {}
    OwnedTree& operator=(const OwnedTree& other) {
        if (this != &other) *this = OwnedTree(other);
        return *this;
    }
    OwnedTree& operator=(OwnedTree&& other) noexcept {
        if (this != &other) {
            tear_down(m_value);
            m_value = std::move(other.m_value);
        }
        return *this;
    }
    ~OwnedTree() { tear_down(m_value); }

    const Json& operator*() const noexcept { return m_value; }
    const Json* operator->() const noexcept { return &m_value; }
    Json& get() noexcept { return m_value; }
    /// Hands the value over; this holds null afterwards.
    Json release() noexcept { return std::move(m_value); }

    friend bool operator==(const OwnedTree& a, const OwnedTree& b) noexcept { return a.m_value == b.m_value; }

private:
    Json m_value;
};

template <>
struct Codec<OwnedTree> {
    template <class Node>
    static OwnedTree read(Node node) {
        return OwnedTree(node.take_tree());
    }
    template <class Sink>
    static void write(const OwnedTree& tree, Sink& sink) {
        write_value(*tree, sink);
    }
};

}  // namespace velmo::json
