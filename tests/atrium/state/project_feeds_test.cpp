// The feeds a layout's read sides build from, over the stateful test server.

#include "atrium/state/project_feeds.hpp"

#include "atrium/editor/editor_fixture.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/projects_provider.hpp"

namespace atriumtest {
namespace {

std::size_t layoutCount(const ProjectDataProvider& data) { return data.state() ? data.state()->layouts.size() : 0; }

// An owner that counts its builds in a count that outlives it, and notes
// whether the feeds' providers were in place for each.
struct FeedsOwner {
    std::shared_ptr<int> builds = std::make_shared<int>(0);
    bool providersMissing = false;
    ProjectFeeds feeds;

    void build() {
        ++*builds;
        if (!feeds.projects() || !feeds.data()) providersMissing = true;
    }
};

using ProjectFeedsTest = EditorTest;

TEST_F(ProjectFeedsTest, BuildsOnEveryFeedWithBothProvidersAndNeverAfterTheOwnerIsGone) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    auto owner = std::make_shared<FeedsOwner>();
    owner->feeds.follow(*container, *container->read(atriumProvider), project.id, std::weak_ptr(owner),
                        &FeedsOwner::build);
    // Each feed hands over its current value as it is followed.
    EXPECT_EQ(*owner->builds, 3);
    EXPECT_FALSE(owner->providersMissing);

    const int before = *owner->builds;
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(newLayoutSteps(project.id, "Second"))));
    ASSERT_TRUE(waitUntil([&] { return layoutCount(*owner->feeds.data()) == 2; }));
    EXPECT_GT(*owner->builds, before);

    const std::shared_ptr<int> builds = owner->builds;
    const auto data = owner->feeds.data();
    owner.reset();
    const int last = *builds;
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(newLayoutSteps(project.id, "Third"))));
    ASSERT_TRUE(waitUntil([&] { return layoutCount(*data) == 3; }));
    EXPECT_EQ(*builds, last);
}

}  // namespace
}  // namespace atriumtest
