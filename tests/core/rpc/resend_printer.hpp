#pragma once
// How a failed comparison shows a Resend: by its name, where gtest would print the enumeration's bytes.
#include <ostream>

#include "core/rpc/http_transport.hpp"

namespace velmo::rpc {

// gtest finds it by argument-dependent lookup, so it lives in Resend's own namespace.
inline void PrintTo(Resend resend, std::ostream* out) {
    switch (resend) {
        case Resend::Allowed:
            *out << "Resend::Allowed";
            return;
        case Resend::Never:
            *out << "Resend::Never";
            return;
    }
    *out << "Resend(" << static_cast<int>(resend) << ")";
}

}  // namespace velmo::rpc
