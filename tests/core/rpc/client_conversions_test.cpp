// The conversions of the node's records into the kit's, without a node: wire records read from reply texts the
// way the client reads them, converted, and compared member by member; the failures with their whole texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "client_test_support.hpp"
#include "core/rpc/conversions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::test {
namespace {

using testing::read;

const std::string SYSTEM_PROGRAM(32, '1');   // 32 zero bytes
const std::string ZERO_SIGNATURE(64, '1');   // 64 zero bytes
const std::string KEY_TOO_LONG(45, '2');     // longer than any key's text
// 89 characters is more than the 88 that base58 needs for any 64 bytes, so this decodes to the
// wrong size for a signature.
const std::string SIGNATURE_TOO_LONG(89, '2');

// Builds an account reply with fixed members (kelvin 7, executable, rentEpoch 3, space 2). The
// owner and data are spliced in raw, so the tests can put any text, however ill-formed, in the
// owner.
std::string account_json(std::string_view owner, std::string_view data = "[]") {
    return R"({"kelvin":7,"owner":")" + std::string(owner) + R"(","data":)" + std::string(data) +
           R"(,"executable":true,"rentEpoch":3,"space":2})";
}

// The owner text is parsed into a Pubkey, while the data strings are copied in their order. An
// empty data list gives an empty vector.
TEST(ClientConversions, AccountKeepsItsMembersWithTheOwnerParsed) {
    const ledger::Pubkey owner = fresh_key();
    const auto converted = convert_api_account(
        read<wire::AccountInfoResponseValue>(account_json(owner.to_string(), R"(["b","a","c"])")));
    EXPECT_EQ(converted, (types::AccountInfo{7, owner, {"b", "a", "c"}, true, 3, 2}));
    EXPECT_EQ(convert_api_account(read<wire::AccountInfoResponseValue>(account_json(SYSTEM_PROGRAM))).data,
              std::vector<std::string>{});
}

// Each row's conversion must throw `Rpc` with code 0, no status and this text.
struct FailureCase {
    const char* name;
    std::function<void()> convert;
    std::string message;
};

// Compares each whole failure, not only its text, against the client's standard failure for that
// message. SCOPED_TRACE names the row that broke.
void expect_failures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(c.convert), client_failure(c.message));
    }
}

// Key texts fail with "Invalid Base58 string" for characters outside the alphabet and "String is
// the wrong size" for bad lengths. The owner-account cases show that the entry's own address is
// checked before its account's owner, so when both are bad, the address error wins.
TEST(ClientConversions, AccountTextsThatAreNoKeysFail) {
    using wire::get_accounts_by_owner::OwnerAccount;
    const std::string good_account = account_json(SYSTEM_PROGRAM);
    const std::string bad_account = account_json("0OIl");
    auto owner_account = [](std::string_view pubkey, std::string_view account) {
        return read<OwnerAccount>(R"({"pubkey":")" + std::string(pubkey) + R"(","account":)" + std::string(account) +
                                  "}");
    };
    // Returns a closure so that reading and converting happen inside failure_of, which can then
    // catch the conversion's exception.
    auto account = [](const std::string& text) {
        return [=] { convert_api_account(read<wire::AccountInfoResponseValue>(text)); };
    };
    expect_failures({
        {"owner-too-long", account(account_json(KEY_TOO_LONG)), "Invalid owner public key: String is the wrong size"},
        {"owner-outside-alphabet", account(bad_account), "Invalid owner public key: Invalid Base58 string"},
        {"owner-too-short", account(account_json("2222")), "Invalid owner public key: String is the wrong size"},
        {"owner-account-address-first", [&] { convert_owner_account(owner_account("0OIl", bad_account)); },
         "Invalid account pubkey: Invalid Base58 string"},
        {"owner-account-address-too-long", [&] { convert_owner_account(owner_account(KEY_TOO_LONG, good_account)); },
         "Invalid account pubkey: String is the wrong size"},
        {"owner-account-then-owner", [&] { convert_owner_account(owner_account(SYSTEM_PROGRAM, bad_account)); },
         "Invalid owner public key: Invalid Base58 string"},
    });
}

// The entries of the all-accounts list keep their address as plain text. Even "not a key" passes
// through, while the account inside is still converted.
TEST(ClientConversions, AllAccountsEntryKeepsItsAddressUnchecked) {
    using wire::get_all_accounts::AllAccountsEntry;
    const auto entry = convert_all_accounts_entry(
        read<AllAccountsEntry>(R"({"pubkey":"not a key","account":)" + account_json(SYSTEM_PROGRAM) + "}"));
    EXPECT_EQ(entry.pubkey, "not a key");
    EXPECT_EQ(entry.account.kelvin, 7u);
}

