/*
 * Pins down which project id, if any, projectOfLocation reads out of a location, first for a table
 * of literal locations and then for ids sent through LayoutsRoute and back.
 */
#include "atrium/shell/shell.hpp"

#include <gtest/gtest.h>

using namespace atrium;

TEST(ProjectOfLocation, NamesTheProjectWhoseRoutesHoldTheLocation) {
    const struct {
        const char* location;
        std::optional<std::string> project;
    } cases[] = {
        {"/projects/p1/layouts", "p1"},
        {"/projects/p1", "p1"},
        {"/projects/p1/layouts/l1/presentation/x?id=2", "p1"},
        {"/projects/p1?tab=2", "p1"},
        {"/", std::nullopt},
        {"/projects", std::nullopt},
        {"/projects/", std::nullopt},
        {"/auth/verify", std::nullopt},
        {"/projectsx/p1", std::nullopt},
        {"/projects/project/layouts", std::nullopt},  // the placeholder: no project chosen
        {"/projects/project_1/layouts", "project_1"},
    };
    for (const auto& c : cases) EXPECT_EQ(projectOfLocation(c.location), c.project) << c.location;

    // The id comes back as it went into the route, whatever it holds.
    for (const std::string id : {"p 1", "a/b", "ü?#%"})
        EXPECT_EQ(projectOfLocation(LayoutsRoute{id}.location()), id) << id;
}
