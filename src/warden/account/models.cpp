/*
 * Turns account records into JSON, typed structs and readable text, and checks the text typed into
 * two form fields. On the way in, each fromJson first demands an object and then reads its fields
 * by key, with the helpers in the unnamed namespace adding enums, dates and optional dates to what
 * sprig reads. On the way out, toJson writes those keys again, so the two must change together.
 * The toString functions are for people to read and have no parser here. Enums travel as names,
 * and a name's position in its array is the enumerator's value.
 */
#include "warden/account/models.hpp"

#include "sprig/text/unicode.hpp"
#include "sprig/text/vali_string.hpp"

namespace warden {

namespace {

// Finds the text in the array and casts its index to E, so the names must stand in enumerator
// order and the enumerators must count up from 0 without gaps. For example "web" is found at index
// 2 of kDeviceTypeNames, which is DeviceType::web. The comparison is exact: "Web" gives nullopt.
template <typename E, std::size_t N>
std::optional<E> parseName(const std::array<std::string_view, N>& names, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

// An unlisted name throws instead of falling back to a default, so one unknown role or device type
// makes the whole record unreadable. A new value on the server therefore needs its enumerator and
// its name added first.
template <typename E, std::size_t N>
E readEnum(const sprig::Json& j, std::string_view key, const std::array<std::string_view, N>& names) {
    const std::string text = sprig::readString(j, key);
    if (auto v = parseName<E>(names, text)) return *v;
    throw sprig::FormatError("Invalid value \"" + text + "\" for key \"" + std::string(key) + "\"");
}

sprig::DateTime readDate(const sprig::Json& j, std::string_view key) {
    return sprig::DateTime::parseIso8601(sprig::readString(j, key));
}

// Absence and bad text are kept apart: without a text the result is nullopt and no parsing
// happens, while a text that is present goes through the same parser as a required date.
std::optional<sprig::DateTime> readOptDate(const sprig::Json& j, std::string_view key) {
    auto text = sprig::readOptString(j, key);
    if (!text) return std::nullopt;
    return sprig::DateTime::parseIso8601(*text);
}

// An empty optional becomes an explicit null, so its key stays in the output. Both branches name
// sprig::Json because the conditional operator needs one common type.
sprig::Json optJson(const std::optional<std::string>& v) { return v ? sprig::Json(*v) : sprig::Json(nullptr); }
sprig::Json optJson(const std::optional<sprig::DateTime>& v) {
    return v ? sprig::Json(v->toIso8601()) : sprig::Json(nullptr);
}

std::string text(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string text(const std::optional<sprig::DateTime>& v) { return v ? v->toIso8601() : "null"; }
// Pass real bools only: a string literal would also choose this overload, as pointer to bool is a
// standard conversion and beats the one to optional, and would print "true".
std::string text(bool v) { return v ? "true" : "false"; }

// The failure is looked at first, so the text is taken only from a chain that passed; a passing
// chain that holds no text yields an empty string.
std::expected<std::string, std::string> toExpected(const sprig::ValiChain& chain) {
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

}  // namespace

// The value is used as an index without a bounds check, so it must be a declared enumerator. The
// returned view refers to a string literal and stays valid for the whole run.
std::string_view name(UserRole v) { return kUserRoleNames[static_cast<std::size_t>(v)]; }
std::string_view name(DeviceType v) { return kDeviceTypeNames[static_cast<std::size_t>(v)]; }
std::string_view name(SocialProvider v) { return kSocialProviderNames[static_cast<std::size_t>(v)]; }
std::optional<UserRole> parseUserRole(std::string_view t) { return parseName<UserRole>(kUserRoleNames, t); }
std::optional<DeviceType> parseDeviceType(std::string_view t) { return parseName<DeviceType>(kDeviceTypeNames, t); }
std::optional<SocialProvider> parseSocialProvider(std::string_view t) {
    return parseName<SocialProvider>(kSocialProviderNames, t);
}
// These prefixed forms are not accepted by the parse functions above:
// parseDeviceType("DeviceType.macos") gives nullopt, parseDeviceType("macos") does not.
std::string toString(UserRole v) { return "UserRole." + std::string(name(v)); }
std::string toString(DeviceType v) { return "DeviceType." + std::string(name(v)); }
std::string toString(SocialProvider v) { return "SocialProvider." + std::string(name(v)); }

std::string WardenUser::name() const {
    // The blank is added even when a part is missing, and the trim takes it away again: no first
    // name and "Lee" give " Lee", then "Lee"; with neither name the result is empty.
    return sprig::trim(firstName.value_or("") + " " + lastName.value_or(""));
}

// Designated initialisers must keep the order of the struct's members and are evaluated in that
// order. A member added to the struct but not here still compiles and silently keeps its default.
WardenUser WardenUser::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "WardenUser");
    return WardenUser{
        .id = sprig::readString(j, "id"),
        .firstName = sprig::readOptString(j, "firstName"),
        .lastName = sprig::readOptString(j, "lastName"),
        .email = sprig::readString(j, "email"),
        .emailVerified = sprig::readBool(j, "emailVerified"),
        .image = sprig::readOptString(j, "image"),
        .createdAt = readDate(j, "createdAt"),
        .updatedAt = readDate(j, "updatedAt"),
        .twoFactorEnabled = sprig::readBool(j, "twoFactorEnabled"),
        .role = readEnum<UserRole>(j, "role", kUserRoleNames),
        .banned = sprig::readBool(j, "banned"),
        .banReason = sprig::readOptString(j, "banReason"),
        .banExpires = readOptDate(j, "banExpires"),
    };
}

// Inside the struct, plain "name" finds the member function, so the role's name needs the warden::
// qualifier. Dates leave as ISO 8601 text, the form readDate parses.
sprig::Json WardenUser::toJson() const {
    return sprig::Json{
        {"id", id},
        {"firstName", optJson(firstName)},
        {"lastName", optJson(lastName)},
        {"email", email},
        {"emailVerified", emailVerified},
        {"image", optJson(image)},
        {"createdAt", createdAt.toIso8601()},
        {"updatedAt", updatedAt.toIso8601()},
        {"twoFactorEnabled", twoFactorEnabled},
        {"role", warden::name(role)},
        {"banned", banned},
        {"banReason", optJson(banReason)},
        {"banExpires", optJson(banExpires)},
    };
}

std::string WardenUser::toString() const {
    return "WardenUser(id: " + id + ", firstName: " + text(firstName) + ", lastName: " + text(lastName) +
           ", email: " + email + ", emailVerified: " + text(emailVerified) + ", image: " + text(image) +
           ", createdAt: " + createdAt.toIso8601() + ", updatedAt: " + updatedAt.toIso8601() +
           ", twoFactorEnabled: " + text(twoFactorEnabled) + ", role: " + warden::toString(role) +
           ", banned: " + text(banned) + ", banReason: " + text(banReason) + ", banExpires: " + text(banExpires) +
           ")";
}

// Only expiresAt, ipAddress and impersonatedBy may be absent; a session without a device name or
// with an unlisted device type is refused.
WardenSession WardenSession::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "WardenSession");
    return WardenSession{
        .id = sprig::readString(j, "id"),
        .expiresAt = readOptDate(j, "expiresAt"),
        .token = sprig::readString(j, "token"),
        .createdAt = readDate(j, "createdAt"),
        .updatedAt = readDate(j, "updatedAt"),
        .ipAddress = sprig::readOptString(j, "ipAddress"),
        .deviceName = sprig::readString(j, "deviceName"),
        .deviceType = readEnum<DeviceType>(j, "deviceType", kDeviceTypeNames),
        .userId = sprig::readString(j, "userId"),
        .impersonatedBy = sprig::readOptString(j, "impersonatedBy"),
    };
}

