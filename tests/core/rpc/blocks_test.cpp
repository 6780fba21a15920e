// The methods about blocks and the chain's progress, "getBlock", "getBlocks", "getBlockHeight", "getEpochInfo" and
// "getRecentValidatorConfigHash": their request records as they go on the wire, their kit records as Python receives
// them, the node's replies read and refused, and against the local node: what each operation sends and the value it
// takes out of a scripted answer, heights, counts and the epoch as the ledger grows, the configuration hash prefix
// (README of tools/localnode), the real blocks of an airdrop and of a transfer built here with the requests the node
// received, and failures passed on unchanged. The readers of a raw "getBlock" result have their tables in
// blocks_reader_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client_test_support.hpp"
#include "core/crypto/base58.hpp"
#include "core/error/velmo_error.hpp"
#include "core/ledger/hash.hpp"
#include "core/rpc/blocks.hpp"
#include "core/rpc/request_params.hpp"
#include "kit_test_support.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::U64_MAX;
using testing::written;

// Each case pairs a request record with the exact text it is written as. The leading 0 of every
// request is its version. Optional members that are not set are written as null, not left out, and
// the largest u64 is written whole (18446744073709551615). The one exception is a
// validator-config-hash request with no config, which writes only its version.
TEST(RequestWriterTest, BlockRecordsAsTheyGoOnTheWire) {
    expect_texts({
        {"blocks-without-end", written(get_blocks::GetBlocksRequest{0, 1, std::nullopt}),
         R"({"version":0,"startSlot":1,"endSlot":null})"},
        {"blocks-with-end", written(get_blocks::GetBlocksRequest{0, 1, U64_MAX}),
         R"({"version":0,"startSlot":1,"endSlot":18446744073709551615})"},
        {"block-without-config", written(get_block::GetBlockRequest{0, 9, std::nullopt}),
         R"({"version":0,"blockHeight":9,"config":null})"},
        {"block-signatures",
         written(get_block::GetBlockRequest{0, 9, get_block::GetBlockConfig{get_block::TransactionDetails::Signatures}}),
         R"({"version":0,"blockHeight":9,"config":{"transactionDetails":"signatures"}})"},
        {"block-none",
         written(get_block::GetBlockRequest{0, 9, get_block::GetBlockConfig{get_block::TransactionDetails::None}}),
         R"({"version":0,"blockHeight":9,"config":{"transactionDetails":"none"}})"},
        {"block-height", written(get_block_height::RequestBlockHeightConfig{}),
         R"({"version":0,"minContextSlot":null})"},
        {"epoch-info-without-config", written(get_epoch_info::GetEpochInfoRequest{}),
         R"({"version":0,"config":null})"},
        {"epoch-info-config-slot-unset",
         written(get_epoch_info::GetEpochInfoRequest{0, get_epoch_info::GetEpochInfoConfig{}}),
         R"({"version":0,"config":{"minContextSlot":null}})"},
        {"config-hash-without-config",
         written(get_recent_validator_config_hash::GetRecentValidatorConfigHashRequest{}), R"({"version":0})"},
        {"config-hash-type-unset",
         written(get_recent_validator_config_hash::GetRecentValidatorConfigHashRequest{
             0, get_recent_validator_config_hash::ValidatorConfigHashConfig{}}),
         R"({"version":0,"config":{"type":null}})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::cat;
using testing::EMPTY_META;
using testing::expect_texts;
using testing::transaction_json;
using testing::two_signature_transaction;
using testing::written;

// Kit records use camelCase keys in declaration order. A negative blockTime (-5) passes through as
// a signed number. A default-constructed transaction writes every count as 0 and every list as
// empty. EpochInfo's constructor order is epoch, slotIndex, slotsInEpoch, absoluteSlot,
// blockHeight, transactionCount, so {3,4,5,6,7} writes epoch 3 and blockHeight 7.
TEST(KitWriterTest, BlockResultsAsPythonReceivesThem) {
    expect_texts({
        {"get_block-signatures-only",
         written(BlockInfo{"H", 1, -5, std::nullopt, std::vector<std::string>{"S1"}}),
         R"({"blockhash":"H","blockHeight":1,"blockTime":-5,"transactions":null,"signatures":["S1"]})"},
        {"get_block-transactions",
         written(BlockInfo{"H", 1, 2,
                           std::vector<TransactionWithMeta>{{two_signature_transaction(), std::nullopt},
                                                            {{}, TransactionStatusMetadata{5000, {}, {}, {}, {}}}},
                           std::nullopt}),
         cat({R"({"blockhash":"H","blockHeight":1,"blockTime":2,"transactions":[{"transaction":)", transaction_json(),
              R"(,"meta":null},{"transaction":{"signatures":[],"message":{"header":{"numRequiredSignatures":0,)"
              R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},"accountKeys":[],"instructions":[]},)"
              R"("validFrom":0},"meta":)",
              EMPTY_META, R"(}],"signatures":null})"})},
        {"get_epoch_info-no-count", written(EpochInfo{3, 4, 5, 6, 7, std::nullopt}),
         R"({"epoch":3,"slotIndex":4,"slotsInEpoch":5,"absoluteSlot":6,"blockHeight":7,"transactionCount":null})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using error::ErrorKind;
using error::VelmoError;
using testing::expect_errors;
using testing::expect_round_trips;
using wire::get_epoch_info::EpochInfoResponse;
using wire::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse;

// The node's replies.

TEST(WireBlocksTest, ResultsRoundTrip) {
    // EpochInfoResponse is read from a keyed object or from a positional array in the order
    // absoluteSlot, blockHeight, epoch, slotIndex, slotsInEpoch, transactionCount. So
    // [1,2,3,4,5,null] reads as absoluteSlot 1 through slotsInEpoch 5. Either way it is written
    // back keyed, with transactionCount null when the reply left it out.
    expect_round_trips<EpochInfoResponse>({
        {"keyed-without-count",
         R"({"absoluteSlot": 1, "blockHeight": 2, "epoch": 3, "slotIndex": 4, "slotsInEpoch": 5})",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":null})"},
        {"positional-with-null-count", "[1, 2, 3, 4, 5, null]",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":null})"},
        {"count", R"({"absoluteSlot": 1, "blockHeight": 2, "epoch": 3, "slotIndex": 4, "slotsInEpoch": 5,)"
                  R"( "transactionCount": 6})",
         R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5,"transactionCount":6})"},
    });
    // The prefix keeps all 64 bits. The written form gains "version":0 even though the reply had
    // no version member.
    expect_round_trips<GetRecentValidatorConfigHashResponse>({
        {"largest-prefix", R"({"configHashPrefix": 18446744073709551615})",
         R"({"version":0,"configHashPrefix":18446744073709551615})"},
    });
}

// The expected texts are the reader's own messages and are compared word for word.
TEST(WireBlocksTest, RefusesBadShapes) {
    // The positional form needs all six elements. Five is refused even though transactionCount may
    // be null, so a trailing null is required, and seven is refused too.
    expect_errors<EpochInfoResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct EpochInfoResponse with 6 elements"},
        {"null-result", "null", "invalid type: null, expected struct EpochInfoResponse"},
        {"five-elements", "[1, 2, 3, 4, 5]", "invalid length 5, expected struct EpochInfoResponse with 6 elements"},
        {"seven-elements", "[1, 2, 3, 4, 5, null, 7]", "invalid length 7, expected fewer elements in array"},
    });
    // The positional form of this reply takes two elements, so both [] and [0] are refused. A
    // negative prefix fails as not being a u64.
    expect_errors<GetRecentValidatorConfigHashResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetRecentValidatorConfigHashResponse with 2 elements"},
        {"prefix-negative", R"({"configHashPrefix": -1})", "invalid value: integer `-1`, expected u64"},
        {"one-element", "[0]",
         "invalid length 1, expected struct GetRecentValidatorConfigHashResponse with 2 elements"},
    });
}

