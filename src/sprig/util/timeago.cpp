/*
 * Turns the distance between two times into a rough phrase ending in "ago", by expressing the gap
 * in several units and taking the first limit it stays under.
 */
#include "sprig/util/timeago.hpp"

#include <cmath>

namespace sprig {

std::string Timeago::format(TimePoint date, TimePoint now) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto nowMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const auto dateMs = duration_cast<milliseconds>(date.time_since_epoch()).count();
    const double seconds = static_cast<double>(nowMs - dateMs) / 1000.0;
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    const double months = days / 30;
    const double years = days / 365;
    const auto n = [](double v) { return std::to_string(static_cast<long long>(std::round(v))); };

    std::string phrase;
    // The limits rise, so their order matters. A date later than now gives negative seconds and
    // also reads "a moment ago". A gap of 100 seconds passes both second limits and rounds from
    // 1.67 to "2 minutes"; 360 days give "12 months".
    if (seconds < 45) phrase = "a moment";
    else if (seconds < 90) phrase = "a minute";
    else if (minutes < 45) phrase = n(minutes) + " minutes";
    else if (minutes < 90) phrase = "about an hour";
    else if (hours < 24) phrase = n(hours) + " hours";
    else if (hours < 48) phrase = "a day";
    else if (days < 30) phrase = n(days) + " days";
    else if (days < 60) phrase = "about a month";
    else if (days < 365) phrase = n(months) + " months";
    else if (years < 2) phrase = "about a year";
    else phrase = n(years) + " years";
    return phrase + " ago";
}

}  // namespace sprig
