/*
 * Checks how a link opened from outside becomes a location in the app, and how links are kept
 * until something listens for them. appLinkLocation() is tested as a plain function of the link
 * and the web domain: it gives a path with its token, or nullopt for a refusal. AppLinkInbox is
 * tested apart from it, with plain strings, for the order and the hand-over.
 */
#include "platform/app_links.hpp"

#include <gtest/gtest.h>

#include <QStringList>

using platform::appLinkLocation;

// Scheme and host match in either case and outer spaces are dropped, but the path must match
// exactly, so a trailing slash or an encoded %2E%2E is refused. A user name before the host is
// refused too. The token a%2Bb%26c stays encoded, because a bare & would start another parameter.
TEST(AppLinks, OnlyAccountLinksOfTheWebDomainWithATokenAreTaken) {
    const QString domain = "https://app.example.com";
    const struct {
        const char* link;
        std::optional<QString> location;
    } cases[] = {
        {"framewright-atrium://app.example.com/auth/verify?token=T1", "/auth/verify?token=T1"},
        {"framewright-atrium://app.example.com/verify-change-email?token=T2", "/verify-change-email?token=T2"},
        {"framewright-atrium://app.example.com/verify-delete-user?token=T3", "/verify-delete-user?token=T3"},
        {"FRAMEWRIGHT-ATRIUM://APP.EXAMPLE.COM/auth/verify?token=T", "/auth/verify?token=T"},
        // Only the token is carried on, encoded as one component.
        {"framewright-atrium://app.example.com/auth/verify?token=a%2Bb%26c&next=/projects", "/auth/verify?token=a%2Bb%26c"},
        {"  framewright-atrium://app.example.com/auth/verify?token=T  ", "/auth/verify?token=T"},
        // Refused: another scheme, host, port, path, or a missing, empty or doubled token.
        {"https://app.example.com/auth/verify?token=T", std::nullopt},
        {"framewright://app.example.com/auth/verify?token=T", std::nullopt},
        {"framewright-atrium://evil.example.com/auth/verify?token=T", std::nullopt},
        {"framewright-atrium://app.example.com.evil.com/auth/verify?token=T", std::nullopt},
        {"framewright-atrium://app.example.com:8080/auth/verify?token=T", std::nullopt},
        {"framewright-atrium://user@app.example.com/auth/verify?token=T", std::nullopt},
        {"framewright-atrium://app.example.com/auth?token=T", std::nullopt},
        {"framewright-atrium://app.example.com/auth/verify/?token=T", std::nullopt},
        {"framewright-atrium://app.example.com/projects/p/layouts?token=T", std::nullopt},
        {"framewright-atrium://app.example.com/auth/%2E%2E/verify?token=T", std::nullopt},
        {"framewright-atrium://app.example.com/auth/verify", std::nullopt},
        {"framewright-atrium://app.example.com/auth/verify?token=", std::nullopt},
        {"framewright-atrium://app.example.com/auth/verify?token=A&token=B", std::nullopt},
        {"framewright-atrium:/auth/verify?token=T", std::nullopt},
        {"not a link", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(appLinkLocation(c.link, domain), c.location) << c.link;
}

TEST(AppLinks, TheWebDomainMayBeAHostOrAnAddressWithAPort) {
    const QString link = "framewright-atrium://127.0.0.1:8787/auth/verify?token=T";
    EXPECT_EQ(appLinkLocation(link, "http://127.0.0.1:8787"), "/auth/verify?token=T");
    EXPECT_EQ(appLinkLocation(link, "127.0.0.1:8787"), "/auth/verify?token=T");
    // The port is part of the match: the link names 8787 and this domain names none, so the same
    // link is now refused.
    EXPECT_EQ(appLinkLocation(link, "http://127.0.0.1"), std::nullopt);
    // A domain without a scheme and with a trailing slash still matches.
    EXPECT_EQ(appLinkLocation("framewright-atrium://app.example.com/auth/verify?token=T", "app.example.com/"),
              "/auth/verify?token=T");
    EXPECT_EQ(appLinkLocation("framewright-atrium:///auth/verify?token=T", ""), std::nullopt);
}

TEST(AppLinks, LinksWaitForTheFirstListener) {
    platform::AppLinkInbox inbox;
    inbox.deliver("a");
    inbox.deliver("b");
    QStringList got;
    // The listener gets a and b before c, in order of arrival and without an event loop having to
    // run.
    inbox.listen([&](const QString& l) { got << l; });
    inbox.deliver("c");
    EXPECT_EQ(got, (QStringList{"a", "b", "c"}));
    // A null listener stops the delivery, so d is queued. The count of 1 also shows that a, b and
    // c were not kept after they were handed over.
    inbox.listen(nullptr);
    inbox.deliver("d");
    EXPECT_EQ(inbox.waiting(), 1u);
}
