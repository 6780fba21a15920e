#pragma once
// The local node's control paths (/__control/..., see tools/localnode/README.md), over a libcurl handle of their
// own that never goes through a proxy:
//
//   NodeControl control(node.url());
//   control.add_knob({{"kind", "pending"}, {"method", "getTransaction"}});   // changes the node's next replies
//   control.params_sent("getBlock");          // what the node received since the last reset, as compact params
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/rpc/libcurl_memory.hpp"

namespace velmo::test {

/// A control request that gets no answer within this bound fails the test instead of hanging it.
inline constexpr long CONTROL_TIMEOUT_SECONDS = 30;

class NodeControl {
public:
    using Json = nlohmann::ordered_json;

    explicit NodeControl(std::string node_url) : m_base(std::move(node_url) + "/__control") {}

    /// Clears the knobs and the request log.
    void reset() const { (void)exchange("POST", "/reset", "{}"); }
    /// Adds a knob: the next `count` requests of `method` get what `kind` says.
    void add_knob(const Json& knob) const { (void)exchange("POST", "/knobs", knob.dump()); }
    /// The next request of `method` gets `result` (JSON text) as its result.
    void answer(std::string_view method, std::string_view result) const {
        add_knob({{"kind", "result"}, {"method", method}, {"result", Json::parse(result)}});
    }
    /// Sets an account: {"pubkey", "kelvin", "owner"?, "data"? (base64), "executable"?}.
    void set_account(const Json& account) const { (void)exchange("POST", "/accounts", account.dump()); }
    /// The faucet, threshold key, configuration hash prefix and fee of the node.
    Json info() const { return Json::parse(exchange("GET", "/info", {})); }
    /// The JSON-RPC requests received since the last reset, oldest first: {"seq", "method", "id", "path",
    /// "headers", "body"}.
    Json requests() const { return Json::parse(exchange("GET", "/requests", {}))["requests"]; }

    /// The bodies of those requests (of `method` alone when given), oldest first.
    std::vector<Json> bodies_of(std::string_view method = {}) const {
        std::vector<Json> bodies;
        for (const Json& request : requests()) {
            if (method.empty() || request["method"] == method) {
                bodies.push_back(Json::parse(request["body"].get<std::string>()));
            }
        }
        return bodies;
    }
    /// Their "params" as compact JSON text, in the same order.
    std::vector<std::string> params_sent(std::string_view method = {}) const {
        std::vector<std::string> params;
        for (const Json& body : bodies_of(method)) params.push_back(body["params"].dump());
        return params;
    }
    /// The "params" of the last request of `method` as compact JSON text; fails the test when there is none.
    std::string last_params(std::string_view method) const {
        std::vector<std::string> params = params_sent(method);
        if (params.empty()) {
            ADD_FAILURE() << "no request of " << method;
            return {};
        }
        return std::move(params.back());
    }

private:
    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    // The reply body of one exchange; throws std::runtime_error unless the node answered 200.
    std::string exchange(const char* verb, std::string_view path, const std::string& body) const {
        // libcurl set up as the kit sets it up, whether a test's first request is the kit's or this one.
        if (rpc::libcurl_memory::initialise() != CURLE_OK) throw std::runtime_error("node control: no libcurl");
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw std::runtime_error("node control: no curl handle");
        const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
        const std::string url = m_base + std::string(path);
        std::string reply;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, CONTROL_TIMEOUT_SECONDS);
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        if (!body.empty()) {
            curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
        const CURLcode code = curl_easy_perform(curl.get());
        long status = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK || status != 200) {
            throw std::runtime_error("node control: " + std::string(verb) + " " + url + " failed: " +
                                     curl_easy_strerror(code) + " " + std::to_string(status) + " " + reply);
        }
        return reply;
    }

    std::string m_base;
};

}  // namespace velmo::test
