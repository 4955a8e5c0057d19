/*
 * Checks how the account records are read from JSON, written back and shown as text, and how the
 * input types trim and validate. Two helpers supply a complete valid user and session; the tests
 * read them whole, or change one key in a fresh copy so that a failure has a single cause. Several
 * checks compare dumped text rather than values, which also pins the key order and the digits of
 * the timestamps.
 */
#include "warden/account/models.hpp"

#include <gtest/gtest.h>

using namespace warden;

namespace {

// The keys stand in the order toJson must write them, since the round trip compares dumps as text.
// createdAt has three fraction digits and updatedAt six, so both precisions must survive.
sprig::Json userJson() {
    return sprig::Json::parse(R"({"id":"u1","firstName":"Ada","lastName":"Lovelace","email":"ada@example.com",
        "emailVerified":true,"image":null,"createdAt":"2024-05-01T10:00:00.000Z","updatedAt":"2024-05-02T10:00:00.123456Z",
        "twoFactorEnabled":false,"role":"user","banned":false,"banReason":null,"banExpires":null})");
}

sprig::Json sessionJson() {
    return sprig::Json::parse(R"({"id":"s1","expiresAt":"2024-06-01T00:00:00.000Z","token":"tok-secret",
        "createdAt":"2024-05-01T10:00:00.000Z","updatedAt":"2024-05-01T10:00:00.000Z","ipAddress":"203.0.113.7",
        "deviceName":"studio","deviceType":"macos","userId":"u1","impersonatedBy":null})");
}

}  // namespace

TEST(AccountModels, UserName) {
    WardenUser u = WardenUser::fromJson(userJson());
    EXPECT_EQ(u.name(), "Ada Lovelace");
    // The space belongs to the pair of names: with one name gone there is no trailing space, and
    // with both gone the result is empty.
    u.lastName.reset();
    EXPECT_EQ(u.name(), "Ada");
    u.firstName.reset();
    EXPECT_EQ(u.name(), "");
}

TEST(AccountModels, UserJsonRoundTripAndOptionalKeys) {
    const WardenUser u = WardenUser::fromJson(userJson());
    EXPECT_EQ(u.role, UserRole::user);
    EXPECT_TRUE(u.createdAt.isUtc);
    EXPECT_EQ(u.toJson().dump(), userJson().dump());
    EXPECT_EQ(WardenUser::fromJson(u.toJson()), u);

    // These nullable keys may be left out altogether; that reads the same as null.
    sprig::Json sparse = userJson();
    sparse.erase("image");
    sparse.erase("banReason");
    sparse.erase("banExpires");
    const WardenUser s = WardenUser::fromJson(sparse);
    EXPECT_EQ(s.image, std::nullopt);
    EXPECT_EQ(s.banExpires, std::nullopt);
}

TEST(AccountModels, MalformedRecordsFailToRead) {
    // Each of these keys is required. The key is streamed into the assertion, so a failure says
    // which one was let through.
    for (const char* key : {"emailVerified", "twoFactorEnabled", "banned", "id", "email", "createdAt", "role"}) {
        sprig::Json j = userJson();
        j.erase(key);
        EXPECT_THROW(WardenUser::fromJson(j), sprig::FormatError) << key;
    }
    sprig::Json badRole = userJson();
    // An unknown name is an error and does not fall back to a default role.
    badRole["role"] = "owner";
    EXPECT_THROW(WardenUser::fromJson(badRole), sprig::FormatError);
    sprig::Json badDate = userJson();
    badDate["updatedAt"] = "yesterday";
    EXPECT_THROW(WardenUser::fromJson(badDate), sprig::FormatError);

    sprig::Json badDevice = sessionJson();
    badDevice["deviceType"] = "toaster";
    EXPECT_THROW(WardenSession::fromJson(badDevice), sprig::FormatError);
}

TEST(AccountModels, LocationDataKeepsThePartsItHas) {
    sprig::Json ip = sprig::Json::parse(R"({"ip":"203.0.113.7","city":"Oslo","region":"Oslo","region_code":"03",
        "country_code":"NO","country_code_iso3":"NOR","country_name":"Norway","country_capital":"Oslo"})");
    EXPECT_EQ(IPAddressData::fromJson(ip).toJson().dump(), ip.dump());

    // Missing or null keys are absent parts; the others stay.
    const IPAddressData partial =
        IPAddressData::fromJson(sprig::Json::parse(R"({"ip":"203.0.113.7","country_code":"NO","city":null})"));
    IPAddressData expected;
    expected.ip = "203.0.113.7";
    expected.countryCode = "NO";
    EXPECT_EQ(partial, expected);
    EXPECT_EQ(partial.toJson().dump(),
              R"({"ip":"203.0.113.7","city":null,"region":null,"region_code":null,"country_code":"NO",)"
              R"("country_code_iso3":null,"country_name":null,"country_capital":null})");
    // An empty object is still a location, one with every part absent; only a wrong shape throws.
    EXPECT_EQ(IPAddressData::fromJson(sprig::Json::object()), IPAddressData{});
    // A part of the wrong type, or not an object at all, is no location.
    EXPECT_THROW(IPAddressData::fromJson(sprig::Json::parse(R"({"city":4})")), sprig::FormatError);
    EXPECT_THROW(IPAddressData::fromJson(sprig::Json::array()), sprig::FormatError);
}

TEST(AccountModels, SessionsAndTheirTextFormsKeepTheTokenHidden) {
    const WardenSession s = WardenSession::fromJson(sessionJson());
    EXPECT_EQ(s.deviceType, DeviceType::macos);
    EXPECT_EQ(toString(s.deviceType), "DeviceType.macos");
    EXPECT_EQ(s.token, "tok-secret");
    // The JSON form does carry the token, so that a session can be read back from it; only the
    // text forms mask it.
    EXPECT_EQ(WardenSession::fromJson(s.toJson()), s);

    const auto pair = WardenUserSession::fromJson(sprig::Json{{"session", sessionJson()}, {"user", userJson()}});
    EXPECT_EQ(pair.session, s);
    EXPECT_EQ(WardenUserSession::fromJson(pair.toJson()), pair);
    // Both halves are needed: the first finds a leaked token, the second finds a text that drops
    // the field instead of marking it as hidden. The pair is included because its text contains
    // the session's.
    for (const std::string& text : {s.toString(), pair.toString()}) {
        EXPECT_EQ(text.find("tok-secret"), std::string::npos) << text;
        EXPECT_NE(text.find("token: [hidden]"), std::string::npos);
    }
    EXPECT_TRUE(s.toString().starts_with("WardenSession(id: s1, expiresAt: 2024-06-01T00:00:00.000Z, token: [hidden]"));
}

TEST(AccountModels, ExceptionText) {
    const WardenException e("invalid_data");
    EXPECT_EQ(e.toString(), "WardenException: invalid_data");
    EXPECT_EQ(e.code(), "invalid_data");
}

TEST(AccountModels, ValidatedInputs) {
    const EmailAddress email("  ada@example.com ");
    ASSERT_TRUE(email.isValid());
    EXPECT_EQ(email.getOrCrash(), "ada@example.com");
    EXPECT_EQ(EmailAddress("ada@").failure(), "Enter a valid email address");
    // Trimming comes before the check for emptiness, so three spaces count as no name at all.
    EXPECT_EQ(FirstName("   ").failure(), "Enter your first name");
    EXPECT_EQ(FirstName(" Ada ").getOrCrash(), "Ada");
}