// Against the local node.

const ParamsCase BLOCK_PARAMS[] = {
    {"block-height", [](HttpRpcClient& c) { c.get_block_height(); }, "getBlockHeight",
     R"([{"version":0,"minContextSlot":null}])"},
    {"block-height-with-slot", [](HttpRpcClient& c) { c.get_block_height_with_config(0); }, "getBlockHeight",
     R"([{"version":0,"minContextSlot":0}])"},
    {"epoch-info", [](HttpRpcClient& c) { c.get_epoch_info(); }, "getEpochInfo",
     R"([{"version":0,"config":{"minContextSlot":null}}])"},
    {"config-hash-prefix", [](HttpRpcClient& c) { c.get_config_hash_prefix(); }, "getRecentValidatorConfigHash",
     R"([{"version":0}])"},
    {"blocks-open-end", [](HttpRpcClient& c) { c.get_blocks(3, std::nullopt); }, "getBlocks",
     R"([{"version":0,"startSlot":3,"endSlot":null}])"},
    {"blocks-with-end", [](HttpRpcClient& c) { c.get_blocks(0, 9); }, "getBlocks",
     R"([{"version":0,"startSlot":0,"endSlot":9}])"},
    {"block-full", [](HttpRpcClient& c) { c.get_block(0, std::nullopt); }, "getBlock",
     R"([{"version":0,"blockHeight":0,"config":{"transactionDetails":"full"}}])"},
    {"block-signatures", [](HttpRpcClient& c) { c.get_block(18446744073709551615u, "signatures"); }, "getBlock",
     R"([{"version":0,"blockHeight":18446744073709551615,"config":{"transactionDetails":"signatures"}}])"},
};

