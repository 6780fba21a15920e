// Node URLs: which hosts are local, whatever the scheme, port and path; the scheme and serialised host of a parsed
// URL, and the refusals with their reasons.
#include "core/rpc/http_url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo::rpc {
namespace {

struct LocalCase {
    const char* name;
    const char* url;
    bool local;
};

TEST(IsLocalhostTest, LocalHostsWhateverTheSchemePortAndPath) {
    const LocalCase cases[] = {
        {"localhost", "http://localhost:4104", true},
        {"localhost-https-path", "https://localhost/rpc?x=1#f", true},
        {"upper-case-lowered", "http://LOCALHOST:4104/", true},
        {"ipv4", "http://127.0.0.1:4104", true},
        {"ipv4-shorthand", "https://127.1/", true},
        {"ipv4-hex-octal", "http://0x7f.0.00.1/", true},
        {"ipv4-one-number", "http://2130706433/", true},
        {"ipv4-trailing-dot", "http://127.0.0.1./", true},
        {"ipv6", "http://[::1]:4104/path", true},
        {"ipv6-uncompressed", "https://[0:0:0:0:0:0:0:1]/", true},
        {"ipv6-embedded-ipv4", "http://[::0.0.0.1]/", true},
        {"user-info", "http://user:secret@localhost:1/", true},
        {"percent-encoded", "http://loc%61lhost/", true},
        {"controls-stripped", " \thttp://local\nhost/ ", true},
        {"no-slashes", "http:localhost:4104", true},
        {"other-special-scheme", "ftp://localhost/", true},
        {"opaque-host", "velmo://localhost/", true},
        {"ipv4-neighbour", "http://127.0.0.2:4104", false},
        {"trailing-dot", "http://localhost.:4104", false},
        {"any-address", "http://0.0.0.0:4104", false},
        {"ipv6-other", "http://[::2]/", false},
        {"ipv4-mapped", "http://[::ffff:127.0.0.1]/", false},
        {"remote", "https://devnet.velmo.network:4100", false},
        {"sub-domain", "http://localhost.example/", false},
        {"fragment-trick", "http://example.com#@localhost/", false},
        {"opaque-host-keeps-case", "velmo://LOCALHOST/", false},
        {"no-scheme", "localhost:4104", false},
        {"empty", "", false},
        {"not-a-url", "not a url", false},
        {"bad-port", "http://localhost:99999/", false},
        {"bad-ipv4", "http://256.0.0.1/", false},
        {"file-localhost-is-no-host", "file://localhost/etc", false},
        {"empty-host", "http://:4104/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_localhost(c.url), c.local);
    }
}

struct HostCase {
    const char* name;
    const char* url;
    const char* scheme;
    std::optional<std::string> host;
};

TEST(ParseUrlTest, SchemeAndSerialisedHost) {
    const HostCase cases[] = {
        {"domain-lowered", "HTTPS://Node.Example.COM:443/x", "https", "node.example.com"},
        {"octal-and-hex-parts", "http://0300.0xa8.1/", "http", "192.168.0.1"},
        {"ipv4-two-parts", "http://10.65535/", "http", "10.0.255.255"},
        {"ipv6-compressed", "http://[2001:DB8:0:0:1:0:0:1]/", "http", "[2001:db8::1:0:0:1]"},
        {"ipv6-first-longest-run", "http://[1:0:0:2:0:0:0:3]/", "http", "[1:0:0:2::3]"},
        {"ipv6-single-zero-kept", "http://[1:0:2:3:4:5:6:7]/", "http", "[1:0:2:3:4:5:6:7]"},
        {"ipv6-all-zero", "http://[::]/", "http", "[::]"},
        {"ipv6-with-ipv4", "http://[::ffff:192.168.0.1]/", "http", "[::ffff:c0a8:1]"},
        {"backslash-ends-host", "https://localhost\\@example.com/", "https", "localhost"},
        {"last-at-sign", "http://a@b@host/", "http", "host"},
        {"not-a-number-label", "http://1.2.3.x/", "http", "1.2.3.x"},
        {"no-host", "localhost:4104", "localhost", std::nullopt},
        {"mailto", "mailto:someone@example.com", "mailto", std::nullopt},
        {"file-without-host", "file:///tmp/x", "file", ""},
        {"slashes-skipped", "https:///node/rpc", "https", "node"},
        {"non-ascii-kept", "http://b\xC3\xBC"
                           "cher.example/",
         "http", "b\xC3\xBC"
                 "cher.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedUrl parsed = parse_url(c.url);
        EXPECT_EQ(parsed.scheme, c.scheme);
        EXPECT_EQ(parsed.host, c.host);
    }
}

struct FailureCase {
    const char* name;
    const char* url;
    const char* reason;
};

TEST(ParseUrlTest, RefusalsNameTheReason) {
    const FailureCase cases[] = {
        {"empty", "", "relative URL without a base"},
        {"blank", "  ", "relative URL without a base"},
        {"no-colon", "not a url", "relative URL without a base"},
        {"digit-first", "127.0.0.1:4104", "relative URL without a base"},
        {"scheme-only", "http:", "empty host"},
        {"port-without-host", "https://:4104/", "empty host"},
        {"empty-after-user", "http://user@/", "empty host"},
        {"port-letters", "http://localhost:80a/", "invalid port number"},
        {"port-too-large", "http://localhost:65536/", "invalid port number"},
        {"ipv4-part-too-large", "http://1.256.0.1/", "invalid IPv4 address"},
        {"ipv4-last-too-large", "http://1.2.65536/", "invalid IPv4 address"},
        {"ipv4-five-parts", "http://1.2.3.4.5/", "invalid IPv4 address"},
        {"ipv4-bad-octal", "http://09.0.0.1/", "invalid IPv4 address"},
        {"ipv6-unclosed", "http://[::1/", "invalid IPv6 address"},
        {"ipv6-two-compressions", "http://[1::2::3]/", "invalid IPv6 address"},
        {"ipv6-too-many-pieces", "http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
        {"ipv6-too-few-pieces", "http://[1:2:3]/", "invalid IPv6 address"},
        {"ipv6-ipv4-leading-zero", "http://[::01.2.3.4]/", "invalid IPv6 address"},
        {"space-in-host", "http://local host/", "invalid domain character"},
        {"percent-space", "http://local%20host/", "invalid domain character"},
        {"caret", "http://a^b/", "invalid domain character"},
        {"opaque-forbidden", "velmo://a<b/", "invalid domain character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)parse_url(c.url);
            ADD_FAILURE() << "parsed";
        } catch (const UrlParseError& error) {
            EXPECT_STREQ(error.what(), c.reason);
        }
    }
}

struct SerialisationCase {
    const char* name;
    const char* url;
    const char* serialised;
};

// The expected texts are those of the URL Standard's serialiser (checked against an independent implementation).
TEST(ParseUrlTest, SerialisationIsTheStandardsWithoutTheFragment) {
    const SerialisationCase cases[] = {
        {"blanks-around", " \t http://127.0.0.1:4104/ \t", "http://127.0.0.1:4104/"},
        {"tab-and-newline-inside", "http://127.0.\t0.1:41\n04/r\tpc", "http://127.0.0.1:4104/rpc"},
        {"no-slashes", "http:127.0.0.1:4104", "http://127.0.0.1:4104/"},
        {"backslashes", "http:\\\\127.0.0.1:4104\\a\\b", "http://127.0.0.1:4104/a/b"},
        {"space-in-path", "http://127.0.0.1:4104/a b", "http://127.0.0.1:4104/a%20b"},
        {"default-port-dropped", "HTTPS://Node.Example:443", "https://node.example/"},
        {"dot-segments", "http://h/a/./b/../c/%2e%2E/d", "http://h/a/d"},
        {"user-info-encoded", "http://us er:p@ss@h/", "http://us%20er:p%40ss@h/"},
        {"special-query-encoded", "http://h/?a b'c\"d<>", "http://h/?a%20b%27c%22d%3C%3E"},
        {"backslash-in-query-kept", "http://h/a\\b?c\\d{|}^`", "http://h/a/b?c\\d{|}^`"},
        {"path-set", "http://h/a^b{c}|d", "http://h/a%5Eb%7Bc%7D|d"},
        {"fragment-dropped", "http://h/p?q#frag", "http://h/p?q"},
        {"non-ascii-path-and-query", "http://h/\xC3\xA9?\xC3\xA9", "http://h/%C3%A9?%C3%A9"},
        {"percent-decoded-host", "http://loc%61lhost/", "http://localhost/"},
        {"ipv4-shorthand", "http://127.1:4104", "http://127.0.0.1:4104/"},
        {"ipv6", "http://[0:0::1]:4104/", "http://[::1]:4104/"},
        {"host-ends-at-backslash", "https://localhost\\@127.0.0.2:99/echo", "https://localhost/@127.0.0.2:99/echo"},
        {"empty-query-kept", "https://user@h/?", "https://user@h/?"},
        {"opaque-path", "mailto:Some One@x", "mailto:Some One@x"},
        {"non-special", "velmo://U:P@H:99/p?q", "velmo://U:P@H:99/p?q"},
        {"non-special-without-path", "foo://h", "foo://h"},
        {"path-that-would-read-as-a-host", "foo:/.//p", "foo:/.//p"},
        {"file-localhost", "file://localhost/etc/hostname", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialize_url(parse_url(c.url)), c.serialised);
    }
}

TEST(ParseUrlTest, RedactionHidesThePasswordTheQueryAndTheFragmentOfTheTextAsGiven) {
    const SerialisationCase cases[] = {
        {"both", "ftp://user:PASSWORD@127.0.0.1/?api-key=KEY", "ftp://user:***@127.0.0.1/?***"},
        {"password-alone", "https://:PASSWORD@h:8443/p", "https://:***@h:8443/p"},
        {"user-kept", "https://user@h/?", "https://user@h/?"},
        {"at-sign-in-password", "http://u:p@ss:w@h/", "http://u:***@h/"},
        {"empty-password", "http://u:@h/?", "http://u:@h/?"},
        {"non-special", "velmo://u:PASSWORD@h/?k=KEY", "velmo://u:***@h/?***"},
        {"rest-as-given", " FTP://User:Pass\tWord@Host/a b?q=K\tEY#f ", " FTP://User:***@Host/a b?***#*** "},
        {"fragment-after-the-path", "ftp://127.0.0.1/#KEY?api-key=KEY", "ftp://127.0.0.1/#***"},
        {"fragment-after-the-query", "ftp://127.0.0.1/?api-key=KEY#KEY", "ftp://127.0.0.1/?***#***"},
        {"fragment-after-the-host", "velmo://h#KEY", "velmo://h#***"},
        {"empty-fragment", "ftp://h/#", "ftp://h/#"},
        {"nothing-to-hide", "ftp://127.0.0.1", "ftp://127.0.0.1"},
        // Without "//" after the scheme, all of the rest.
        {"user-info-read-as-a-scheme", "user:PASSWORD@host:4104/?api-key=KEY", "user:***"},
        {"password-beyond-a-query-mark", "user:PASS?WORD@host", "user:***"},
        {"opaque-path-query", "mailto:x?subject=KEY", "mailto:***"},
        {"special-without-slashes", "ftp:user:PASSWORD@h/", "ftp:***"},
        {"one-slash", "velmo:/u:PASSWORD@h", "velmo:***"},
        {"slash-and-backslash", "ftp:/\\user:PASSWORD@h", "ftp:***"},
        {"blanks-around-kept", " \tvelmo:\tu:PASSWORD@h\n", " \tvelmo:\t***\n"},
        {"nothing-after-the-scheme", "velmo:", "velmo:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(redacted_url(c.url), c.serialised);
    }
}

struct ShownCase {
    const char* name;
    const char* url;
    const char* reason;
    const char* shown;
};

TEST(ParseUrlTest, AFailureShowsOnlyTheSchemeAndHostThatParsed) {
    const ShownCase cases[] = {
        {"bad-port", "http://user:PASSWORD@127.0.0.1:99999/?k=KEY", "invalid port number", "http://127.0.0.1"},
        {"empty-host", "http://user:PASSWORD@/?k=KEY", "empty host", "http://"},
        {"bad-ipv4", "https://user:PASSWORD@999.0.0.1/?k=KEY", "invalid IPv4 address", "https://"},
        {"unclosed-ipv6", "https://u:PASSWORD@[::1/?k=KEY", "invalid IPv6 address", "https://"},
        {"bad-opaque-host", "velmo://u:PASSWORD@a<b/?k=KEY", "invalid domain character", "velmo://"},
        {"file-host", "file://user:PASSWORD@host/?k=KEY", "invalid domain character", "file://"},
        {"no-scheme", "//user:PASSWORD@host/?k=KEY", "relative URL without a base", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)parse_url(c.url);
            ADD_FAILURE() << "parsed";
        } catch (const UrlParseError& error) {
            EXPECT_STREQ(error.what(), c.reason);
            EXPECT_EQ(error.shown(), c.shown);
        }
    }
}

}  // namespace
}  // namespace velmo::rpc
