// The plain operations against the local node: each one's exact params, and its value against what the node
// holds (README of tools/localnode: its configuration hash prefix, its rent rule).
#include <gtest/gtest.h>

#include <string>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

// The local node's configuration hash prefix, 0x4C4F43414C4E4F44.
constexpr ledger::ConfigHashPrefix NODE_CONFIG_HASH_PREFIX = 5498687617774800708u;

class ClientPlainTest : public LocalNodeTest {};

TEST_F(ClientPlainTest, ConfigHashPrefixIsTheNodesNumberUnchanged) {
    EXPECT_EQ(client().get_config_hash_prefix(), NODE_CONFIG_HASH_PREFIX);
    EXPECT_EQ(node().last_params("getRecentValidatorConfigHash"), R"([{"version":0}])");
    // The largest prefix passes unchanged too.
    node().add_knob({{"kind", "result"}, {"result", {{"configHashPrefix", 18446744073709551615u}}}});
    EXPECT_EQ(client().get_config_hash_prefix(), 18446744073709551615u);
}

TEST_F(ClientPlainTest, RentMinimumFollowsTheNodesRule) {
    struct Case {
        const char* name;
        std::uint64_t data_length;
        std::uint64_t minimum;  // (128 + n) * 3480 * 2
    };
    const Case cases[] = {{"empty", 0, 890'880}, {"hundred-bytes", 100, 1'586'880}, {"mebibyte", 1 << 20, 7'298'979'840}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client().get_minimum_balance_for_rent_exemption(c.data_length), c.minimum);
        EXPECT_EQ(node().last_params("getMinimumBalanceForRentExemption"),
                  R"([{"version":0,"data_length":)" + std::to_string(c.data_length) + "}]");
    }
}

}  // namespace
}  // namespace velmo::rpc::test