// Each case runs its lambda against the client and compares the method name and the params text
// the node received. Params are always a one-element array. get_block with no level still sends a
// config with "full". get_block_height_with_config(0) sends 0, not null.
TEST_F(ClientParamsTest, BlockOperationsSendTheirMethodAndParams) { expect_sent(BLOCK_PARAMS); }

// Each case scripts the node's answer for one method and checks what the client returns. The keyed
// reply {absoluteSlot 1, blockHeight 2, epoch 3, slotIndex 4, slotsInEpoch 5} becomes
// types::EpochInfo{3, 4, 5, 1, 2}, because the record's constructor order differs from the wire
// keys.
const AnswerCase BLOCK_VALUES[] = {
    {"epoch-info", "getEpochInfo", R"({"absoluteSlot":1,"blockHeight":2,"epoch":3,"slotIndex":4,"slotsInEpoch":5})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_epoch_info(), (types::EpochInfo{3, 4, 5, 1, 2, std::nullopt})); }},
    {"block-height", "getBlockHeight", "18446744073709551615",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_block_height(), 18446744073709551615u); }},
    {"config-hash-prefix", "getRecentValidatorConfigHash", R"({"configHashPrefix":7})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_config_hash_prefix(), 7u); }},
    // Out of order and beyond the end asked for: the node's list as it comes.
    {"blocks", "getBlocks", "[9,3]",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_blocks(0, 5), (std::vector<std::uint64_t>{9, 3})); }},
    {"block", "getBlock", R"({"blockhash":"H","blockHeight":5,"blockTime":-1,"signatures":["x"]})",
     [](HttpRpcClient& c) {
         // The scripted block has no "transactions" member, so the record's transactions read as
         // nullopt while signatures hold ["x"].
         EXPECT_EQ(c.get_block(5, "signatures"),
                   (types::BlockInfo{"H", 5, -1, std::nullopt, std::vector<std::string>{"x"}}));
     }},
};

// Each answer is used for one call, the call's return value is compared, and then the next case's
// answer is scripted.
TEST_F(ClientValuesTest, BlockValuesComeOutOfTheirRecords) { expect_values(BLOCK_VALUES); }

// The payer is funded with this amount, which covers the 12,345 transfer plus the one-signature
// fee of 5,000.
constexpr std::uint64_t AIRDROP_KELVINS = 1'000'000'000;
// 12,345 is 0x3039, so it appears as the bytes 0x39, 0x30 at the start of the amount in the
// expected instruction data.
constexpr std::uint64_t TRANSFER_KELVINS = 12'345;
// The transfer carries one signature, so its metadata fee must equal exactly this value.
constexpr std::uint64_t FEE_PER_SIGNATURE = 5'000;  // the local node's fee
// How far a block's time (Unix seconds) may stand from the valid-from time of the transaction it took.
constexpr std::int64_t BLOCK_TIME_SLACK_SECONDS = 60;

// The local node's configuration hash prefix, 0x4C4F43414C4E4F44.
constexpr ledger::ConfigHashPrefix NODE_CONFIG_HASH_PREFIX = 5498687617774800708u;

