/*
 * Checks the error type's three outward forms for each kind of failure: the display text (lead-in
 * plus detail, returned by both text() and what()), the kind with its fixed numeric position and
 * name, and a debug form that names the variant and its payload. Each test walks a table of rows
 * under SCOPED_TRACE, so a failing row reports its own name. RPC errors also carry a details
 * record that stays readable after construction.
 */
#include "core/error/velmo_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo::error {
namespace {

// One display row: a built error, the kind it must report, and the exact text that both text() and
// what() must give.
struct DisplayCase {
    const char* name;
    VelmoError error;
    ErrorKind kind;
    const char* expected;
};

TEST(VelmoErrorTest, DisplayTextIsTheLeadInWithTheDetail) {
    // Every factory appears once. The timeout row has no detail, so its text is the lead-in alone.
    // The last row shows that an empty detail still keeps the lead-in and its trailing space:
    // "Keyring error: ".
    const DisplayCase cases[] = {
        {"io", VelmoError::io("denied"), ErrorKind::Io, "I/O error: denied"},
        {"rpc", VelmoError::rpc({404, -32601, "Method not found"}), ErrorKind::Rpc, "RPC error: Method not found"},
        {"parse-pubkey", VelmoError::parse_pubkey("Invalid Base58 string"), ErrorKind::ParsePubkey,
         "Pubkey error: Invalid Base58 string"},
        {"blockhash", VelmoError::invalid_blockhash_format("failed to decoded string to hash"),
         ErrorKind::InvalidBlockhashFormat, "Invalid blockhash format: failed to decoded string to hash"},
        {"keyring", VelmoError::keyring("Keypair not found"), ErrorKind::Keyring, "Keyring error: Keypair not found"},
        {"wallet", VelmoError::wallet("w"), ErrorKind::Wallet, "Wallet error: w"},
        {"config", VelmoError::config("c"), ErrorKind::Config, "Config error: c"},
        {"transaction", VelmoError::transaction("too large"), ErrorKind::Transaction, "Transaction error: too large"},
        {"network", VelmoError::network("refused"), ErrorKind::Network, "Network error: refused"},
        {"password", VelmoError::password("p"), ErrorKind::Password, "Password error: p"},
        {"encryption", VelmoError::encryption("e"), ErrorKind::Encryption, "Encryption error: e"},
        {"json", VelmoError::json("j"), ErrorKind::Json, "JSON error: j"},
        {"bip32", VelmoError::bip32("b"), ErrorKind::Bip32, "BIP32 error: b"},
        {"invalid-input", VelmoError::invalid_input("i"), ErrorKind::InvalidInput, "Invalid input: i"},
        {"serialization", VelmoError::serialization("s"), ErrorKind::SerializationError, "Serialization error: s"},
        {"timeout", VelmoError::transaction_timeout(), ErrorKind::TransactionTimeout,
         "Transaction confirmation timeout"},
        {"empty-detail", VelmoError::keyring(""), ErrorKind::Keyring, "Keyring error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.text(), c.expected);
        // what() is compared as a C string against the same expected text, so it cannot drift from
        // text().
        EXPECT_STREQ(c.error.what(), c.expected);
    }
}

// Pins the enum's numeric values to 0 through 15 in declaration order. Inserting or reordering a
// kind shifts these values and fails here, as does changing a name returned by error_kind_name.
TEST(VelmoErrorTest, VariantIndicesAndNamesFollowTheDeclaredOrder) {
    struct Case {
        ErrorKind kind;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {ErrorKind::Io, 0, "Io"},
        {ErrorKind::Rpc, 1, "Rpc"},
        {ErrorKind::ParsePubkey, 2, "ParsePubkey"},
        {ErrorKind::InvalidBlockhashFormat, 3, "InvalidBlockhashFormat"},
        {ErrorKind::Keyring, 4, "Keyring"},
        {ErrorKind::Wallet, 5, "Wallet"},
        {ErrorKind::Config, 6, "Config"},
        {ErrorKind::Transaction, 7, "Transaction"},
        {ErrorKind::Network, 8, "Network"},
        {ErrorKind::Password, 9, "Password"},
        {ErrorKind::Encryption, 10, "Encryption"},
        {ErrorKind::Json, 11, "Json"},
        {ErrorKind::Bip32, 12, "Bip32"},
        {ErrorKind::InvalidInput, 13, "InvalidInput"},
        {ErrorKind::SerializationError, 14, "SerializationError"},
        {ErrorKind::TransactionTimeout, 15, "TransactionTimeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.kind), c.index);
        EXPECT_EQ(error_kind_name(c.kind), c.name);
    }
}

// The display text shows only the message. For {404, -32601, "nope"}, text() is "RPC error: nope"
// and detail() is "nope", while the status and code stay reachable through rpc_details().
TEST(VelmoErrorTest, RpcShowsTheMessageAloneAndKeepsItsDetails) {
    const auto error = VelmoError::rpc({404, -32601, "nope"});
    EXPECT_EQ(error.text(), "RPC error: nope");
    EXPECT_EQ(error.detail(), "nope");
    ASSERT_TRUE(error.rpc_details().has_value());
    EXPECT_EQ(error.rpc_details()->status, std::optional<std::uint16_t>(404));
    EXPECT_EQ(error.rpc_details()->code, -32601);
    // A kind other than RPC has no details record.
    EXPECT_FALSE(VelmoError::keyring("x").rpc_details().has_value());
}

struct DebugCase {
    const char* name;
    VelmoError error;
    const char* expected;
};

TEST(VelmoErrorTest, DebugFormNamesTheVariantAndThePayload) {
    // In the platform-payload row, the second argument to parse_pubkey is what the debug form
    // shows, unquoted. The first argument still supplies the display detail.
    const DebugCase cases[] = {
        {"text", VelmoError::keyring("Keypair not found"), R"(Keyring("Keypair not found"))"},
        {"escapes", VelmoError::config("a \"b\" \\ c\nd\te\x01"), R"(Config("a \"b\" \\ c\nd\te\u{1}"))"},
        {"rpc-with-status", VelmoError::rpc({404, -32601, "Method not found"}),
         R"(Rpc(RpcErrorDetails { status: Some(404), code: -32601, message: "Method not found" }))"},
        {"rpc-without-status", VelmoError::rpc({std::nullopt, 0, "Failed to parse result: x"}),
         R"(Rpc(RpcErrorDetails { status: None, code: 0, message: "Failed to parse result: x" }))"},
        {"platform-payload", VelmoError::parse_pubkey("Invalid Base58 string", "Invalid"), "ParsePubkey(Invalid)"},
        {"timeout", VelmoError::transaction_timeout(), "TransactionTimeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.debug(), c.expected);
    }
}

}  // namespace
}  // namespace velmo::error
