#include "atrium/panels/panel_edits.hpp"

#include "atrium/editor/editor_edits.hpp"

#include "keystone/layout/layout_element.hpp"

#include <gtest/gtest.h>

using namespace atrium;
using keystone::Folder;
using keystone::FolderType;
using keystone::Layout;
using keystone::Page;
using keystone::PageType;
using keystone::ProjectDataAction;

namespace {

// "save page_a, delete fol_b": the steps by action and record id.
std::string stepsOf(const std::vector<ProjectDataAction>& actions) {
    std::string out;
    for (const auto& a : actions) {
        if (!out.empty()) out += ", ";
        out += std::string(a.action()) + " " + a.layoutElement()->id();
    }
    return out;
}

template <typename T>
T recordOf(const ProjectDataAction& a) {
    return std::get<T>(a.layoutElement()->variant());
}

Layout emptyLayout() {
    Layout l;
    l.id = "layout_1";
    return l;
}

Page pageAt(std::string id, std::string route, std::optional<std::string> parent = std::nullopt,
            PageType type = PageType::normal) {
    Page p = newPage(emptyLayout(), id, type, std::move(parent));
    p.route = std::move(route);
    return p;
}

// Home at the top; a shell "/tabs" holding "/feed" and "/profile"; "/settings"
// with "/profile" of its own below it.
Layout pagesLayout() {
    Layout l = emptyLayout();
    l.properties.homePageId = "page_home";
    Page shell = pageAt("page_tabs", "/tabs", std::nullopt, PageType::shell);
    shell.properties.pages = std::vector<std::string>{"page_feed", "page_profile"};
    l.pages = {pageAt("page_home", "/"), shell, pageAt("page_feed", "/feed", "page_tabs"),
               pageAt("page_profile", "/profile", "page_tabs"), pageAt("page_settings", "/settings"),
               pageAt("page_account", "/profile", "page_settings")};
    return l;
}

Folder styleFolder(std::string id, std::optional<std::string> parent, FolderType type = FolderType::colors) {
    return Folder{std::move(id), "F", std::move(parent), "layout_1", type};
}

keystone::ColorStyle colorStyle(std::string id, std::optional<std::string> folder = std::nullopt) {
    const auto c = keystone::Color::fromArgb32(0xFF112233);
    return {std::move(id), "Brand", std::move(folder), c, c};
}

}  // namespace

TEST(PanelEdits, NewPagesTakeTheFirstRouteTheirSiblingsLeaveFree) {
    Layout l = pagesLayout();
    struct Case {
        std::vector<std::string> taken;  // routes already at the top level
        std::optional<std::string> parent;
        std::string route;
    };
    const Case cases[] = {
        {{}, std::nullopt, "/page"},
        {{"/page"}, std::nullopt, "/new-page"},
        {{"/page", "/new-page"}, std::nullopt, "/new-new-page"},
        {{"/new-page"}, std::nullopt, "/page"},
        {{"/page"}, "page_settings", "/page"},  // another parent's children are no siblings
    };
    for (const auto& c : cases) {
        Layout at = l;
        int n = 0;
        for (const auto& r : c.taken) at.pages.push_back(pageAt("page_t" + std::to_string(n++), r));
        const Page p = newPage(at, "page_new", PageType::normal, c.parent);
        EXPECT_EQ(p.route, c.route);
        EXPECT_EQ(p.name, "New Page");
        EXPECT_EQ(p.pageId, c.parent);
    }
    EXPECT_EQ(newPage(l, "page_s", PageType::shell, std::nullopt).properties.pages, std::vector<std::string>{});
    EXPECT_EQ(newPage(l, "page_n", PageType::normal, std::nullopt).properties.pages, std::nullopt);
}

TEST(PanelEdits, ANewPageUnderAShellJoinsItsListAndTheUndoPutsTheParentBack) {
    const Layout l = pagesLayout();
    const Page underShell = newPage(l, "page_new", PageType::normal, "page_tabs");
    auto t = addPage(underShell, l.findPage("page_tabs"));
    EXPECT_EQ(stepsOf(t.actions), "save page_new, save page_tabs");
    EXPECT_EQ(recordOf<Page>(t.actions[1]).properties.pages,
              (std::vector<std::string>{"page_feed", "page_profile", "page_new"}));
    EXPECT_EQ(stepsOf(t.undo), "delete page_new, save page_tabs");
    EXPECT_EQ(recordOf<Page>(t.undo[1]), *l.findPage("page_tabs"));

    t = addPage(newPage(l, "page_new", PageType::normal, "page_settings"), l.findPage("page_settings"));
    EXPECT_EQ(stepsOf(t.actions), "save page_new");
}