// Fixture on the local node for the block tests. It adds one helper that reads the height without
// going through the operation under test.
class BlockNodeTest : public velmo::test::LocalNodeTest {
protected:
    // Goes through the raw call with the wire request record, so a fault in get_block_height
    // cannot hide itself in the heights these tests compare.
    std::uint64_t block_height() {
        return client().call<std::uint64_t>("getBlockHeight",
                                          to_json_params(wire::get_block_height::RequestBlockHeightConfig{}));
    }
};

TEST_F(BlockNodeTest, ConfigHashPrefixIsTheNodesNumberUnchanged) {
    // The prefix comes back as the node's 64-bit number, unchanged.
    EXPECT_EQ(client().get_config_hash_prefix(), NODE_CONFIG_HASH_PREFIX);
    // The request carries only the version, with no config member.
    EXPECT_EQ(node().last_params("getRecentValidatorConfigHash"), R"([{"version":0}])");
    // The largest prefix passes unchanged too.
    node().add_knob({{"kind", "result"}, {"result", {{"configHashPrefix", 18446744073709551615u}}}});
    EXPECT_EQ(client().get_config_hash_prefix(), 18446744073709551615u);
}

// On the local node one airdrop adds exactly one block and one transaction, so every value below
// is the starting value plus 1.
TEST_F(BlockNodeTest, HeightsCountsAndEpochFollowTheLedger) {
    const std::uint64_t height = client().get_block_height();
    const std::uint64_t count = client().get_transaction_count();
    (void)client().request_airdrop(fresh_key(), 1);
    EXPECT_EQ(client().get_block_height(), height + 1);
    // A minimum context slot equal to the current height is accepted and returns that height.
    EXPECT_EQ(client().get_block_height_with_config(height + 1), height + 1);
    EXPECT_EQ(client().get_transaction_count(), count + 1);

    const types::EpochInfo epoch = client().get_epoch_info();
    // Absolute slot and block height are equal on this node, so one block per slot is assumed
    // here.
    EXPECT_EQ(epoch.absolute_slot, height + 1);
    EXPECT_EQ(epoch.block_height, height + 1);
    EXPECT_EQ(epoch.transaction_count, count + 1);
    // The epoch fields must add up to the absolute slot. For example, epoch 2 with 100 slots per
    // epoch and index 7 gives slot 207.
    EXPECT_EQ(epoch.epoch * epoch.slots_in_epoch + epoch.slot_index, epoch.absolute_slot);

    std::vector<std::uint64_t> heights;
    // Builds the list 0, 1, …, height+1, the expected list for a chain with no gaps that starts at
    // height 0.
    for (std::uint64_t h = 0; h <= height + 1; ++h) heights.push_back(h);
    EXPECT_EQ(client().get_blocks(0, std::nullopt), heights);
    // The range is inclusive: a start equal to the end gives that one height.
    EXPECT_EQ(client().get_blocks(height, height), std::vector<std::uint64_t>{height});

    // A minimum slot the node has not reached: the node's error, unchanged.
    const Failure ahead = failure_of([&] { (void)client().get_block_height_with_config(height + 100); });
    // The node's code and message pass through unchanged. The data carries the slot the node has
    // reached, height+1, not the slot asked for.
    EXPECT_EQ(ahead.code, -32016);
    EXPECT_EQ(ahead.text, "RPC error: Minimum context slot has not been reached (data: {\"contextSlot\":" +
                              std::to_string(height + 1) + "})");
}

// expect_parse_failures scripts each result on the node, runs the call and expects it to fail with
// the reader's text.
TEST_F(BlockNodeTest, AResultOfTheWrongShapeFailsInTheCall) {
    const ResultShapeCase cases[] = {
        {"block-height-negative", "getBlockHeight", "-1", [&] { (void)client().get_block_height(); },
         "invalid value: integer `-1`, expected u64"},
        {"config-hash-prefix-null", "getRecentValidatorConfigHash", "null",
         [&] { (void)client().get_config_hash_prefix(); },
         "invalid type: null, expected struct GetRecentValidatorConfigHashResponse"},
    };
    expect_parse_failures(node(), cases);
}

