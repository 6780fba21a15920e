// get_block and get_secret_sharing_pubkey against the local node: its real blocks after an airdrop and a
// transfer built here, the requests it received, the threshold-key replies it is told to give, and a secret
// encrypted to its key and opened by the node's own, independent decryption with its published secret.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/crypto/base58.hpp"
#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/hash.hpp"
#include "core/ledger/keypair.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/request_params.hpp"
#include "core/runtime/clock.hpp"
#include "core/secret/encryption.hpp"
#include "core/transaction/builder.hpp"
#include "support/child_process.hpp"
#include "support/failure.hpp"
#include "support/local_node_test.hpp"

namespace velmo::rpc {
namespace {

using error::ErrorKind;
using error::VelmoError;
using Json = nlohmann::ordered_json;

constexpr std::uint64_t AIRDROP_KELVINS = 1'000'000'000;
// 12345 is 0x3039, so the transfer's data below carries the bytes 0x39 and 0x30 followed by six
// zero bytes for the u64.
constexpr std::uint64_t TRANSFER_KELVINS = 12'345;
constexpr std::uint64_t FEE_PER_SIGNATURE = 5'000;  // the local node's fee
// How far a block's time (Unix seconds) may stand from the valid-from time of the transaction it took.
constexpr std::int64_t BLOCK_TIME_SLACK_SECONDS = 60;

// Bounds both reading the script's output and waiting for its exit.
constexpr std::chrono::seconds PYTHON_TIMEOUT{30};

// Runs VELMO_PYTHON -c `script` with `args`, with the local node's modules (tools/localnode) importable, and
// returns its standard output. Throws std::runtime_error when it cannot start, fails, or has not closed its
// output within PYTHON_TIMEOUT (it is killed).
std::string run_python(const std::string& script, std::initializer_list<std::string> args) {
    // The folder of the node's modules goes first and is taken off argv before the script runs.
    const std::string node_script = VELMO_LOCALNODE_SCRIPT;
    // With -c, sys.argv[1] is the folder appended here. The prepended line pops it and puts it
    // first on the import path, so the caller's args become sys.argv[1] onward. The folder is
    // VELMO_LOCALNODE_SCRIPT up to its last slash.
    std::vector<std::string> argv{VELMO_PYTHON, "-c", "import sys; sys.path.insert(0, sys.argv.pop(1))\n" + script,
                                  node_script.substr(0, node_script.rfind('/'))};
    // Appended after the folder, so they move into place once the folder is popped.
    argv.insert(argv.end(), args);
    velmo::test::ChildProcess python("python", std::move(argv));
    // Reads until the child closes its output or PYTHON_TIMEOUT passes.
    std::string output = python.read_to_end(PYTHON_TIMEOUT);
    // Its output has ended, so it is ending too: the wait is a formality with a bound.
    const int status = python.wait(PYTHON_TIMEOUT);
    // A run killed by a signal or ending with a nonzero exit throws, with whatever output it wrote
    // in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("python failed: " + output);
    return output;
}

class BlockNodeTest : public velmo::test::LocalNodeTest {
protected:
    // Reads the current height through getBlockHeight with a default config. The tests read it
    // right after a call to find the block that call produced.
    std::uint64_t block_height() {
        return client().call<std::uint64_t>("getBlockHeight",
                                          to_json_params(wire::get_block_height::RequestBlockHeightConfig{}));
    }
};

TEST_F(BlockNodeTest, ReadsTheBlocksOfAnAirdropAndOfATransferBuiltHere) {
    // The node's info supplies the config hash prefix for the transaction and the faucet key the
    // airdrop block must show.
    const Json info = node().info();
    ledger::Keypair payer_pair = ledger::Keypair::generate();
    const ledger::Pubkey payer = payer_pair.pubkey();
    const ledger::Pubkey recipient = ledger::Keypair::generate().pubkey();
    // The keyring takes the pair by move, so the payer's pubkey is copied out on the line above
    // first. builder.sign draws the signature from this keyring.
    const keyring::Keyring keyring("payer", std::move(payer_pair), std::nullopt, std::nullopt);

    const auto airdrop_signature = client().call<std::string>(
        "requestAirdrop", to_json_params(wire::request_airdrop::RequestAirdropRequest{0, payer.to_string(),
                                                                                          AIRDROP_KELVINS}));
    // Read right after the airdrop, this names the airdrop's block, and the transfer must land in
    // the next one.
    const std::uint64_t airdrop_height = block_height();

    // Kept in milliseconds, and divided by 1000 below to compare with the block time in seconds.
    const std::int64_t valid_from = runtime::system_clock().now_ms();
    transaction::TransactionBuilder builder(payer, valid_from, info["configHashPrefix"].get<std::uint64_t>());
    builder.add_transfer_instruction(payer, recipient, TRANSFER_KELVINS);
    const crypto::Bytes signed_transaction = builder.sign(keyring);
    namespace send = wire::send_transaction;
    const auto transfer_signature = client().call<std::string>(
        "sendTransaction",
        to_json_params(send::SendTransactionRequest{0, crypto::base58_encode(signed_transaction),
                                                    {send::TransactionEncoding::Base58, std::nullopt, std::nullopt,
                                                     true, false}}));
    const std::uint64_t transfer_height = block_height();
    // Confirms the transfer made exactly one block after the airdrop, so transfer_height names the
    // block that holds it.
    ASSERT_EQ(transfer_height, airdrop_height + 1);

    // What the transfer must read back as, from the bytes sent: one signature after the one-byte count; keys in
    // message order (writable signer, writable, read-only program); the transfer's tag 2 and amount.
    const ledger::Signature signature(crypto::ByteView(signed_transaction).subspan<1, ledger::SIGNATURE_BYTES>());
    ASSERT_EQ(signature.to_string(), transfer_signature);
    types::TransactionData expected;
    expected.signatures = {signature};
    expected.message.header = {1, 0, 1};
    expected.message.account_keys = {payer, recipient, ledger::Pubkey()};
    // The four-byte tag 2 comes first. Then 12345 = 0x3039 is written little-endian as 0x39, 0x30
    // and six zero bytes.
    const crypto::Bytes data{2, 0, 0, 0, 0x39, 0x30, 0, 0, 0, 0, 0, 0};  // u32 2, u64 12345, little-endian
    // Program index 2 points at the third account key, and accounts 0 and 1 are the payer and the
    // recipient.
    expected.message.instructions = {{2, {0, 1}, crypto::base58_encode(data)}};
    expected.valid_from = valid_from;

    const types::BlockInfo full = client().get_block(transfer_height, std::nullopt);
    EXPECT_EQ(full.block_height, transfer_height);
    EXPECT_NO_THROW((void)ledger::Hash::from_str(full.blockhash));
    // valid_from / 1000 truncates milliseconds to whole seconds, and the block time may lie up to
    // BLOCK_TIME_SLACK_SECONDS on either side of it.
    EXPECT_NEAR(static_cast<double>(full.block_time), static_cast<double>(valid_from / 1000),
                static_cast<double>(BLOCK_TIME_SLACK_SECONDS));
    // With no level given the client asks for full details, as the sent log below shows, so
    // transactions come back and the signature list does not.
    EXPECT_FALSE(full.signatures.has_value());
    ASSERT_TRUE(full.transactions.has_value());
    ASSERT_EQ(full.transactions->size(), 1u);
    const types::TransactionWithMeta& taken = full.transactions->front();
    EXPECT_EQ(taken.transaction, expected);
    ASSERT_TRUE(taken.meta.has_value());
    EXPECT_EQ(taken.meta->fee, FEE_PER_SIGNATURE);
    EXPECT_FALSE(taken.meta->err.has_value());
    EXPECT_EQ(taken.meta->inner_instructions, std::vector<types::InnerInstruction>{});

    // The signatures level drops the transactions but keeps the same block hash and time.
    const types::BlockInfo signatures = client().get_block(transfer_height, "signatures");
    EXPECT_FALSE(signatures.transactions.has_value());
    EXPECT_EQ(signatures.signatures, std::vector<std::string>{transfer_signature});
    EXPECT_EQ(signatures.blockhash, full.blockhash);
    EXPECT_EQ(signatures.block_time, full.block_time);

    const types::BlockInfo none = client().get_block(transfer_height, "none");
    EXPECT_FALSE(none.transactions.has_value());
    EXPECT_FALSE(none.signatures.has_value());
    EXPECT_EQ(none.blockhash, full.blockhash);

    // Only the exact lower-case texts change the level.
    EXPECT_EQ(client().get_block(transfer_height, "Signatures"), full);
    EXPECT_EQ(client().get_block(transfer_height, "full"), full);

    const types::BlockInfo airdrop = client().get_block(airdrop_height, std::nullopt);
    ASSERT_EQ(airdrop.transactions->size(), 1u);
    // The airdrop block's single transaction carries the airdrop's signature, and its first
    // account key is the faucet key the node reports.
    EXPECT_EQ(airdrop.transactions->front().transaction.signatures.at(0).to_string(), airdrop_signature);
    EXPECT_EQ(airdrop.transactions->front().transaction.message.account_keys.at(0).to_string(),
              info["faucet"]["pubkey"].get<std::string>());
    EXPECT_NE(airdrop.blockhash, full.blockhash);

    // The configuration goes out every time, with the level chosen.
    const std::string h = std::to_string(transfer_height);
    const std::string head = R"([{"version":0,"blockHeight":)";
    // Six calls are logged in order: full, signatures, none, the two that fell back to full, then
    // the airdrop block. Each sends its config with an explicit transactionDetails.
    EXPECT_EQ(node().params_sent("getBlock"),
              (std::vector<std::string>{head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"signatures"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"none"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + h + R"(,"config":{"transactionDetails":"full"}}])",
                                        head + std::to_string(airdrop_height) +
                                            R"(,"config":{"transactionDetails":"full"}}])"}));
}

// The node is told to wrap its real block as a value beside a context. The client must unwrap it
// and read the same BlockInfo as from the bare reply.
TEST_F(BlockNodeTest, BlockInsideValueReadsAsTheBareBlock) {
    (void)client().call<std::string>("requestAirdrop", to_json_params(wire::request_airdrop::RequestAirdropRequest{
                                                         0, ledger::Keypair::generate().pubkey().to_string(), 1}));
    // Read after the airdrop, so the block at this height holds one transaction, which the bare
    // read confirms.
    const std::uint64_t height = block_height();
    namespace get_block = wire::get_block;
    // The raw JSON of the bare block is taken before the knob is added, so it is the node's real
    // answer.
    const Json raw = client().call(
        "getBlock", to_json_params(get_block::GetBlockRequest{0, height, get_block::GetBlockConfig{}}));
    const types::BlockInfo bare = client().get_block(height, std::nullopt);
    ASSERT_EQ(bare.transactions->size(), 1u);
    node().add_knob({{"kind", "result"},
                      {"method", "getBlock"},
                      {"result", {{"context", {{"slot", height}}}, {"value", raw}}}});
    EXPECT_EQ(client().get_block(height, std::nullopt), bare);
}

TEST_F(BlockNodeTest, FailuresOfTheCallComeBackUnchanged) {
    // 1000 above the current height, far enough that no block exists there during the test.
    const std::uint64_t beyond = block_height() + 1000;
    try {
        (void)client().get_block(beyond, std::nullopt);
        // Reached only when the read returns, and it marks the test failed.
        ADD_FAILURE() << "a block beyond the chain was read";
    } catch (const VelmoError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Rpc);
        EXPECT_EQ(error.rpc_details()->code, -32004);  // the node's "no such block"
        // The detail is the node's own text, passed through unchanged with the height that was
        // asked for.
        EXPECT_EQ(error.detail(), "Block not available for height " + std::to_string(beyond));
    }
    // An HTTP-level 503 with body "busy" must come back as an Rpc error carrying that status, with
    // the body as its detail.
    node().add_knob({{"kind", "http"}, {"method", "getSecretSharingPubkey"}, {"status", 503}, {"body", "busy"}});
    try {
        (void)client().get_secret_sharing_pubkey();
        ADD_FAILURE() << "a 503 reply was read";
    } catch (const VelmoError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Rpc);
        EXPECT_EQ(error.rpc_details()->status, 503);
        EXPECT_EQ(error.detail(), "busy");
    }
}