// Unlike toString, this carries the real token, which fromJson needs to rebuild the session, so
// the result does not belong in a log.
sprig::Json WardenSession::toJson() const {
    return sprig::Json{
        {"id", id},
        {"expiresAt", optJson(expiresAt)},
        {"token", token},
        {"createdAt", createdAt.toIso8601()},
        {"updatedAt", updatedAt.toIso8601()},
        {"ipAddress", optJson(ipAddress)},
        {"deviceName", deviceName},
        {"deviceType", warden::name(deviceType)},
        {"userId", userId},
        {"impersonatedBy", optJson(impersonatedBy)},
    };
}

// Two sessions that differ only in their token print the same text here although operator== tells
// them apart.
std::string WardenSession::toString() const {
    return "WardenSession(id: " + id + ", expiresAt: " + text(expiresAt) + ", token: [hidden], createdAt: " +
           createdAt.toIso8601() + ", updatedAt: " + updatedAt.toIso8601() + ", ipAddress: " + text(ipAddress) +
           ", deviceName: " + deviceName + ", deviceType: " + warden::toString(deviceType) + ", userId: " + userId +
           ", impersonatedBy: " + text(impersonatedBy) + ")";
}

// The keys are in snake case while the members are in camel case, so region_code fills regionCode.
IPAddressData IPAddressData::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "IPAddressData");
    return IPAddressData{
        .ip = sprig::readOptString(j, "ip"),
        .city = sprig::readOptString(j, "city"),
        .region = sprig::readOptString(j, "region"),
        .regionCode = sprig::readOptString(j, "region_code"),
        .countryCode = sprig::readOptString(j, "country_code"),
        .countryCodeIso3 = sprig::readOptString(j, "country_code_iso3"),
        .countryName = sprig::readOptString(j, "country_name"),
        .countryCapital = sprig::readOptString(j, "country_capital"),
    };
}