TEST_F(BlockNodeTest, ReadsTheBlocksOfAnAirdropAndOfATransferBuiltHere) {
    // The node's info supplies the config hash prefix for the transaction and the faucet key
    // checked against the airdrop block.
    const Json info = node().info();
    ledger::Keypair payer_pair = ledger::Keypair::generate();
    const ledger::Pubkey payer = payer_pair.pubkey();
    const ledger::Pubkey recipient = ledger::Keypair::generate().pubkey();
    // The keyring takes the payer keypair by move, so payer_pair must not be used after this. The
    // payer key was read from it just above.
    const keyring::Keyring keyring("payer", std::move(payer_pair), std::nullopt, std::nullopt);

    // Sent through the raw call so the signature text is kept for comparison with the airdrop
    // block.
    const auto airdrop_signature = client().call<std::string>(
        "requestAirdrop", to_json_params(wire::request_airdrop::RequestAirdropRequest{0, payer.to_string(),
                                                                                          AIRDROP_KELVINS}));
    // Read right after the airdrop, so this is the height of the block that holds it.
    const std::uint64_t airdrop_height = block_height();

    // Milliseconds since the epoch. The block time is in seconds, so it is compared against
    // valid_from / 1000.
    const std::int64_t valid_from = runtime::system_clock().now_ms();
    transaction::TransactionBuilder builder(payer, valid_from, info["configHashPrefix"].get<std::uint64_t>());
    builder.add_transfer_instruction(payer, recipient, TRANSFER_KELVINS);
    // The signed transaction bytes: a one-byte signature count, the signatures, then the message.
    const crypto::Bytes signed_transaction = builder.sign(keyring);
    namespace send = wire::send_transaction;
    const auto transfer_signature = client().call<std::string>(
        "sendTransaction",
        to_json_params(send::SendTransactionRequest{0, crypto::base58_encode(signed_transaction),
                                                    {send::TransactionEncoding::Base58, std::nullopt, std::nullopt,
                                                     true, false}}));
    const std::uint64_t transfer_height = block_height();
    // Each transaction gets its own block on this node, so the transfer lands in the very next
    // height. Without that, the block read below could hold other transactions.
    ASSERT_EQ(transfer_height, airdrop_height + 1);

    // What the transfer must read back as, from the bytes sent: one signature after the one-byte count; keys in
    // message order (writable signer, writable, read-only program); the transfer's tag 2 and amount.
    const ledger::Signature signature(crypto::ByteView(signed_transaction).subspan<1, ledger::SIGNATURE_BYTES>());
    // The signature the node returned must be the one taken from the sent bytes.
    ASSERT_EQ(signature.to_string(), transfer_signature);
    types::TransactionData expected;
    expected.signatures = {signature};
    // Header order is numRequiredSignatures, numReadonlySignedAccounts,
    // numReadonlyUnsignedAccounts: one signer and one read-only program.
    expected.message.header = {1, 0, 1};
    expected.message.account_keys = {payer, recipient, ledger::Pubkey()};
    const crypto::Bytes data{2, 0, 0, 0, 0x39, 0x30, 0, 0, 0, 0, 0, 0};  // u32 2, u64 12345, little-endian
    // The program is at index 2, the third key. Its accounts are payer 0 and recipient 1, and its
    // data is base58 text.
    expected.message.instructions = {{2, {0, 1}, crypto::base58_encode(data)}};
    expected.valid_from = valid_from;

    // With no level given, the client asks for "full", so transactions come back with their
    // metadata and no signature list.
    const types::BlockInfo full = client().get_block(transfer_height, std::nullopt);
    EXPECT_EQ(full.block_height, transfer_height);
    // The block hash text must parse as a ledger hash.
    EXPECT_NO_THROW((void)ledger::Hash::from_str(full.blockhash));
    // For example, valid_from 5,000,123 ms gives 5,000 s, and the block time must lie between
    // 4,940 and 5,060.
    EXPECT_NEAR(static_cast<double>(full.block_time), static_cast<double>(valid_from / 1000),
                static_cast<double>(BLOCK_TIME_SLACK_SECONDS));
    EXPECT_FALSE(full.signatures.has_value());
    ASSERT_TRUE(full.transactions.has_value());
    ASSERT_EQ(full.transactions->size(), 1u);
    const types::TransactionWithMeta& taken = full.transactions->front();
    EXPECT_EQ(taken.transaction, expected);
    ASSERT_TRUE(taken.meta.has_value());
    // One signature at 5,000 kelvins each gives a fee of 5,000.
    EXPECT_EQ(taken.meta->fee, FEE_PER_SIGNATURE);
    EXPECT_FALSE(taken.meta->err.has_value());
    // A plain transfer produces no inner instructions, so the list is present and empty.
    EXPECT_EQ(taken.meta->inner_instructions, std::vector<types::InnerInstruction>{});

    // At the "signatures" level the block lists only the signature texts, with no transactions.
    const types::BlockInfo signatures = client().get_block(transfer_height, "signatures");
    EXPECT_FALSE(signatures.transactions.has_value());
    EXPECT_EQ(signatures.signatures, std::vector<std::string>{transfer_signature});
    // The level changes only the detail. Hash and time are those of the same block.
    EXPECT_EQ(signatures.blockhash, full.blockhash);
    EXPECT_EQ(signatures.block_time, full.block_time);

    // At the "none" level neither list is present, but the block hash is still returned.
    const types::BlockInfo none = client().get_block(transfer_height, "none");
    EXPECT_FALSE(none.transactions.has_value());
    EXPECT_FALSE(none.signatures.has_value());
    EXPECT_EQ(none.blockhash, full.blockhash);

    // Only the exact lower-case texts change the level.
    EXPECT_EQ(client().get_block(transfer_height, "Signatures"), full);
    EXPECT_EQ(client().get_block(transfer_height, "full"), full);

    const types::BlockInfo airdrop = client().get_block(airdrop_height, std::nullopt);
    // The airdrop block holds one transaction, and its first signature is the one requestAirdrop
    // returned.
    ASSERT_EQ(airdrop.transactions->size(), 1u);
    EXPECT_EQ(airdrop.transactions->front().transaction.signatures.at(0).to_string(), airdrop_signature);
    // The airdrop is paid by the faucet, whose key is the first account key.
    EXPECT_EQ(airdrop.transactions->front().transaction.message.account_keys.at(0).to_string(),
              info["faucet"]["pubkey"].get<std::string>());
    EXPECT_NE(airdrop.blockhash, full.blockhash);

    // The configuration goes out every time, with the level chosen.
    const std::string h = std::to_string(transfer_height);
    const std::string head = R"([{"version":0,"blockHeight":)";
    // All six getBlock requests in the order they were made. The mixed-case call shows up as
    // "full", and the airdrop block is read last.
    EXPECT_EQ(node().params_sent("getBlock"),
              (std::vector<std::string>{head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"signatures"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"none"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + std::to_string(airdrop_height) +
                                            R"(,"config":{"transactionDetails":"full"}}])"}));
}