TEST(PanelEdits, SavingAPageChecksAndNormalisesAChangedRoute) {
    const Layout l = pagesLayout();
    struct Case {
        std::string id;
        std::string route;
        std::optional<std::string> saved;  // the route saved, or none
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"page_feed", "about us", std::nullopt, "Page route cannot contain spaces"},
        {"page_feed", "/a?b", std::nullopt, "Page route cannot contain & or ?"},
        {"page_feed", "/profile", std::nullopt, kRouteTaken},  // a sibling's
        {"page_feed", "/settings", "/settings", std::nullopt},  // used under another parent only
        {"page_feed", "about/", "/about", std::nullopt},
        {"page_feed", "/feed", "/feed", std::nullopt},           // unchanged
        {"page_gone", "/gone", std::nullopt, std::nullopt},      // no longer stored: nothing, no message
    };
    for (const auto& c : cases) {
        Page p = c.id == "page_gone" ? pageAt("page_gone", "/x") : *l.findPage(c.id);
        p.route = c.route;
        const PageSave s = savePageSteps(l, p);
        EXPECT_EQ(s.refusal, c.refusal) << c.route;
        ASSERT_EQ(s.steps.has_value(), c.saved.has_value()) << c.route;
        if (!s.steps) continue;
        EXPECT_EQ(recordOf<Page>(s.steps->actions.front()).route, *c.saved);
        EXPECT_EQ(recordOf<Page>(s.steps->undo.front()), *l.findPage(c.id));
    }
    // A path parameter in the new route becomes a parameter of the page.
    Page p = *l.findPage("page_settings");
    p.route = "/settings/{userId}";
    const auto s = savePageSteps(l, p);
    ASSERT_TRUE(s.steps);
    const auto params = recordOf<Page>(s.steps->actions.front()).properties.parameters;
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params.front().name, "userId");
}

TEST(PanelEdits, DeletingAPageUnderAShellTakesItOutOfTheShellsList) {
    Layout l = pagesLayout();
    keystone::Element e = newElement("ele_1", keystone::ElementType::text, "layout_1", "page_profile", std::nullopt);
    l.elements.push_back(e);
    const auto t = deletePageSteps(l, "page_profile");
    EXPECT_EQ(stepsOf(t.actions), "delete ele_1, delete page_profile, save page_tabs");
    EXPECT_EQ(recordOf<Page>(t.actions.back()).properties.pages, std::vector<std::string>{"page_feed"});
    EXPECT_EQ(stepsOf(t.undo), "save page_profile, save ele_1, save page_tabs");
    EXPECT_EQ(recordOf<Page>(t.undo.back()), *l.findPage("page_tabs"));
    // A normal parent lists nothing.
    EXPECT_EQ(stepsOf(deletePageSteps(l, "page_account").actions), "delete page_account");
}

TEST(PanelEdits, MovingAPage) {
    Layout l = pagesLayout();
    l.pages.push_back(pageAt("page_deep", "/deep", "page_account"));
    struct Case {
        std::string page;
        std::string target;
        bool accepted;
        std::string steps;
        std::optional<std::string> refusal = std::nullopt;
    };
    const Case cases[] = {
        {"page_settings", "page_settings", false, ""},               // onto itself
        {"page_settings", "page_deep", false, ""},                   // into its own subtree
        {"page_account", "page_settings", true, ""},                 // already there: nothing sent
        {"page_account", "page_tabs", false, "", kRouteTaken},       // the shell holds a "/profile"
        {"page_feed", "page_home", true, "save page_feed, save page_tabs, save page_home"},
        {"page_deep", "page_tabs", true, "save page_deep, save page_account, save page_tabs"},
        {"page_feed", "page_none", false, ""},                       // no such page
    };
    for (const auto& c : cases) {
        const PageMove m = movePageSteps(l, c.target, *l.findPage(c.page));
        EXPECT_EQ(m.accepted, c.accepted) << c.page << " -> " << c.target;
        EXPECT_EQ(m.refusal, c.refusal) << c.page << " -> " << c.target;
        EXPECT_EQ(m.steps ? stepsOf(m.steps->actions) : "", c.steps) << c.page << " -> " << c.target;
    }
    // Out of a shell, and into one: both lists follow; the undo saves all three as they were.
    auto out = movePageSteps(l, "page_home", *l.findPage("page_feed")).steps;
    EXPECT_EQ(recordOf<Page>(out->actions[1]).properties.pages, std::vector<std::string>{"page_profile"});
    EXPECT_EQ(recordOf<Page>(out->undo[1]), *l.findPage("page_tabs"));
    auto in = movePageSteps(l, "page_tabs", *l.findPage("page_deep")).steps;
    EXPECT_EQ(recordOf<Page>(in->actions[0]).pageId, "page_tabs");
    EXPECT_EQ(recordOf<Page>(in->actions[2]).properties.pages,
              (std::vector<std::string>{"page_feed", "page_profile", "page_deep"}));
}