// convert_list applies the converter to each element in order, and a null entry becomes an empty
// optional. On a bad entry it stops: the second entry's base58 error is reported, not the third's
// size error.
TEST(ClientConversions, ListsConvertWholeOrEndAtTheFirstFailure) {
    using wire::get_multiple_accounts::MultipleAccountsResponse;
    const std::string good = account_json(SYSTEM_PROGRAM);
    auto accounts = [](const std::string& list) {
        return read<MultipleAccountsResponse>(R"({"context":{"slot":1},"value":)" + list + "}").value;
    };
    const types::MultipleAccounts converted =
        convert_list(accounts("[" + good + ",null," + good + "]"), convert_optional_account);
    ASSERT_EQ(converted.size(), 3u);
    EXPECT_TRUE(converted[0].has_value());
    EXPECT_FALSE(converted[1].has_value());
    EXPECT_TRUE(converted[2].has_value());
    EXPECT_TRUE(convert_list(accounts("[]"), convert_optional_account).empty());
    const std::string second_and_third_bad =
        "[" + good + "," + account_json("0OIl") + "," + account_json(KEY_TOO_LONG) + "]";
    EXPECT_EQ(failure_of([&] { convert_list(accounts(second_and_third_bad), convert_optional_account); }),
              client_failure("Invalid owner public key: Invalid Base58 string"));
}

// Builds a transaction with header 1/2/3, two instructions (one empty) and validFrom -5. The
// signature and key lists are spliced in raw.
std::string transaction_json(std::string_view signatures, std::string_view account_keys) {
    return R"({"signatures":)" + std::string(signatures) + R"(,"message":{"accountKeys":)" +
           std::string(account_keys) +
           R"(,"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":2,"numReadonlyUnsignedAccounts":3},)"
           R"("instructions":[{"accounts":[0,1],"data":"3Bxs","programIdIndex":2},)"
           R"({"accounts":[],"data":"","programIdIndex":0}]},"validFrom":-5})";
}

// Signatures and keys are parsed, and the all-'1' texts become the zero Signature and Pubkey. The
// header, the instructions (as program index, accounts, data) and the negative validFrom are
// copied unchanged. Empty lists stay empty.
TEST(ClientConversions, TransactionParsesItsSignaturesAndKeysAndCopiesTheRest) {
    using wire::get_transaction::Transaction;
    const ledger::Pubkey payer = fresh_key();
    const std::string keys = R"([")" + payer.to_string() + R"(",")" + SYSTEM_PROGRAM + R"("])";
    const auto converted =
        convert_transaction_data(read<Transaction>(transaction_json(R"([")" + ZERO_SIGNATURE + R"("])", keys)));
    const types::TransactionData expected{
        {ledger::Signature()},
        {{1, 2, 3}, {payer, ledger::Pubkey()}, {{2, {0, 1}, "3Bxs"}, {0, {}, ""}}},
        -5};
    EXPECT_EQ(converted, expected);

    const auto empty = convert_transaction_data(read<Transaction>(transaction_json("[]", "[]")));
    EXPECT_TRUE(empty.signatures.empty());
    EXPECT_TRUE(empty.message.account_keys.empty());
}

// Signatures are converted before account keys, so a bad signature is reported even when the keys
// are bad too. Signature and key failures carry different prefixes and parser messages.
TEST(ClientConversions, TransactionTextsThatDoNotParseFailSignaturesFirst) {
    using wire::get_transaction::Transaction;
    auto convert = [](std::string signatures, std::string keys) {
        return [=] { convert_transaction_data(read<Transaction>(transaction_json(signatures, keys))); };
    };
    const std::string good_keys = R"([")" + SYSTEM_PROGRAM + R"("])";
    const std::string good_signatures = R"([")" + ZERO_SIGNATURE + R"("])";
    expect_failures({
        {"signature-too-long-before-bad-keys", convert(R"([")" + SIGNATURE_TOO_LONG + R"("])", R"(["0OIl"])"),
         "Invalid transaction signature: string decoded to wrong size for signature"},
        {"second-signature-not-base58", convert(R"([")" + ZERO_SIGNATURE + R"(","0OIl"])", good_keys),
         "Invalid transaction signature: failed to decode string to signature"},
        {"key-not-base58", convert(good_signatures, R"([")" + SYSTEM_PROGRAM + R"(","0OIl"])"),
         "Invalid account key: Invalid Base58 string"},
        {"key-too-short", convert(good_signatures, R"(["2222"])"), "Invalid account key: String is the wrong size"},
    });
}