// The node may wrap a block as {context, value}. The client must read the inner value as if it
// were the bare block.
TEST_F(BlockNodeTest, BlockInsideValueReadsAsTheBareBlock) {
    (void)client().call<std::string>("requestAirdrop", to_json_params(wire::request_airdrop::RequestAirdropRequest{
                                                         0, ledger::Keypair::generate().pubkey().to_string(), 1}));
    const std::uint64_t height = block_height();
    namespace get_block = wire::get_block;
    // Takes the node's raw getBlock result, so the wrapped answer below holds real block data.
    const Json raw = client().call(
        "getBlock", to_json_params(get_block::GetBlockRequest{0, height, get_block::GetBlockConfig{}}));
    const types::BlockInfo bare = client().get_block(height, std::nullopt);
    ASSERT_EQ(bare.transactions->size(), 1u);
    // From here the node answers getBlock with the raw block placed under "value", alongside a
    // context slot.
    node().add_knob({{"kind", "result"},
                      {"method", "getBlock"},
                      {"result", {{"context", {{"slot", height}}}, {"value", raw}}}});
    // The wrapped answer reads as a record equal to the bare read.
    EXPECT_EQ(client().get_block(height, std::nullopt), bare);
}

TEST_F(BlockNodeTest, FailuresOfTheCallComeBackUnchanged) {
    // 1000 heights past the tip, a block the node cannot have yet.
    const std::uint64_t beyond = block_height() + 1000;
    try {
        (void)client().get_block(beyond, std::nullopt);
        // Reached only if the call returned, which means the node served a block that does not
        // exist.
        ADD_FAILURE() << "a block beyond the chain was read";
    } catch (const VelmoError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Rpc);
        EXPECT_EQ(error.rpc_details()->code, -32004);  // the node's "no such block"
        // The detail is the node's message word for word, including the height asked for.
        EXPECT_EQ(error.detail(), "Block not available for height " + std::to_string(beyond));
    }
}

}  // namespace
}  // namespace velmo::rpc::test
