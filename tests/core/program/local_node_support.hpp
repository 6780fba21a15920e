#pragma once
// What the deployment tests against the local node share: its control paths over HTTP, PVM programs of any length,
// and an account's data as the node reports it.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto/bytes.hpp"
#include "core/rpc/http_transport.hpp"
#include "core/rpc/kit_account_records.hpp"
#include "support/local_node.hpp"

namespace velmo::program::test {

/// A control request that gets no answer within this bound fails the test instead of hanging it.
inline constexpr long CONTROL_TIMEOUT_S = 30;

/// Proxy settings that libcurl reads; a test that talks to the local node runs without them.
inline void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

/// POSTs `body` to one of the node's control paths; fails the test unless the node answers 200.
inline void control_post(const velmo::test::LocalNode& node, const std::string& path, const nlohmann::json& body) {
    rpc::HttpTransport transport(node.url() + "/__control/" + path);
    const rpc::HttpReply reply = transport.post_json(body.dump());
    ASSERT_EQ(reply.status, 200) << reply.error << reply.body;
}

inline std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

/// The methods of the JSON-RPC requests the node has received, in arrival order.
inline std::vector<std::string> logged_methods(const velmo::test::LocalNode& node) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    const std::string url = node.url() + "/__control/requests";
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, CONTROL_TIMEOUT_S);
    EXPECT_EQ(curl_easy_perform(curl.get()), CURLE_OK);
    const nlohmann::json log = nlohmann::json::parse(body);
    std::vector<std::string> methods;
    for (const nlohmann::json& request : log.at("requests")) methods.push_back(request.at("method"));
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