// Each case sets the node's result for getSecretSharingPubkey and then reads it. The expected text
// is the key and the epoch joined by a space, or the exact failure.
TEST_F(BlockNodeTest, ThresholdKeyReplies) {
    constexpr std::string_view MISSING_PUBKEY = "Missing pubkey field in getSecretSharingPubkey response";
    constexpr std::string_view INVALID_EPOCH = "Invalid epoch field in getSecretSharingPubkey response";
    constexpr std::string_view MISSING_EPOCH =
        "Missing epoch field in getSecretSharingPubkey response: network may not have completed the DKG ceremony";
    struct Case {
        const char* name;
        std::string_view result;
        std::string_view expected;  // "{key} {epoch}", or the failure's message
    };
    // The epoch is read from a JSON unsigned number, or from decimal text with at most one leading
    // plus and any leading zeros, up to 18446744073709551615. One more than that, a minus, a
    // blank, letters or a fraction is INVALID_EPOCH, even 7.0. Other JSON types count as missing.
    // The pubkey is checked first and kept as any text. A result nested under value is not
    // unwrapped.
    const Case cases[] = {
        {"number", R"({"pubkey":"ab","epoch":7})", "ab 7"},
        {"digits", R"({"epoch":"7","pubkey":"ab"})", "ab 7"},
        {"plus", R"({"pubkey":"ab","epoch":"+7"})", "ab 7"},
        {"leading-zeros", R"({"pubkey":"ab","epoch":"007"})", "ab 7"},
        {"many-leading-zeros",
         R"({"pubkey":"ab","epoch":"000000000000000000000000000000000000000018446744073709551615"})",
         "ab 18446744073709551615"},
        {"largest-number", R"({"pubkey":"ab","epoch":18446744073709551615})", "ab 18446744073709551615"},
        {"key-not-hex-is-kept", R"({"pubkey":"not hex","epoch":0,"extra":1})", "not hex 0"},
        {"empty-key", R"({"pubkey":"","epoch":0})", " 0"},
        {"minus", R"({"pubkey":"ab","epoch":"-7"})", INVALID_EPOCH},
        {"letters", R"({"pubkey":"ab","epoch":"7a"})", INVALID_EPOCH},
        {"empty-text", R"({"pubkey":"ab","epoch":""})", INVALID_EPOCH},
        {"plus-alone", R"({"pubkey":"ab","epoch":"+"})", INVALID_EPOCH},
        {"two-plus", R"({"pubkey":"ab","epoch":"++7"})", INVALID_EPOCH},
        {"blank", R"({"pubkey":"ab","epoch":" 7"})", INVALID_EPOCH},
        {"digits-above-u64", R"({"pubkey":"ab","epoch":"18446744073709551616"})", INVALID_EPOCH},
        {"fraction", R"({"pubkey":"ab","epoch":7.5})", INVALID_EPOCH},
        {"whole-float", R"({"pubkey":"ab","epoch":7.0})", INVALID_EPOCH},
        {"negative", R"({"pubkey":"ab","epoch":-1})", INVALID_EPOCH},
        {"number-above-u64", R"({"pubkey":"ab","epoch":18446744073709551616})", INVALID_EPOCH},
        {"epoch-absent", R"({"pubkey":"ab"})", MISSING_EPOCH},
        {"epoch-null", R"({"pubkey":"ab","epoch":null})", MISSING_EPOCH},
        {"epoch-boolean", R"({"pubkey":"ab","epoch":true})", MISSING_EPOCH},
        {"epoch-array", R"({"pubkey":"ab","epoch":[7]})", MISSING_EPOCH},
        {"epoch-object", R"({"pubkey":"ab","epoch":{}})", MISSING_EPOCH},
        {"pubkey-before-epoch", R"({"epoch":"x"})", MISSING_PUBKEY},
        {"pubkey-not-text", R"({"pubkey":[1],"epoch":1})", MISSING_PUBKEY},
        {"pubkey-null", R"({"pubkey":null,"epoch":1})", MISSING_PUBKEY},
        {"no-value-unwrapping", R"({"value":{"pubkey":"ab","epoch":7}})", MISSING_PUBKEY},
        {"null-result", "null", MISSING_PUBKEY},
        {"text-result", R"("ab")", MISSING_PUBKEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Json::parse turns each case's text into the result the node returns as is.
        node().add_knob({{"kind", "result"}, {"method", "getSecretSharingPubkey"}, {"result", Json::parse(c.result)}});
        std::string read;
        const std::string failure = velmo::test::own_failure_message([&] {
            const secret::SecretSharingPubkey key = client().get_secret_sharing_pubkey();
            read = key.public_key + " " + std::to_string(key.epoch);
        });
        EXPECT_EQ(failure == "no error" ? read : failure, c.expected);
    }
    // Every case made a call, failures included, and each one sent the parameters [null].
    const std::vector<std::string> sent = node().params_sent("getSecretSharingPubkey");
    EXPECT_EQ(sent, std::vector<std::string>(std::size(cases), "[null]"));
}

TEST_F(BlockNodeTest, SecretEncryptedToTheNodesKeyOpensWithItsThresholdSecret) {
    const Json info = node().info();
    const secret::SecretSharingPubkey first = client().get_secret_sharing_pubkey();
    // The node's first key must be the threshold public key its info reports.
    EXPECT_EQ(first.public_key, info["thresholdPublicKey"].get<std::string>());

    // An announced epoch moves the key's epoch, which the payload carries and binds.
    types::SubmitEpochChangeRequest change;
    // Moving the epoch forward by 5 shows that the key's epoch follows the announced one rather
    // than staying fixed.
    change.new_epoch = first.epoch + 5;
    ASSERT_TRUE(client().send_admin_transaction(change).success);
    const secret::SecretSharingPubkey key = client().get_secret_sharing_pubkey();
    EXPECT_EQ(key.epoch, first.epoch + 5);

    const std::string secret_text = "launch code 0000";
    const crypto::Bytes secret(secret_text.begin(), secret_text.end());
    const ledger::Pubkey creator = ledger::Keypair::generate().pubkey();
    // The payload binds the secret to the creator and to the key's epoch, and the decryption
    // reports both back.
    const crypto::Bytes payload = secret::encrypt_secret(secret, creator, key);

    // The node's own threshold module opens the payload from its hex text. It prints the plaintext
    // and creator as hex and the epoch in decimal.
    const std::string opened = run_python(
        "import sys, threshold\n"
        "plaintext, creator, epoch = threshold.decrypt_secret(bytes.fromhex(sys.argv[1]))\n"
        "print(plaintext.hex(), creator.hex(), epoch)\n",
        {crypto::hex_encode(payload)});
    std::ostringstream expected;
    // The trailing newline matches the one Python's print writes after its line.
    expected << crypto::hex_encode(secret) << ' ' << crypto::hex_encode(creator.view()) << ' ' << key.epoch << '\n';
    EXPECT_EQ(opened, expected.str());
}

}  // namespace
}  // namespace velmo::rpc
