#pragma once
// A broken invariant. Thrown instead of aborting; the Python boundary turns it into the panic exception.
#include <stdexcept>
#include <string>

namespace velmo {

class Panic : public std::logic_error {
public:
    explicit Panic(const std::string& message) : std::logic_error(message) {}
};

}  // namespace velmo