// Unknown parts are written as null rather than left out, so the object has all eight keys
// whatever is known.
sprig::Json IPAddressData::toJson() const {
    return sprig::Json{
        {"ip", optJson(ip)},
        {"city", optJson(city)},
        {"region", optJson(region)},
        {"region_code", optJson(regionCode)},
        {"country_code", optJson(countryCode)},
        {"country_code_iso3", optJson(countryCodeIso3)},
        {"country_name", optJson(countryName)},
        {"country_capital", optJson(countryCapital)},
    };
}

std::string IPAddressData::toString() const {
    return "IPAddressData(ip: " + text(ip) + ", city: " + text(city) + ", region: " + text(region) +
           ", regionCode: " + text(regionCode) + ", countryCode: " + text(countryCode) +
           ", countryCodeIso3: " + text(countryCodeIso3) + ", countryName: " + text(countryName) +
           ", countryCapital: " + text(countryCapital) + ")";
}

// The nested fromJson calls do the checking, so a fault in either half makes the whole pair fail.
WardenUserSession WardenUserSession::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "WardenUserSession");
    return WardenUserSession{
        .session = WardenSession::fromJson(sprig::readObject(j, "session")),
        .user = WardenUser::fromJson(sprig::readObject(j, "user")),
    };
}

sprig::Json WardenUserSession::toJson() const {
    return sprig::Json{{"session", session.toJson()}, {"user", user.toJson()}};
}

std::string WardenUserSession::toString() const {
    return "WardenUserSession(session: " + session.toString() + ", user: " + user.toString() + ")";
}

// Trimming comes before the check, so blanks around a pasted address do no harm and the kept value
// has none. A rejected address goes to ValueObject as the unexpected side, with the check's
// message.
EmailAddress::EmailAddress(std::string_view input)
    : ValueObject(toExpected(sprig::ValiSprig::sprigString(sprig::trim(input)).isEmail())) {}

// Because the trim runs first, a name of blanks only counts as empty and gets the message.
FirstName::FirstName(std::string_view input)
    : ValueObject(toExpected(sprig::ValiSprig::sprigString(sprig::trim(input)).min("Enter your first name"))) {}

}  // namespace warden
