// Both keyring providers: one table of failures run against each, the behaviour they share, then what only the
// file provider does (files, folders, an independent reader of what it writes) and what only the in-memory
// provider does (random derivation, copies, its lock).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto/hex.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/encryption.hpp"
#include "core/keyring/file_provider.hpp"
#include "core/keyring/keyring_file.hpp"
#include "core/keyring/memory_provider.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace velmo::keyring::test {
namespace {

namespace fs = std::filesystem;

// Every keyring in these tests uses this password unless a case needs a wrong one.
constexpr std::string_view PASSWORD = "pw";
// Pair n of a phrase is derived on this path with n as the third, hardened component; KIT_PATH_5
// is the same path for n = 5.
constexpr std::string_view KIT_PATH_0 = "m/44'/756'/0'/0'";
constexpr std::string_view KIT_PATH_5 = "m/44'/756'/5'/0'";
// Pairs 0 and 5 of ZERO_PHRASE on the kit's path: PyPI mnemonic, SLIP-10 through hmac/hashlib, PyNaCl.
constexpr std::string_view ZERO_PHRASE_SECRET_0 = "514a25b087301c7fbe036c70943cd69944750466bd8e1e5262fb6648ab462c50";
constexpr std::string_view ZERO_PHRASE_PUBLIC_0 = "32440c9ddbe809c1b36db17972f4a321bd09850126356077cb117107cfa6d124";
constexpr std::string_view ZERO_PHRASE_SECRET_5 = "307e304b5bac3936f5a0db9bdae28b55895fd7de85f90fd4cc77eaa84acc4dc4";
constexpr std::string_view ZERO_PHRASE_PUBLIC_5 = "23a3a00ae284306c3f09e34821c72352efebc1f6ae228dc1730fbcc5c4658fbe";
// RFC 8032 section 7.1, test 1.
constexpr std::string_view RFC8032_SECRET = "9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f";
constexpr std::string_view RFC8032_PUBLIC = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

// Gives the lowercase hex of a public key, for comparing with the hex constants above.
std::string hex_of(const ledger::Pubkey& pubkey) {
    return crypto::hex_encode(pubkey.view());
}

// Keeps the order and any repeats of the infos, so a test can see both how a list is ordered and
// any duplicated indices.
std::vector<KeypairIndex> indices_of(const std::vector<DerivedKeypairInfo>& infos) {
    std::vector<KeypairIndex> indices;
    for (const DerivedKeypairInfo& info : infos) indices.push_back(info.index);
    return indices;
}

// Builds the info a provider should report. The string form is always the key's to_string, so
// tests pass only the key, path and index.
DerivedKeypairInfo info_of(const ledger::Pubkey& pubkey, std::optional<std::string> path, KeypairIndex index) {
    return DerivedKeypairInfo{pubkey.to_string(), std::move(path), pubkey, index};
}

enum class Store { File, Memory };

/// One provider of the parameter's kind; the file provider's base folder does not exist yet.
class BothProviders : public ::testing::TestWithParam<Store> {
protected:
    // Returned as the base interface so the shared tests call only what both providers offer.
    KeyringProvider& provider() {
        if (GetParam() == Store::File) return m_file;
        return m_memory;
    }
    bool is_file() const { return GetParam() == Store::File; }
    /// Every file of the store with its bytes (empty for the in-memory store).
    std::map<std::string, std::string> files() const {
        // The map is keyed by file name, so a before-and-after comparison catches any file added,
        // removed or rewritten. A store folder that was never made gives an empty map instead of
        // an error.
        std::map<std::string, std::string> contents;
        if (!fs::exists(m_file.base_dir())) return contents;
        for (const auto& entry : fs::directory_iterator(m_file.base_dir())) {
            contents[entry.path().filename().string()] = read_text(entry.path());
        }
        return contents;
    }

