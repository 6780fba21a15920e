#pragma once
// Puts a new head on a text that may be large (a node's reply quoted in an error) without the growth policy of
// std::string, which doubles the room of a text that outgrows it and would leave a large text held three times.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::text {

/// Replaces the first `count` bytes of `text` (at most its size) by `head`. Where the text must grow beyond its
/// room, it moves to room of exactly its new size; its old room goes once the text is moved.
inline void replace_front(std::string& text, std::size_t count, std::string_view head) {
    const std::size_t size = text.size() - count + head.size();
    if (size <= text.capacity()) {
        text.replace(0, count, head);
        return;
    }
    std::string moved;
    moved.reserve(size);
    moved += head;
    moved.append(text, count);
    text.swap(moved);
}

}  // namespace velmo::text
