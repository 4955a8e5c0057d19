// Realtime messages between members: selections and relayed steps.
#include "keystone/layout/read_errors.hpp"
#include "keystone/project_data/realtime.hpp"

#include "keystone/layout/layout_fixture.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

TEST(ProjectRealtimeMessages, SelectionsWithAndWithoutAnElement) {
    // No element means that a page is open with nothing picked on it. The key is still written, as
    // null, and "type" comes last.
    const ProjectRealtime none = ProjectRealtimeSelection{"layout_1", "page_home", std::nullopt};
    EXPECT_EQ(none.toJson().dump(),
              R"({"layoutId":"layout_1","pageOrComponentId":"page_home","elementId":null,"type":"selection"})");
    EXPECT_EQ(ProjectRealtime::fromJson(none.toJson()), none);
    // A missing elementId reads the same as null, an unknown key is skipped, and "type" may stand
    // first although it is written last.
    EXPECT_EQ(ProjectRealtime::fromJson(sprig::parse(R"({"type":"selection","layoutId":"layout_1",)"
                                                     R"("pageOrComponentId":"page_home","extra":1})")),
              none);
    const ProjectRealtime picked = ProjectRealtimeSelection{"layout_1", "cmp_card", "ele_c_text"};
    EXPECT_EQ(ProjectRealtime::fromJson(picked.toJson()).selection()->elementId, "ele_c_text");
    EXPECT_EQ(picked.toString(), "ProjectRealtime.selection(layoutId: layout_1, pageOrComponentId: cmp_card, "
                                 "elementId: ele_c_text, type: selection)");

    // The first two texts each lack one required id, and the third gives a number where text is
    // needed. Of the ids, elementId alone may be left out.
    for (const char* bad : {R"({"type":"selection","pageOrComponentId":"p"})", R"({"type":"selection","layoutId":"l"})",
                            R"({"type":"selection","layoutId":"l","pageOrComponentId":7})"})
        EXPECT_THROW(ProjectRealtime::fromJson(sprig::parse(bad)), sprig::FormatError) << bad;
}

TEST(ProjectRealtimeMessages, TransactionsKeepTheirOrderAndFailWhole) {
    const Layout layout = Layout::fromJson(fixtures::fullLayout());
    // The steps deliberately do not follow the layout's own order (element 5, page 2, element 1),
    // so any sorting on the way would break the comparison below.
    const ProjectRealtime message =
        ProjectRealtimeTransaction{{layout.elements[5].save(), layout.pages[2].delete_(), layout.elements[1].save()}};
    const Json j = message.toJson();
    ASSERT_EQ(j.size(), 2u);
    // The dump order is part of the format: the list first, then the type.
    EXPECT_EQ(j.begin().key(), "transactions");
    EXPECT_EQ(j.at("type"), "transactions");
    EXPECT_EQ(ProjectRealtime::fromJson(j), message);

    const ProjectRealtime empty = ProjectRealtime::fromJson(sprig::parse(R"({"type":"transactions","transactions":[]})"));
    // An empty list is still a transactions message, so the pointer is set and only the list
    // behind it is empty.
    ASSERT_NE(empty.transaction(), nullptr);
    EXPECT_TRUE(empty.transaction()->transactions.empty());

    Json broken = j;
    // The last step is broken after two good ones: the whole message is refused rather than cut
    // short.
    broken["transactions"][2]["action"] = "upsert";
    try {
        ProjectRealtime::fromJson(broken);
        ADD_FAILURE();
    } catch (const ListItemError& e) {
        // The position is prefixed with the key that holds the list, giving "transactions[2]".
        EXPECT_EQ(std::string(e.what()), R"(transactions[2]: Invalid union type "upsert"!)");
    }
    // A missing key, null and an object are all refused; none of them counts as an empty list.
    for (const char* bad : {R"({"type":"transactions"})", R"({"type":"transactions","transactions":null})",
                            R"({"type":"transactions","transactions":{}})"})
        EXPECT_THROW(ProjectRealtime::fromJson(sprig::parse(bad)), sprig::FormatError) << bad;

    // An unknown type is quoted in the message, and a missing one shows as "null". The other keys
    // are those of a selection, but the kind is not guessed from them.
    for (const auto& [text, shown] : std::vector<std::pair<const char*, const char*>>{
             {R"({"type":"cursor","layoutId":"l","pageOrComponentId":"p"})", R"(Invalid union type "cursor"!)"},
             {R"({"layoutId":"l","pageOrComponentId":"p"})", R"(Invalid union type "null"!)"}}) {
        try {
            ProjectRealtime::fromJson(sprig::parse(text));
            ADD_FAILURE() << text;
        } catch (const UnionReadError& e) {
            EXPECT_EQ(std::string(e.what()), shown);
            EXPECT_EQ(e.record(), "ProjectRealtime");
            EXPECT_EQ(e.key(), "type");
        }
    }
}