    // Declared before m_file because members are built in declaration order and m_file's base path
    // comes from m_dir; the store subfolder is left for the provider to make.
    ScratchDir m_dir;
    FileKeyringProvider m_file{m_dir.path() / "store"};
    // Both providers are built in every test, but only the one chosen by the parameter is used.
    InMemoryKeyringProvider m_memory;
};

// The generator names each instantiation File or Memory instead of giving it a numeric suffix.
INSTANTIATE_TEST_SUITE_P(Providers, BothProviders, ::testing::Values(Store::File, Store::Memory),
                         [](const auto& param_info) { return param_info.param == Store::File ? "File" : "Memory"; });

// Each failure must throw its exact message and leave names, pairs and files as they were. The
// case names record which check runs before which: a case such as
// create-with-mnemonic-taken-before-strength fails on two counts, and only the earlier check may
// report.
TEST_P(BothProviders, FailuresInCheckOrderChangeNothing) {
    KeyringProvider& store = provider();
    (void)store.create("plain", PASSWORD);
    (void)store.recover_from_mnemonic("phrase", ZERO_PHRASE, PASSWORD);
    (void)store.derive_keypair("phrase", 5, PASSWORD);
    // The snapshot is taken after setup, when plain has only pair 0 and phrase has pairs 0 and 5.
    const auto names_before = store.list();
    const auto plain_before = store.list_keypairs("plain");
    const auto phrase_before = store.list_keypairs("phrase");
    const auto files_before = files();

    // 32 bytes is the accepted secret length; 31 and 64 test the length check from either side.
    const crypto::Bytes secret_32(32, 7), secret_31(31, 7), secret_64(64, 7);
    // Built with an explicit length because a string literal alone would stop at the NUL.
    const std::string nul_name("a\0b", 3);
    using Action = std::function<void(KeyringProvider&)>;
    struct Case {
        const char* name;
        Action action;
        std::string file_text;
        std::string memory_text;  // empty: the same as file_text
    };
    // Messages carry a category prefix, such as Keyring or Password, before the detail.
    const std::string not_found = "Keyring: Keyring not found: missing";
    const std::string bad_password = "Password: Invalid password";
    // The cases show these orders: a taken name is reported before a bad strength or phrase; the
    // password before a taken index or a missing mnemonic; the secret length before the name, the
    // lookup and the password; the name before the password. 2147483648 is 2 to the 31st, the
    // first index that cannot be a hardened path component, so path parsing refuses it.
    const Case cases[] = {
        {"create-taken", [](auto& p) { (void)p.create("plain", "other"); },
         "Keyring: Keyring already exists: plain", ""},
        {"create-with-mnemonic-taken-before-strength",
         [](auto& p) { (void)p.create_with_mnemonic("plain", 192, PASSWORD); },
         "Keyring: Keyring already exists: plain", ""},
        {"create-with-mnemonic-strength", [](auto& p) { (void)p.create_with_mnemonic("new", 192, PASSWORD); },
         "Keyring: Invalid mnemonic strength: 192. Must be 128 or 256.", ""},
        {"recover-taken-before-phrase", [](auto& p) { (void)p.recover_from_mnemonic("phrase", "no", PASSWORD); },
         "Keyring: Keyring already exists: phrase", ""},
        {"recover-misspelt-word",
         [](auto& p) {
             (void)p.recover_from_mnemonic("new", "abandon abandon abandon abandon abandon abandon abandon abandon "
                                                  "abandon abandon abandon abuot", PASSWORD);
         },
         "Keyring: Invalid BIP39 mnemonic phrase", ""},
        {"recover-checksum",
         [](auto& p) {
             (void)p.recover_from_mnemonic("new", "abandon abandon abandon abandon abandon abandon abandon abandon "
                                                  "abandon abandon abandon abandon", PASSWORD);
         },
         "Keyring: Invalid BIP39 mnemonic phrase", ""},
        {"load-missing", [](auto& p) { (void)p.load("missing", PASSWORD); }, not_found, ""},
        {"load-wrong-password", [](auto& p) { (void)p.load("plain", "pX"); }, bad_password, ""},
        {"load-empty-password", [](auto& p) { (void)p.load("plain", ""); }, bad_password, ""},
        {"list-keypairs-missing", [](auto& p) { (void)p.list_keypairs("missing"); }, not_found, ""},
        {"get-keypairs-info-missing", [](auto& p) { (void)p.get_keypairs_info("missing"); }, not_found, ""},
        {"get-public-key-missing", [](auto& p) { (void)p.get_public_key("missing"); }, not_found, ""},
        {"get-keypair-info-missing", [](auto& p) { (void)p.get_keypair_info("missing", 0); }, not_found, ""},
        {"get-keypair-info-absent-index", [](auto& p) { (void)p.get_keypair_info("phrase", 9); },
         "Keyring: Keypair with index 9 not found in keyring 'phrase'",
         "Keyring: Keypair 9 not found in keyring phrase"},
        {"next-index-missing", [](auto& p) { (void)p.next_keypair_index("missing"); }, not_found, ""},
        {"derive-missing", [](auto& p) { (void)p.derive_keypair("missing", 1, PASSWORD); }, not_found, ""},
        {"derive-password-before-taken-index", [](auto& p) { (void)p.derive_keypair("phrase", 5, "wrong"); },
         bad_password, ""},
        {"derive-password-before-missing-mnemonic", [](auto& p) { (void)p.derive_keypair("plain", 1, "wrong"); },
         bad_password, ""},
        {"derive-taken-index", [](auto& p) { (void)p.derive_keypair("phrase", 5, PASSWORD); },
         "Keyring: Keypair with index 5 already exists", ""},
        {"derive-past-hardened-range", [](auto& p) { (void)p.derive_keypair("phrase", 2147483648U, PASSWORD); },
         "Keyring: Cannot parse path", ""},
        {"import-length-before-lookup",
         [&](auto& p) { (void)p.import_secret_key("missing", secret_31, std::nullopt, PASSWORD); },
         "Keyring: Invalid secret key length: expected 32 bytes, got 31", ""},
        {"import-length-before-password",
         [&](auto& p) { (void)p.import_secret_key("plain", secret_64, std::nullopt, "wrong"); },
         "Keyring: Invalid secret key length: expected 32 bytes, got 64", ""},
        {"import-missing", [&](auto& p) { (void)p.import_secret_key("missing", secret_32, std::nullopt, PASSWORD); },
         not_found, ""},
        {"import-wrong-password",
         [&](auto& p) { (void)p.import_secret_key("plain", secret_32, std::string("m"), "wrong"); }, bad_password,
         ""},
        // Names that could reach outside the store.
        {"name-empty", [](auto& p) { (void)p.create("", PASSWORD); }, "Keyring: Invalid keyring name: ", ""},
        {"name-dot", [](auto& p) { (void)p.create_with_mnemonic(".", 128, PASSWORD); },
         "Keyring: Invalid keyring name: .", ""},
        {"name-dot-dot", [](auto& p) { (void)p.load("..", PASSWORD); }, "Keyring: Invalid keyring name: ..",
         ""},
        {"name-slash", [](auto& p) { (void)p.recover_from_mnemonic("../x", ZERO_PHRASE, PASSWORD); },
         "Keyring: Invalid keyring name: ../x", ""},
        {"name-backslash", [](auto& p) { (void)p.exists("a\\b"); }, "Keyring: Invalid keyring name: a\\b", ""},
        {"name-nul", [&](auto& p) { (void)p.get_public_key(nul_name); }, "Keyring: Invalid keyring name: " + nul_name,
         ""},
        {"name-absolute", [](auto& p) { (void)p.derive_keypair("/phrase", 1, PASSWORD); },
         "Keyring: Invalid keyring name: /phrase", ""},
        {"name-after-length", [&](auto& p) { (void)p.import_secret_key("a/b", secret_31, std::nullopt, PASSWORD); },
         "Keyring: Invalid secret key length: expected 32 bytes, got 31", ""},
        {"name-before-password", [&](auto& p) { (void)p.import_secret_key("a/b", secret_32, std::nullopt, "x"); },
         "Keyring: Invalid keyring name: a/b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The in-memory provider differs only where memory_text is set, which is the wording for
        // an absent pair index.
        const std::string& expected = is_file() || c.memory_text.empty() ? c.file_text : c.memory_text;
        // error_of returns the thrown message, or "<no error>" when nothing is thrown, so a case
        // that wrongly succeeds shows up as a mismatch.
        EXPECT_EQ(error_of([&] { c.action(store); }), expected);
    }

    // A failed case must not leave a keyring, a pair or a file behind, including in the cases that
    // tried to create a new keyring.
    EXPECT_EQ(store.list(), names_before);
    EXPECT_EQ(store.list_keypairs("plain"), plain_before);
    EXPECT_EQ(store.list_keypairs("phrase"), phrase_before);
    EXPECT_EQ(files(), files_before);
}

// A fresh provider lists nothing; for the file provider this holds before its folder exists.
TEST_P(BothProviders, StartsEmpty) {
    EXPECT_EQ(provider().list(), std::vector<std::string>{});
    EXPECT_FALSE(provider().exists("main"));
    EXPECT_EQ(provider().list_public_keys().size(), 0U);
}

// create gives a random key as pair 0, with no phrase and no path; load with the same password
// returns the same key.
TEST_P(BothProviders, CreateThenLoad) {
    KeyringProvider& store = provider();
    const Keyring created = store.create("main", PASSWORD);
    EXPECT_EQ(created.name(), "main");
    EXPECT_EQ(created.mnemonic(), std::nullopt);
    EXPECT_EQ(created.active_index(), 0U);
    EXPECT_EQ(created.list_keypairs(), std::vector<KeypairIndex>{0});
    EXPECT_EQ(created.get_keypair(0)->derivation_path(), std::nullopt);

    const Keyring loaded = store.load("main", PASSWORD);
    EXPECT_EQ(loaded.pubkey(), created.pubkey());
    EXPECT_EQ(crypto::hex_encode(loaded.keypair_bytes().view()), crypto::hex_encode(created.keypair_bytes().view()));
    EXPECT_EQ(loaded.active_index(), 0U);
    const DerivedKeypairInfo info = info_of(created.pubkey(), std::nullopt, 0);
    EXPECT_EQ(store.list_keypairs("main"), std::vector<DerivedKeypairInfo>{info});
    EXPECT_EQ(store.get_keypairs_info("main"), std::vector<DerivedKeypairInfo>{info});
    EXPECT_EQ(store.get_keypair_info("main", 0), info);
    EXPECT_EQ(store.get_public_key("main"), created.pubkey());
    // The next index is one past the highest index held, here 1 after pair 0.
    EXPECT_EQ(store.next_keypair_index("main"), 1U);
    EXPECT_TRUE(store.exists("main"));
    EXPECT_EQ(store.list(), std::vector<std::string>{"main"});
    // A second create draws a different key.
    EXPECT_NE(store.create("other", PASSWORD).pubkey(), created.pubkey());
}

// create_with_mnemonic returns the keyring together with the generated phrase, and pair 0 is
// derived from that phrase on the kit's path.
TEST_P(BothProviders, CreateWithMnemonic) {
    struct Case {
        std::uint32_t strength;
        std::size_t words;
    };
    for (const Case c : {Case{128, 12}, Case{256, 24}}) {
        SCOPED_TRACE(c.strength);
        const std::string name = std::to_string(c.strength) + "-bits";
        // secret_phrase is the returned phrase object; str() gives its text.
        const auto [keyring, secret_phrase] = provider().create_with_mnemonic(name, c.strength, PASSWORD);
        const std::string& phrase = secret_phrase.str();
        EXPECT_EQ(static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1, c.words);
        EXPECT_EQ(keyring.mnemonic(), phrase);
        EXPECT_EQ(keyring.get_keypair(0)->derivation_path(), KIT_PATH_0);
        // The phrase is stored, so load returns it.
        EXPECT_EQ(provider().load(name, PASSWORD).mnemonic(), phrase);
        // The phrase recovers the same pair 0 under another name.
        EXPECT_EQ(provider().recover_from_mnemonic(name + "-copy", phrase, "other").pubkey(), keyring.pubkey());
    }
}

// Recovery keeps the phrase as typed, derivation fills chosen indices, and import takes the next
// free index; all of this must survive a reload.
TEST_P(BothProviders, RecoverDeriveAndImport) {
    KeyringProvider& store = provider();
    // Stored as given, blanks and all; derived from the normalised words.
    const std::string spaced = "  " + std::string(ZERO_PHRASE).replace(7, 1, "\t ") + " ";
    const Keyring recovered = store.recover_from_mnemonic("r", spaced, PASSWORD);
    // The key matches the one derived from the canonical phrase, so the extra blanks do not change
    // the derivation.
    EXPECT_EQ(hex_of(recovered.pubkey()), ZERO_PHRASE_PUBLIC_0);
    EXPECT_EQ(recovered.mnemonic(), spaced);
    EXPECT_EQ(store.load("r", PASSWORD).mnemonic(), spaced);
    EXPECT_EQ(store.get_keypair_info("r", 0).derivation_path, KIT_PATH_0);

    const DerivedKeypairInfo derived = store.derive_keypair("r", 5, PASSWORD);
    EXPECT_EQ(hex_of(derived.pubkey), ZERO_PHRASE_PUBLIC_5);
    EXPECT_EQ(derived.pubkey_string, derived.pubkey.to_string());
    EXPECT_EQ(derived.derivation_path, KIT_PATH_5);
    EXPECT_EQ(derived.index, 5U);
    EXPECT_EQ(store.get_keypair_info("r", 5), derived);
    // The next index is the highest plus one, 6, not the count of pairs, 2.
    EXPECT_EQ(store.next_keypair_index("r"), 6U);
    EXPECT_EQ(indices_of(store.list_keypairs("r")), (std::vector<KeypairIndex>{0, 5}));

    const crypto::Bytes secret = crypto::hex_decode(RFC8032_SECRET);
    // Import takes index 6 and stores the given text as its path, even though nothing was derived.
    const DerivedKeypairInfo imported = store.import_secret_key("r", secret, std::string("imported"), PASSWORD);
    EXPECT_EQ(imported.index, 6U);
    EXPECT_EQ(hex_of(imported.pubkey), RFC8032_PUBLIC);
    EXPECT_EQ(imported.derivation_path, "imported");
    // The same key again is a new pair.
    EXPECT_EQ(store.import_secret_key("r", secret, std::nullopt, PASSWORD),
              info_of(imported.pubkey, std::nullopt, 7));

    // The reload holds pairs 0, 5, 6 and 7, with pair 0 active again.
    const Keyring loaded = store.load("r", PASSWORD);
    EXPECT_EQ(loaded.active_index(), 0U);
    EXPECT_EQ(loaded.keypairs().size(), 4U);
    EXPECT_EQ(crypto::hex_encode(loaded.keypair_bytes().view()), ZERO_PHRASE_SECRET_0);
    // The secret of pair 5 matches the value from the independent derivation noted beside the
    // constants.
    EXPECT_EQ(crypto::hex_encode(loaded.get_keypair(5)->signing_key().secret()), ZERO_PHRASE_SECRET_5);
    EXPECT_EQ(loaded.get_keypair(5)->to_info(), derived);
    EXPECT_EQ(loaded.get_keypair(6)->to_info(), imported);
    // get_public_key reports pair 0 without needing a password.
    EXPECT_EQ(store.get_public_key("r"), recovered.pubkey());
}

// list gives names in name order, not creation order. list_public_keys gives each keyring's pair
// 0, even for a keyring that holds more pairs.
TEST_P(BothProviders, ListsByNameWithTheFirstPair) {
    const Keyring b = provider().create("b", PASSWORD);
    const Keyring a = provider().create("a", PASSWORD);
    (void)provider().import_secret_key("a", crypto::hex_decode(RFC8032_SECRET), std::nullopt, PASSWORD);
    EXPECT_EQ(provider().list(), (std::vector<std::string>{"a", "b"}));
    using Entry = std::pair<std::string, DerivedKeypairInfo>;
    EXPECT_EQ(provider().list_public_keys(), (std::vector<Entry>{{"a", info_of(a.pubkey(), std::nullopt, 0)},
                                                                 {"b", info_of(b.pubkey(), std::nullopt, 0)}}));
}

// Eight threads create one name, each with a different password. Exactly one may succeed, every
// other must see the name as taken, and the stored keyring must open with the winner's password,
// not a loser's.
TEST_P(BothProviders, RacingCreatesOfOneNameLeaveOneWinner) {
    constexpr int RACERS = 8;
    std::vector<std::string> outcomes(RACERS);
    std::vector<std::thread> racers;
    for (int i = 0; i < RACERS; ++i) {
        racers.emplace_back([&, i] {
            // Each thread writes only its own slot, and the slots are read after join, so the
            // vector needs no lock.
            outcomes[i] = error_of([&] { (void)provider().create("race", "pw" + std::to_string(i)); });
        });
    }
    for (std::thread& racer : racers) racer.join();
    int winner = -1;
    for (int i = 0; i < RACERS; ++i) {
        if (outcomes[i] == "<no error>") {
            EXPECT_EQ(winner, -1) << "two creates succeeded";
            winner = i;
        } else {
            EXPECT_EQ(outcomes[i], "Keyring: Keyring already exists: race");
        }
    }
    // ASSERT stops the test here rather than letting it load with the password of racer -1.
    ASSERT_NE(winner, -1);
    // The stored keyring is the winner's.
    EXPECT_EQ(error_of([&] { (void)provider().load("race", "pw" + std::to_string(winner)); }), "<no error>");
    EXPECT_EQ(provider().list(), std::vector<std::string>{"race"});
}

// File provider only.

class FileProvider : public ::testing::Test {
protected:
    // The store is a subfolder of the scratch folder, which the provider makes when it needs it.
    fs::path base() const { return m_dir.path() / "store"; }
    fs::path file(std::string_view name) const { return keyring_file_path(base(), name); }
    /// Writes a keyring file straight, for shapes the provider itself never writes.
    void write_file(std::string_view name, const KeyringFile& content) {
        fs::create_directories(base());
        save_keyring_file(base(), name, content, SaveMode::Replace);
    }

    ScratchDir m_dir;
    FileKeyringProvider m_provider{base()};
};

// Builds a stored pair record from the key's public bytes, its secret encrypted under the
// password, and the given path and index. A password other than PASSWORD makes a pair that the
// test password cannot open.
StoredKeypair stored(const ledger::Keypair& key, KeypairIndex index, std::optional<std::string> path = std::nullopt,
                     std::string_view password = PASSWORD) {
    return StoredKeypair{key.pubkey().bytes(), encrypt_keypair(key, password), std::move(path), index};
}

TEST_F(FileProvider, ListMakesTheFolderAndPicksKeyringFiles) {
    EXPECT_EQ(m_provider.list(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_directory(base()));
    // Left out are c.KEYRING for its case, d.txt and e.keyring.bak for their ending, .keyring for
    // its empty stem, ..keyring whose stem would be a dot, and the name with a 0xff byte.
    // a.b.keyring keeps its inner dot.
    for (const char* name : {"b.keyring", "a.keyring", "c.KEYRING", "d.txt", ".keyring", "e.keyring.bak",
                             "..keyring", "\xff.keyring", "a.b.keyring"}) {
        write_text(base() / name, "");
    }
    // Entries are not checked for being files.
    fs::create_directory(base() / "f.keyring");
    EXPECT_EQ(m_provider.list(), (std::vector<std::string>{"a", "a.b", "b", "f"}));
}

// A new keyring file has permissions 0600. It is JSON that opens with a brace and a newline and
// closes with a newline and a brace, with no final newline.
TEST_F(FileProvider, CreateWritesAPrivateFileOnce) {
    const Keyring keyring = m_provider.create("main", PASSWORD);
    struct stat info {};
    ASSERT_EQ(::stat(file("main").c_str(), &info), 0);
    // Only the permission bits are compared; the mask drops the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    const std::string text = read_text(file("main"));
    EXPECT_EQ(text.substr(0, 2), "{\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\n}");

    const KeyringFile content = read_keyring_file(base(), "main");
    EXPECT_EQ(content.name, "main");
    EXPECT_EQ(content.mnemonic, std::nullopt);
    ASSERT_EQ(content.keypairs.size(), 1U);
    EXPECT_EQ(content.keypairs[0].pubkey, keyring.pubkey().bytes());
    // Every encrypted pair is KEY_BLOB_BYTES long.
    EXPECT_EQ(content.keypairs[0].encrypted_keypair.size(), KEY_BLOB_BYTES);
    EXPECT_EQ(content.keypairs[0].derivation_path, std::nullopt);
    EXPECT_EQ(content.keypairs[0].index, 0U);

    // A second create under the same name fails and leaves the file byte for byte the same.
    EXPECT_EQ(error_of([&] { (void)m_provider.create("main", "other"); }),
              "Keyring: Keyring already exists: main");
    EXPECT_EQ(read_text(file("main")), text);
    // A change rewrites the file whole, still private, with no temporary file left behind: beside the keyring
    // stays only its lock file.
    (void)m_provider.import_secret_key("main", crypto::hex_decode(RFC8032_SECRET), std::nullopt, PASSWORD);
    ASSERT_EQ(::stat(file("main").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // After the rewrite the folder holds exactly two entries; sorting puts the lock file, whose
    // name starts with a dot, first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(base())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2U);
    EXPECT_TRUE(names[0].starts_with(".keyring-lock-")) << names[0];
    EXPECT_EQ(names[1], "main.keyring");
}

// Each write of a keyring removes temporary files left under its own name's prefix, and only
// those.
TEST_F(FileProvider, AWriteRemovesWhatInterruptedSavesOfItsKeyringLeft) {
    (void)m_provider.create("a", PASSWORD);
    (void)m_provider.create("b", PASSWORD);
    // What a save killed between writing its temporary file and renaming it leaves behind.
    const fs::path left_by_a = base() / (temporary_file_prefix("a") + "Ab12Cd");
    const fs::path left_by_b = base() / (temporary_file_prefix("b") + "Xy34Zw");
    const fs::path left_by_c = base() / (temporary_file_prefix("c") + "Qr56St");
    for (const fs::path& left : {left_by_a, left_by_b, left_by_c}) write_text(left, "{\"mnemonic\": \"words\"}");
    const crypto::Bytes secret = crypto::hex_decode(RFC8032_SECRET);
    (void)m_provider.import_secret_key("a", secret, std::nullopt, PASSWORD);
    EXPECT_FALSE(fs::exists(left_by_a));
    // Another keyring's may belong to a save running now: only its own next write removes it.
    EXPECT_TRUE(fs::exists(left_by_b));
    (void)m_provider.import_secret_key("b", secret, std::nullopt, PASSWORD);
    EXPECT_FALSE(fs::exists(left_by_b));
    (void)m_provider.recover_from_mnemonic("c", ZERO_PHRASE, PASSWORD);
    // Creating a new keyring counts as its first write, so it also clears leftovers under its
    // name.
    EXPECT_FALSE(fs::exists(left_by_c));
}

// The strength is checked only as the phrase is generated, after the folder is made, so the folder
// exists even though no keyring was written.
TEST_F(FileProvider, BadStrengthStillMakesTheFolder) {
    EXPECT_EQ(error_of([&] { (void)m_provider.create_with_mnemonic("k", 192, PASSWORD); }),
              "Keyring: Invalid mnemonic strength: 192. Must be 128 or 256.");
    EXPECT_TRUE(fs::is_directory(base()));
    EXPECT_FALSE(m_provider.exists("k"));
}

// The phrase is checked before the folder is made, the strength after (it is checked as the phrase is made).
TEST_F(FileProvider, BadPhraseMakesNoFolder) {
    EXPECT_EQ(error_of([&] { (void)m_provider.recover_from_mnemonic("k", "not a phrase", PASSWORD); }),
              "Keyring: Invalid BIP39 mnemonic phrase");
    EXPECT_FALSE(fs::exists(base()));
}

// Without a mnemonic, index 3 fails. Index 0 fails because it is taken, so the taken-index check
// runs before the mnemonic check.
TEST_F(FileProvider, DeriveNeedsAMnemonic) {
    (void)m_provider.create("plain", PASSWORD);
    EXPECT_EQ(error_of([&] { (void)m_provider.derive_keypair("plain", 3, PASSWORD); }),
              "Keyring: Keyring does not have a mnemonic phrase");
    EXPECT_EQ(error_of([&] { (void)m_provider.derive_keypair("plain", 0, PASSWORD); }),
              "Keyring: Keypair with index 0 already exists");
}

// What this provider writes, read back by PyPI cryptography and PyNaCl.
TEST_F(FileProvider, IndependentReaderOpensItsFiles) {
    (void)m_provider.recover_from_mnemonic("oracle", ZERO_PHRASE, "pass word");
    (void)m_provider.derive_keypair("oracle", 5, "pass word");
    (void)m_provider.import_secret_key("oracle", crypto::hex_decode(RFC8032_SECRET), std::nullopt, "pass word");
    // The interpreter that builds the package has both; a bare python3 is whatever PATH finds first (a version
    // manager's shim may put another interpreter in front).
    const std::string command = "'" + std::string(VELMO_PYTHON) + "' '" +
                                (FIXTURES / "decrypt_keyring.py").string() + "' '" + file("oracle").string() +
                                "' 'pass word' 2>&1";
    // Collects all of the script's output, with stderr included through the 2>&1 in the command.
    std::string output;
    // popen runs the command through the shell. Each argument is single-quoted, so the space in
    // the password, and any in the paths, stays inside one argument.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // pclose gives the script's exit status; the output is printed if that status is not zero.
    EXPECT_EQ(::pclose(pipe), 0) << output;
    // There is one line per pair: the index, the secret and public key in hex, then the word the
    // script prints after them.
    EXPECT_EQ(output, "0 " + std::string(ZERO_PHRASE_SECRET_0) + " " + std::string(ZERO_PHRASE_PUBLIC_0) + " True\n" +
                          "5 " + std::string(ZERO_PHRASE_SECRET_5) + " " + std::string(ZERO_PHRASE_PUBLIC_5) + " True\n" +
                          "6 " + std::string(RFC8032_SECRET) + " " + std::string(RFC8032_PUBLIC) + " True\n");
}

// Checks how load turns stored records into pairs, and how the metadata calls read the same
// records raw.
TEST_F(FileProvider, LoadFollowsFileOrderAndStoredIndices) {
    // The first stored pair is pair 0 whatever its index; later pairs replace earlier ones of their index.
    const StoredKeypair first = stored(key_of(1), 3, "first");
    // The records are, in order, key 1 at index 3, key 2 at 7, key 3 at 7 and key 4 at 0. Load
    // makes key 1 pair 0, key 3 replaces key 2 at 7, and key 4 replaces key 1 at 0, which leaves
    // two pairs.
    write_file("k", KeyringFile{"ignored", std::nullopt, {first, stored(key_of(2), 7), stored(key_of(3), 7, "later"),
                                                         stored(key_of(4), 0, "zero")}});
    const Keyring loaded = m_provider.load("k", PASSWORD);
    // The name comes from the file name, not from the name stored inside the file.
    EXPECT_EQ(loaded.name(), "k");
    EXPECT_EQ(loaded.mnemonic(), std::nullopt);
    EXPECT_EQ(loaded.keypairs().size(), 2U);
    EXPECT_EQ(loaded.pubkey(), key_of(4).pubkey());
    EXPECT_EQ(loaded.get_keypair(0)->derivation_path(), "zero");
    EXPECT_EQ(loaded.get_keypair(7)->to_info(), info_of(key_of(3).pubkey(), "later", 7));

    // The metadata operations read the stored records only.
    EXPECT_EQ(m_provider.get_public_key("k"), key_of(1).pubkey());
    EXPECT_EQ(m_provider.get_keypair_info("k", 7), info_of(key_of(2).pubkey(), std::nullopt, 7));
    EXPECT_EQ(indices_of(m_provider.list_keypairs("k")), (std::vector<KeypairIndex>{0, 3, 7, 7}));
    EXPECT_EQ(m_provider.list_keypairs("k")[2], info_of(key_of(2).pubkey(), std::nullopt, 7));
    EXPECT_EQ(m_provider.next_keypair_index("k"), 8U);
}

// Load decrypts pair by pair and reports the first failure under that failure's own category.
TEST_F(FileProvider, LoadStopsAtTheFirstBadPair) {
    StoredKeypair short_blob = stored(key_of(2), 1);
    // The blob is one byte below the minimum size a blob may have.
    short_blob.encrypted_keypair.resize(KEY_BLOB_MIN_BYTES - 1);
    write_file("short", KeyringFile{"short", std::nullopt, {stored(key_of(1), 0), short_blob}});
    // The second pair of mixed is encrypted under x, so the file holds pairs under two passwords.
    write_file("mixed", KeyringFile{"mixed", std::nullopt, {stored(key_of(1), 0), stored(key_of(2), 1, {}, "x")}});
    EXPECT_EQ(error_of([&] { (void)m_provider.load("short", PASSWORD); }), "Encryption: Invalid encrypted data");
    EXPECT_EQ(error_of([&] { (void)m_provider.load("mixed", PASSWORD); }), "Password: Invalid password");
    // A change checks the password on the first pair alone, and any failure there reads as a wrong password.
    write_file("short-first", KeyringFile{"short-first", std::string(ZERO_PHRASE), {short_blob}});
    EXPECT_EQ(error_of([&] { (void)m_provider.derive_keypair("short-first", 2, PASSWORD); }),
              "Password: Invalid password");
    // Import on mixed checks only the first pair, which opens, and takes index 2, one past the
    // highest index, 1.
    EXPECT_EQ(m_provider.import_secret_key("mixed", crypto::hex_decode(RFC8032_SECRET), std::nullopt, PASSWORD).index,
              2U);
}

// For a file with no pairs, reads that need pair 0 fail, the list is empty, and the next index is
// 0.
TEST_F(FileProvider, KeyringWithoutPairs) {
    write_file("plain", KeyringFile{"plain", std::nullopt, {}});
    write_file("words", KeyringFile{"words", std::string(ZERO_PHRASE), {}});
    const std::string no_pairs = "Keyring: Keyring has no keypairs";
    EXPECT_EQ(error_of([&] { (void)m_provider.load("plain", PASSWORD); }), no_pairs);
    EXPECT_EQ(error_of([&] { (void)m_provider.get_public_key("plain"); }), no_pairs);
    EXPECT_EQ(m_provider.list_keypairs("plain"), std::vector<DerivedKeypairInfo>{});
    EXPECT_EQ(m_provider.next_keypair_index("plain"), 0U);
    // Any password passes when there is no pair to check it on.
    EXPECT_EQ(error_of([&] { (void)m_provider.derive_keypair("plain", 2, "any"); }),
              "Keyring: Keyring does not have a mnemonic phrase");
    // Nor is there a first pair to vouch for the phrase: a file the provider never writes counts as changed.
    EXPECT_EQ(error_of([&] { (void)m_provider.derive_keypair("words", 5, "any"); }),
              "Keyring: Keyring file has been changed: its mnemonic does not give its first keypair");
    // Import into the empty keyring takes index 0. The password given here then protects the only
    // pair, so load opens with it.
    EXPECT_EQ(m_provider.import_secret_key("plain", crypto::hex_decode(RFC8032_SECRET), std::nullopt, "any").index,
              0U);
    EXPECT_EQ(hex_of(m_provider.load("plain", "any").pubkey()), RFC8032_PUBLIC);
}

// Operations that take a password check the stored public key of pair 0 against its decrypted
// secret. Load checks every pair. Load and derive also check that the phrase gives pair 0.
TEST_F(FileProvider, ChangedFilesAreRefusedWhereThePasswordIsGiven) {
    // Someone with write access to the file but without the password edits a keyring of ZERO_PHRASE.
    (void)m_provider.recover_from_mnemonic("k", ZERO_PHRASE, PASSWORD);
    (void)m_provider.import_secret_key("k", crypto::hex_decode(RFC8032_SECRET), std::nullopt, PASSWORD);
    // The untouched file, which each case copies before changing.
    const KeyringFile original = read_keyring_file(base(), "k");
    const std::string ok = "<no error>";
    const std::string pubkey_0 = "Keyring: Keyring file has been changed: the stored public key of keypair 0 is "
                                 "not the one of its secret key";
    const std::string pubkey_1 = "Keyring: Keyring file has been changed: the stored public key of keypair 1 is "
                                 "not the one of its secret key";
    const std::string phrase = "Keyring: Keyring file has been changed: its mnemonic does not give its first keypair";
    struct Case {
        const char* name;
        std::function<void(KeyringFile&)> change;
        std::string load, derive, import;
    };
    const Case cases[] = {
        {"unchanged", [](KeyringFile&) {}, ok, ok, ok},
        {"first-pubkey", [](KeyringFile& f) { f.keypairs[0].pubkey = key_of(9).pubkey().bytes(); }, pubkey_0,
         pubkey_0, pubkey_0},
        // Only load decrypts the later pairs.
        {"later-pubkey", [](KeyringFile& f) { f.keypairs[1].pubkey = key_of(9).pubkey().bytes(); }, pubkey_1, ok,
         ok},
        // Only load and derive read the phrase.
        {"other-phrase",
         [](KeyringFile& f) {
             f.mnemonic = "legal winner thank year wave sausage worth useful legal winner thank yellow";
         },
         phrase, phrase, ok},
        {"no-phrase-any-more", [](KeyringFile& f) { f.mnemonic = "not words of any list"; }, phrase, phrase, ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so changes do not build up across cases.
        KeyringFile changed = original;
        c.change(changed);
        // Rewrites the changed file before every operation, so a derive or import that succeeds
        // does not alter what the next call sees.
        const auto outcome_of = [&](const auto& operation) {
            write_file("k", changed);
            const std::string before = read_text(file("k"));
            const std::string outcome = error_of(operation);
            // A refused change leaves the file as it was.
            if (outcome != ok) {
                EXPECT_EQ(read_text(file("k")), before);
            }
            return outcome;
        };
        EXPECT_EQ(outcome_of([&] { (void)m_provider.load("k", PASSWORD); }), c.load);
        EXPECT_EQ(outcome_of([&] { (void)m_provider.derive_keypair("k", 5, PASSWORD); }), c.derive);
        // Importing pair 5's secret adds a pair without reading the phrase, so a changed phrase
        // does not stop it.
        EXPECT_EQ(outcome_of([&] {
                      (void)m_provider.import_secret_key("k", crypto::hex_decode(ZERO_PHRASE_SECRET_5), std::nullopt,
                                                         PASSWORD);
                  }),
                  c.import);
        // A wrong password is still reported first, and the metadata operations, which have none, read as before.
        EXPECT_EQ(outcome_of([&] { (void)m_provider.load("k", "wrong"); }), "Password: Invalid password");
        // get_public_key runs none of these checks, so it succeeds on every changed file.
        EXPECT_EQ(outcome_of([&] { (void)m_provider.get_public_key("k"); }), ok);
    }
}

// A file that fails to parse is reported by any read of it. list_public_keys leaves out what it
// cannot read, namely the unparsable file, the file without pairs and the folder, and keeps only
// good.
TEST_F(FileProvider, DamagedFilesAreReportedOrLeftOut) {
    const Keyring good = m_provider.create("good", PASSWORD);
    // A lone brace is incomplete JSON.
    write_text(file("bad"), "{");
    write_file("empty", KeyringFile{"empty", std::nullopt, {}});
    fs::create_directory(file("folder"));
    EXPECT_EQ(error_of([&] { (void)m_provider.load("bad", PASSWORD); }),
              "Keyring: Failed to parse keyring file: EOF while parsing an object at line 1 column 1");
    EXPECT_EQ(error_of([&] { (void)m_provider.list_keypairs("bad"); }),
              "Keyring: Failed to parse keyring file: EOF while parsing an object at line 1 column 1");
    // A folder with a keyring's name exists, and reading it fails.
    EXPECT_TRUE(m_provider.exists("folder"));
    EXPECT_EQ(error_of([&] { (void)m_provider.get_public_key("folder"); }),
              "Keyring: Failed to read keyring file: Is a directory (os error 21)");
    using Entry = std::pair<std::string, DerivedKeypairInfo>;
    EXPECT_EQ(m_provider.list_public_keys(), (std::vector<Entry>{{"good", info_of(good.pubkey(), std::nullopt, 0)}}));
}

// With a plain file where the store folder should be, listing fails with a directory error, create
// fails with an Io error while making the folder, and exists stays false.
TEST_F(FileProvider, FolderFailures) {
    fs::create_directories(m_dir.path());
    write_text(base(), "a file where the folder should be");
    EXPECT_EQ(error_of([&] { (void)m_provider.list(); }),
              "Keyring: Failed to read keyring directory: Not a directory (os error 20)");
    EXPECT_EQ(error_of([&] { (void)m_provider.list_public_keys(); }),
              "Keyring: Failed to read keyring directory: Not a directory (os error 20)");
    EXPECT_EQ(error_of([&] { (void)m_provider.create("a", PASSWORD); }), "Io: Not a directory (os error 20)");
    EXPECT_FALSE(m_provider.exists("a"));
}

// 4294967295 is the largest 32-bit index, so no next index exists. Both the query and an import
// are refused, and the file is left untouched.
TEST_F(FileProvider, NoIndexPastTheLast) {
    write_file("full", KeyringFile{"full", std::nullopt, {stored(key_of(1), 0), stored(key_of(2), 4294967295U)}});
    const std::string text = read_text(file("full"));
    const std::string refused = "Keyring: No keypair index left after 4294967295";
    EXPECT_EQ(error_of([&] { (void)m_provider.next_keypair_index("full"); }), refused);
    EXPECT_EQ(error_of([&] {
                  (void)m_provider.import_secret_key("full", crypto::hex_decode(RFC8032_SECRET), std::nullopt, PASSWORD);
              }),
              refused);
    EXPECT_EQ(read_text(file("full")), text);
}

// In-memory provider only.

TEST(InMemoryProvider, DeriveWithoutMnemonicDrawsAKey) {
    // Without a mnemonic, the in-memory provider draws a fresh random key for the index instead of
    // failing, and it records no path.
    InMemoryKeyringProvider store;
    (void)store.create("plain", PASSWORD);
    const DerivedKeypairInfo third = store.derive_keypair("plain", 3, PASSWORD);
    EXPECT_EQ(third.index, 3U);
    EXPECT_EQ(third.derivation_path, std::nullopt);
    EXPECT_NE(third.pubkey, store.get_public_key("plain"));
    EXPECT_EQ(indices_of(store.list_keypairs("plain")), (std::vector<KeypairIndex>{0, 3}));
    // The next index is 4, one past 3.
    EXPECT_EQ(store.next_keypair_index("plain"), 4U);
    // No path is parsed, so any index is accepted.
    EXPECT_EQ(store.derive_keypair("plain", 2147483648U, PASSWORD).index, 2147483648U);
}

// load gives a copy: changing the copy's active pair does not reach the store, and pairs derived
// later do not appear in the copy.
TEST(InMemoryProvider, HandsOutCopies) {
    InMemoryKeyringProvider store;
    (void)store.create("k", PASSWORD);
    (void)store.derive_keypair("k", 3, PASSWORD);
    Keyring copy = store.load("k", PASSWORD);
    const ledger::Pubkey first = store.get_public_key("k");
    copy.set_active_keypair(3);
    EXPECT_EQ(store.get_public_key("k"), first);
    // The store still lists pair 0 as the keyring's first pair.
    EXPECT_EQ(store.list_public_keys().front().second.index, 0U);

    (void)store.derive_keypair("k", 4, PASSWORD);
    EXPECT_EQ(copy.get_keypair(4), nullptr);
    EXPECT_NE(store.load("k", PASSWORD).get_keypair(4), nullptr);
}

// Copies of a provider share one underlying store, even a copy made before the keyring was
// created; a new provider has its own empty store.
TEST(InMemoryProvider, CopiesOfTheProviderShareOneStore) {
    InMemoryKeyringProvider store;
    const InMemoryKeyringProvider other_handle = store;
    (void)store.create("k", PASSWORD);
    EXPECT_TRUE(InMemoryKeyringProvider(other_handle).exists("k"));
    EXPECT_FALSE(InMemoryKeyringProvider().exists("k"));
}

// Derive accepts the largest 32-bit index, after which no next index is left; import is then
// refused and nothing is added.
TEST(InMemoryProvider, NoIndexPastTheLast) {
    InMemoryKeyringProvider store;
    (void)store.create("k", PASSWORD);
    (void)store.derive_keypair("k", 4294967295U, PASSWORD);
    const std::string refused = "Keyring: No keypair index left after 4294967295";
    EXPECT_EQ(error_of([&] { (void)store.next_keypair_index("k"); }), refused);
    EXPECT_EQ(error_of([&] { (void)store.import_secret_key("k", crypto::hex_decode(RFC8032_SECRET), std::nullopt,
                                                           PASSWORD); }),
              refused);
    EXPECT_EQ(store.list_keypairs("k").size(), 2U);
}

// Eight threads derive indices 1 to 8 at once. Every pair must land and be listed in index order,
// and pair 5 must still be the published one.
TEST(InMemoryProvider, ConcurrentDerivationsAllLand) {
    InMemoryKeyringProvider store;
    (void)store.recover_from_mnemonic("k", ZERO_PHRASE, PASSWORD);
    std::vector<std::thread> workers;
    for (KeypairIndex index = 1; index <= 8; ++index) {
        workers.emplace_back([&store, index] { (void)store.derive_keypair("k", index, PASSWORD); });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(indices_of(store.list_keypairs("k")), (std::vector<KeypairIndex>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(hex_of(store.get_keypair_info("k", 5).pubkey), ZERO_PHRASE_PUBLIC_5);
}

}  // namespace
}  // namespace velmo::keyring::test
