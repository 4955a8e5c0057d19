#include "warden/net/url.hpp"

#include <gtest/gtest.h>

using warden::net::checkServerUrl;
using warden::net::joinPath;
using warden::net::maySendToken;
using warden::net::pathSegment;

TEST(PathSegment, EncodesOneSegmentAndRefusesPathMoves) {
    struct Case {
        std::string id;
        std::optional<std::string> segment;  // absent: refused
    };
    const Case cases[] = {
        {"proj_abc123", "proj_abc123"},
        {"a b", "a%20b"},
        {"a?b#c", "a%3Fb%23c"},
        {"50%", "50%25"},
        {"é", "%C3%A9"},
        {"a.b", "a.b"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/b", std::nullopt},
        {"../admin", std::nullopt},
        {"a..b", std::nullopt},
        {"a\\b", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = pathSegment(c.id);
        if (c.segment) {
            ASSERT_TRUE(got.has_value()) << c.id;
            EXPECT_EQ(got->toStdString(), *c.segment) << c.id;
        } else {
            EXPECT_FALSE(got.has_value()) << c.id;
        }
    }
    EXPECT_EQ(joinPath({"projects", "p 1", "members"})->toStdString(), "/projects/p%201/members");
    EXPECT_FALSE(joinPath({"projects", "../x"}).has_value());
}

TEST(TokenAddresses, OnlyHttpsOrLoopbackMayCarryTheToken) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com", true},  {"wss://rt.example.com/ns", true}, {"http://127.0.0.1:8787", true},
        {"http://127.5.0.1", true},         {"ws://localhost:3000", true},     {"http://[::1]:80", true},
        {"http://api.example.com", false},  {"ws://10.0.0.2", false},          {"ftp://127.0.0.1", false},
        {"http://127.0.0.1.example.com", false}, {"not a url", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(maySendToken(QUrl(url)), ok) << url;
}

TEST(TokenAddresses, AConfiguredServerAddressIsCheckedAtStart) {
    EXPECT_TRUE(checkServerUrl("https://api.example.com/base", "The server address").has_value());
    const auto plain = checkServerUrl("http://api.example.com", "The server address");
    ASSERT_FALSE(plain.has_value());
    EXPECT_NE(plain.error().message.find("must use https"), std::string::npos);
    EXPECT_FALSE(checkServerUrl("https://user:pw@api.example.com", "x").has_value());
    EXPECT_FALSE(checkServerUrl("", "x").has_value());
}
