#pragma once
// Steps of a project-data transaction and the whole content of a project.
// A step saves or deletes one piece of layout content, always carrying the
// whole record; a list of steps is applied, sent and relayed as one unit.
//
//   {"data": {"data": {"data": <record>, "type": "page"}, "type": "layout"}, "action": "save"}

#include "keystone/layout/layout_element.hpp"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keystone {

// A target that receivers skip; the program never builds one.
struct ProjectDataElementNone {
    bool operator==(const ProjectDataElementNone&) const = default;
};

struct ProjectDataLayout {
    LayoutElement data;
    bool operator==(const ProjectDataLayout&) const = default;
};

using ProjectDataElementVariant = std::variant<ProjectDataElementNone, ProjectDataLayout>;
inline constexpr std::array<std::string_view, 2> kProjectDataElementTypeNames{"none", "layout"};

struct ProjectDataElement : ProjectDataElementVariant {
    using ProjectDataElementVariant::ProjectDataElementVariant;
    using ProjectDataElementVariant::operator=;

    const ProjectDataElementVariant& variant() const { return *this; }
    bool operator==(const ProjectDataElement& o) const { return variant() == o.variant(); }

    std::string_view type() const { return kProjectDataElementTypeNames[index()]; }
    // The layout content inside, or null for "none".
    const LayoutElement* layoutElement() const;

    sprig::Json toJson() const;
    static ProjectDataElement fromJson(const sprig::Json& j, int depth = 0);
    std::string toString() const;
};

struct ProjectDataSaveAction {
    ProjectDataElement data;
    bool operator==(const ProjectDataSaveAction&) const = default;
};

struct ProjectDataDeleteAction {
    ProjectDataElement data;
    bool operator==(const ProjectDataDeleteAction&) const = default;
};

using ProjectDataActionVariant = std::variant<ProjectDataSaveAction, ProjectDataDeleteAction>;
inline constexpr std::array<std::string_view, 2> kProjectDataActionNames{"save", "delete"};

struct ProjectDataAction : ProjectDataActionVariant {
    using ProjectDataActionVariant::ProjectDataActionVariant;
    using ProjectDataActionVariant::operator=;

    const ProjectDataActionVariant& variant() const { return *this; }
    bool operator==(const ProjectDataAction& o) const { return variant() == o.variant(); }

    // The step that saves or deletes this piece of content.
    static ProjectDataAction save(LayoutElement element);
    static ProjectDataAction delete_(LayoutElement element);

    bool isSave() const { return index() == 0; }
    std::string_view action() const { return kProjectDataActionNames[index()]; }
    const ProjectDataElement& data() const;
    // The layout content the step concerns, or null for a "none" target.
    const LayoutElement* layoutElement() const { return data().layoutElement(); }

    // {"data": …, "action": "save" | "delete"}
    sprig::Json toJson() const;
    // An "action" other than "save" or "delete", a missing one included, fails
    // with the union error.
    static ProjectDataAction fromJson(const sprig::Json& j, int depth = 0);
    // "ProjectDataAction.save(data: …, action: save)"
    std::string toString() const;
};

// A list of steps as a JSON array, in order.
sprig::Json toJson(const std::vector<ProjectDataAction>& actions);
// Reads a JSON array of steps; one step that cannot be read fails the whole
// list with a ListItemError that names its position.
std::vector<ProjectDataAction> projectDataActionsFromJson(const sprig::Json& array, int depth = 0);

// The whole content of a project, as downloaded.
struct ProjectData {
    std::vector<Layout> layouts;

    bool operator==(const ProjectData&) const = default;

    sprig::Json toJson() const;
    static ProjectData fromJson(const sprig::Json& j);
};

// A list of steps and the list that undoes it, built together by an edit.
struct ProjectDataTransaction {
    std::vector<ProjectDataAction> actions;
    std::vector<ProjectDataAction> undo;

    bool operator==(const ProjectDataTransaction&) const = default;
};

// Deleting a page deletes its sub-pages (through every level) and the
// elements of all of them in the same transaction, children before their
// parents; the undo saves them all back, parents first. Empty when the layout
// has no page with this id.
ProjectDataTransaction deletePage(const Layout& layout, const std::string& pageId);

}  // namespace keystone