TEST(PanelEdits, StyleTreesFileStylesInTheirFoldersAndDropOrphans) {
    Layout l = emptyLayout();
    l.folders = {styleFolder("fol_a", std::nullopt), styleFolder("fol_b", "fol_a"),
                 styleFolder("fol_lost", "fol_missing"), styleFolder("fol_text", std::nullopt, FolderType::textStyles)};
    l.properties.colors = {colorStyle("color_top"), colorStyle("color_b", "fol_b"), colorStyle("color_lost", "fol_gone"),
                           colorStyle("color_a", "fol_a")};
    const auto tree = colorStyleTree(l);
    EXPECT_EQ(tree.folder.id, "null");
    EXPECT_EQ(tree.folder.name, "Color");
    ASSERT_EQ(tree.folders.size(), 1u);
    EXPECT_EQ(tree.folders[0].folder.id, "fol_a");
    ASSERT_EQ(tree.folders[0].folders.size(), 1u);
    EXPECT_EQ(tree.folders[0].folders[0].files.front().id, "color_b");
    std::vector<std::string> all;
    for (const auto& s : tree.allFiles()) all.push_back(s.id);
    EXPECT_EQ(all, (std::vector<std::string>{"color_top", "color_a", "color_b"}));
    EXPECT_EQ(textStyleTree(l).folders.front().folder.id, "fol_text");
    EXPECT_EQ(textStyleTree(l).folder.name, "Text");
}

TEST(PanelEdits, MovingAFolder) {
    Layout l = emptyLayout();
    l.folders = {styleFolder("fol_a", std::nullopt), styleFolder("fol_b", "fol_a"), styleFolder("fol_c", "fol_b"),
                 styleFolder("fol_d", std::nullopt), styleFolder("fol_t", std::nullopt, FolderType::textStyles)};
    struct Case {
        std::string folder;
        std::optional<std::string> target;
        bool accepted;
        bool sends;
    };
    const Case cases[] = {
        {"fol_a", "fol_a", false, false},      // itself
        {"fol_a", "fol_c", false, false},      // inside itself
        {"fol_b", "fol_a", true, false},       // already there
        {"fol_b", "fol_t", false, false},      // another kind
        {"fol_b", "fol_none", false, false},   // no such folder
        {"fol_c", "fol_d", true, true},
        {"fol_b", std::nullopt, true, true},   // to the top level
        {"fol_a", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        const Folder& f = *std::ranges::find_if(l.folders, [&](const Folder& x) { return x.id == c.folder; });
        const FolderMove m = moveFolderSteps(l, c.target, f);
        EXPECT_EQ(m.accepted, c.accepted) << c.folder << " -> " << c.target.value_or("top");
        EXPECT_EQ(m.steps.has_value(), c.sends) << c.folder << " -> " << c.target.value_or("top");
        if (m.steps) {
            EXPECT_EQ(recordOf<Folder>(m.steps->actions.front()).folderId, c.target);
        }
    }
}

TEST(PanelEdits, StylesInUseAreNotDeletedAndAFolderGoesWithEverythingInside) {
    Layout l = emptyLayout();
    l.folders = {styleFolder("fol_a", std::nullopt), styleFolder("fol_b", "fol_a"), styleFolder("fol_c", "fol_b")};
    l.properties.colors = {colorStyle("color_free", "fol_c"), colorStyle("color_fill", "fol_b"), colorStyle("color_top")};
    Page page = pageAt("page_home", "/");
    page.properties.fill = keystone::Unit::ofVariable("color_fill");
    l.pages = {page};

    EXPECT_FALSE(deleteColorStyleSteps(l, "color_fill"));  // a page's fill uses it
    auto free = deleteColorStyleSteps(l, "color_free");
    ASSERT_TRUE(free);
    EXPECT_EQ(recordOf<Layout>(free->actions.front()).properties.colors.size(), 2u);
    EXPECT_EQ(recordOf<Layout>(free->undo.front()), l);

    auto tree = colorStyleTree(l);
    EXPECT_FALSE(deleteColorFolderSteps(l, tree.folders.front()));  // holds the page's fill below
    EXPECT_FALSE(deleteColorFolderSteps(l, tree));                   // never the top node
    const auto inner = tree.folders.front().folders.front().folders.front();  // fol_c
    ASSERT_TRUE(deleteColorFolderSteps(l, inner));

    l.pages.clear();
    tree = colorStyleTree(l);
    const auto t = deleteColorFolderSteps(l, tree.folders.front());
    ASSERT_TRUE(t);
    // Children before parents, each folder named; the undo in the reverse sense.
    EXPECT_EQ(stepsOf(t->actions), "save layout_1, delete fol_c, delete fol_b, delete fol_a");
    EXPECT_EQ(stepsOf(t->undo), "save fol_a, save fol_b, save fol_c, save layout_1");
    const auto left = recordOf<Layout>(t->actions.front()).properties.colors;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, "color_top");
    EXPECT_EQ(recordOf<Layout>(t->undo.back()), l);
}
