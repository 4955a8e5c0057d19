/*
 * Checks equality, hashing and text form of FramewrightModelState, a template that wraps a view
 * state together with a loading and an error flag. Two small view-state types with the same
 * contents show that the wrapped type counts as well as the values.
 */
#include "keystone/core/model_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

namespace {

struct ProjectViewState {
    // The type carries its own name and toString(), and the text test expects both in the output.
    // OtherViewState has neither and shows the fallback "Instance of '...'".
    static constexpr std::string_view kTypeName = "ProjectViewState";
    std::string name;
    bool operator==(const ProjectViewState&) const = default;
    std::string toString() const { return "ProjectViewState(name: " + name + ")"; }
};

struct OtherViewState {
    std::string name;
    bool operator==(const OtherViewState&) const = default;
};

}  // namespace

using keystone::FramewrightModelState;

TEST(FramewrightModelState, EqualityCoversTypeValueAndFlags) {
    const FramewrightModelState<ProjectViewState> a{.value = {"p"}, .isLoading = false, .isError = false};
    EXPECT_EQ(a, (FramewrightModelState<ProjectViewState>{.value = {"p"}, .isLoading = false, .isError = false}));
    EXPECT_NE(a, (FramewrightModelState<ProjectViewState>{.value = {"q"}, .isLoading = false, .isError = false}));
    EXPECT_NE(a, (FramewrightModelState<ProjectViewState>{.value = {"p"}, .isLoading = true, .isError = false}));
    EXPECT_NE(a, (FramewrightModelState<ProjectViewState>{.value = {"p"}, .isLoading = false, .isError = true}));
    // Same contents, other view-state type.
    const FramewrightModelState<OtherViewState> b{.value = {"p"}, .isLoading = false, .isError = false};
    // States of different types can be compared, and the answer is false in either order.
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b == a);
    // Two empty optionals hold no value that could differ, so the type alone has to make these
    // states unequal.
    const FramewrightModelState<std::optional<int>> none{.value = std::nullopt, .isLoading = false, .isError = false};
    const FramewrightModelState<std::optional<long>> noneLong{.value = std::nullopt, .isLoading = false, .isError = false};
    EXPECT_FALSE(none == noneLong);
}

TEST(FramewrightModelState, HashFollowsEqualityAndType) {
    using S = FramewrightModelState<std::string>;
    std::hash<S> h;
    EXPECT_EQ(h(S{"x", true, false}), h(S{"x", true, false}));
    // Each entry differs from the first in one field, so a hash that ignored a flag or the value
    // would leave fewer than four numbers in the set.
    std::unordered_set<std::size_t> distinct{h(S{"x", false, false}), h(S{"x", true, false}), h(S{"x", false, true}),
                                             h(S{"y", false, false})};
    EXPECT_EQ(distinct.size(), 4u);
    // An empty string and an absent string must not hash alike.
    EXPECT_NE(h(S{"", false, false}), std::hash<FramewrightModelState<std::optional<std::string>>>{}({std::nullopt, false, false}));
}

TEST(FramewrightModelState, TextForm) {
    const FramewrightModelState<ProjectViewState> a{.value = {"p"}, .isLoading = true, .isError = false};
    EXPECT_EQ(a.toString(), "FramewrightModelState<ProjectViewState>(value: ProjectViewState(name: p), isLoading: true, isError: false)");
    const FramewrightModelState<std::optional<int>> none{.value = std::nullopt, .isLoading = false, .isError = true};
    // The text is cut from ">(" on, which leaves the printed name of the optional type out of the
    // check.
    EXPECT_EQ(none.toString().substr(none.toString().find(">(")), ">(value: null, isLoading: false, isError: true)");
    const FramewrightModelState<OtherViewState> other{.value = {"p"}, .isLoading = false, .isError = false};
    EXPECT_EQ(other.toString(),
              "FramewrightModelState<OtherViewState>(value: Instance of 'OtherViewState', isLoading: false, isError: false)");
}
