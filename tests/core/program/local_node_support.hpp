#pragma once
// What the deployment tests against the local node share beside tests/support: the methods of the node's request
// log, PVM programs of any length, and an account's data as the node reports it.
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/rpc/accounts.hpp"
#include "support/node_control.hpp"

namespace velmo::program::test {

/// The methods of the JSON-RPC requests the node has received since its last reset, in arrival order.
inline std::vector<std::string> logged_methods(const velmo::test::NodeControl& control) {
    std::vector<std::string> methods;
    for (const auto& request : control.requests()) methods.push_back(request.at("method"));
    return methods;
}

/// A PVM program of `length` bytes whose content depends on `seed`.
inline crypto::Bytes pvm_file(std::size_t length, unsigned seed) {
    crypto::Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<crypto::Byte>((i * 7 + seed) % 256);
    const crypto::Byte magic[] = {0x50, 0x56, 0x4d, 0x00};
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    return bytes;
}

/// The account's data, decoded from the node's [base64, "base64"].
inline crypto::Bytes account_data(const rpc::types::AccountInfo& account) {
    const std::string& text = account.data.at(0);
    crypto::Bytes bytes(text.size());
    std::size_t length = 0;
    EXPECT_EQ(sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    bytes.resize(length);
    return bytes;
}

}  // namespace velmo::program::test
