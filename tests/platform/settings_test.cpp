/*
 * Checks which source decides each setting: the command line, the environment or the built-in
 * default. Settings::resolve() takes the arguments with the program name first and reads the
 * FRAMEWRIGHT_ variables of this process, so they have to be set or cleared before it is called.
 */
#include "platform/settings.hpp"

#include <gtest/gtest.h>

TEST(Settings, OptionsWinOverEnvironmentWhichWinsOverDefaults) {
    qunsetenv("FRAMEWRIGHT_SERVER_URL");
    qputenv("FRAMEWRIGHT_SOCKET_URL", "https://socket.example");
    qunsetenv("FRAMEWRIGHT_WEB_DOMAIN");
    // An option's value may be the next argument or follow an equals sign. No option names the
    // socket address here, so it comes from the environment.
    const auto s = platform::Settings::resolve({"framewright", "--server-url", "https://api.example",
                                                "--web-domain=https://web.example"});
    EXPECT_EQ(s.serverUrl, "https://api.example");
    EXPECT_EQ(s.socketUrl, "https://socket.example");
    EXPECT_EQ(s.webDomain, "https://web.example");

    qunsetenv("FRAMEWRIGHT_SOCKET_URL");
    const auto d = platform::Settings::resolve({"framewright"});
    EXPECT_EQ(d.serverUrl, platform::Settings::defaults().serverUrl);
    EXPECT_FALSE(d.socketUrl.isEmpty());
    EXPECT_TRUE(d.ipLookupUrl.isEmpty());  // address look-ups are off unless configured
    EXPECT_EQ(platform::Settings::resolve({"framewright", "--ip-lookup-url=https://geo.example"}).ipLookupUrl,
              "https://geo.example");
    const auto more = platform::Settings::resolve(
        {"framewright", "--web-site-url", "https://www.example", "--update-manifest-url=https://dl.example/a.json"});
    EXPECT_EQ(more.webSiteUrl, "https://www.example");
    EXPECT_EQ(more.updateManifestUrl, "https://dl.example/a.json");
    EXPECT_TRUE(d.updateManifestUrl.isEmpty());  // no update checks unless configured
}

TEST(Settings, TheUpdateKeyIsBuiltInOnly) {
    // Whom updates trust is decided by the build, not by whoever starts the program.
    qputenv("FRAMEWRIGHT_UPDATE_PUBLIC_KEY", "AAAA");
    // Offers the key in the environment and in both option spellings at once; none of them may
    // replace the built-in one.
    const auto s = platform::Settings::resolve({"framewright", "--update-public-key=AAAA", "--update-public-key", "AAAA"});
    qunsetenv("FRAMEWRIGHT_UPDATE_PUBLIC_KEY");
    EXPECT_EQ(s.updatePublicKey, platform::Settings::defaults().updatePublicKey);
    // Were the default itself AAAA, the check above would pass even if the override worked.
    EXPECT_NE(s.updatePublicKey, "AAAA");
    EXPECT_FALSE(platform::programVersion().isEmpty());
}