// The node's err value is kept as compact JSON text in the node's own key order ("b" before "a"),
// and a string keeps its quotes. A null err and a missing err both give no error.
TEST(ClientConversions, MetadataKeepsTheNodesErrorValueAsCompactText) {
    using wire::get_transaction::TransactionStatusMetadata;
    struct Case {
        const char* name;
        const char* meta;
        std::optional<std::string> err;
    };
    const Case cases[] = {
        {"instruction-error", R"({"err": {"InstructionError": [0, {"Custom": 1}]}, "fee": 5})",
         R"({"InstructionError":[0,{"Custom":1}]})"},
        {"keys-in-the-nodes-order", R"({"err": {"b": 1, "a": [true, null]}, "fee": 5})", R"({"b":1,"a":[true,null]})"},
        {"string-keeps-its-quotes", R"({"err": "AccountInUse", "fee": 5})", R"("AccountInUse")"},
        {"null", R"({"err": null, "fee": 5})", std::nullopt},
        {"absent", R"({"fee": 5})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert_transaction_status_metadata(read<TransactionStatusMetadata>(c.meta)).err, c.err);
    }
    // 12 letters plus the 2 quote characters: this pins the quotes as part of the stored text.
    EXPECT_EQ(std::string(R"("AccountInUse")").size(), 14u);
}

// The log messages and inner instructions keep the node's order, not index order. When only the
// fee is given, every optional member is left empty.
TEST(ClientConversions, MetadataMovesItsListsInOrder) {
    using wire::get_transaction::TransactionStatusMetadata;
    const auto converted = convert_transaction_status_metadata(read<TransactionStatusMetadata>(
        R"({"fee": 5000, "logMessages": ["b", "a"], "computeUnitsConsumed": 150, "innerInstructions": [)"
        R"({"instructionIndex": 1, "instruction": {"accounts": [3], "data": "x", "programIdIndex": 4}},)"
        R"({"instructionIndex": 0, "instruction": {"accounts": [], "data": "", "programIdIndex": 0}}]})"));
    const types::TransactionStatusMetadata expected{
        5000, std::nullopt, std::vector<std::string>{"b", "a"},
        std::vector<types::InnerInstruction>{{1, {4, {3}, "x"}}, {0, {0, {}, ""}}}, 150};
    EXPECT_EQ(converted, expected);
    EXPECT_EQ(convert_transaction_status_metadata(read<TransactionStatusMetadata>(R"({"fee": 0})")),
              (types::TransactionStatusMetadata{0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// blockHeight and memo are left out of the kit's record. The err object becomes compact text, and
// the negative blockTime is kept as is.
TEST(ClientConversions, TransactionInfoDropsBlockHeightAndMemo) {
    using wire::get_transactions::TransactionInfo;
    const auto converted = convert_transaction_info(read<TransactionInfo>(
        R"({"signature":"S","slot":4,"blockHeight":3,"blockTime":-1,"err":{"Custom":2},"memo":"m",)"
        R"("version":"legacy"})"));
    EXPECT_EQ(converted, (types::TransactionInfo{"S", 4, -1, R"({"Custom":2})", "legacy"}));
}

// The byte 0xFF is not valid UTF-8. The expected text replaces it with EF BF BD, the UTF-8
// encoding of U+FFFD, inside the quoted string.
TEST(ClientConversions, ErrorTextOfAValueBuiltByHandReplacesIllFormedText) {
    EXPECT_EQ(transaction_error_text(nlohmann::ordered_json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

// base58_texts keeps the input order, and the zero key's text is 32 '1' characters. An empty span
// gives an empty list.
TEST(ClientConversions, RequestTextsAreBase58InOrder) {
    const ledger::Pubkey first = fresh_key();
    const std::vector<ledger::Pubkey> keys{first, ledger::Pubkey()};
    EXPECT_EQ(base58_texts(std::span(keys)), (std::vector<std::string>{first.to_string(), SYSTEM_PROGRAM}));
    const std::vector<ledger::Signature> signatures{ledger::Signature()};
    EXPECT_EQ(base58_texts(std::span(signatures)), std::vector<std::string>{ZERO_SIGNATURE});
    EXPECT_TRUE(base58_texts(std::span<const ledger::Signature>()).empty());
}

}  // namespace
}  // namespace velmo::rpc::test
