// fw_screens --out DIR [--route NAME]... [--list]
//
// Starts the program offscreen against the stateful test server (server/),
// signs a user in, seeds a small project, then shows every route the program
// has and writes a PNG of the window for each, light and dark:
// DIR/<RouteName>-light.png and DIR/<RouteName>-dark.png.
//
// Routes whose screen is still to come show their placeholder. A screen that
// needs more seeded data adds it in seed() below. The sign-in page is shot on
// each of its steps (AuthRoute, AuthRoute-verify, AuthRoute-name); the
// verification pages are shot before their one call runs. The layout's search
// palette is LayoutSearch.

#include "atrium/account/account_dialog.hpp"
#include "atrium/app/atrium.hpp"
#include "atrium/app/main_window.hpp"
#include "atrium/auth/auth_page.hpp"
#include "atrium/auth/auth_view_model.hpp"
#include "atrium/editor/editor_edits.hpp"
#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_page.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/layout_page.hpp"
#include "atrium/projects/create_project_form.hpp"
#include "atrium/projects/invitations_panel.hpp"
#include "atrium/projects/project_page.hpp"
#include "atrium/projects/team_settings_page.hpp"
#include "atrium/properties/page_panel.hpp"
#include "atrium/properties/panel_kit.hpp"
#include "atrium/properties/properties_column.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/search/layout_search.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/structure/structure_forms.hpp"
#include "atrium/structure/structure_page.hpp"
#include "keystone/api/api.hpp"
#include "keystone/core/toasts.hpp"
#include "keystone/elements/core_properties.hpp"
#include "keystone/elements/units.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_element.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/fonts.hpp"
#include "lumen/style.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "platform/credentials.hpp"
#include "plinth/overlay_host.hpp"
#include "support/test_server.hpp"
#include "warden/auth/warden_api.hpp"
#include "warden/project/project_api.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace atrium;

namespace {

// One entry of the table below. The part of the name before the first "-" has to equal the name
// the router reports, because render() waits for it: "StructureRoute-enum" waits for
// "StructureRoute".
struct Shot {
    std::string name;      // the route name (and "-variant"), also the file name
    std::string location;  // where the router goes
    // Splits the table into two passes in main: entries with false are shot before the sign-in,
    // the others once the project is seeded.
    bool signedIn;         // shown to a signed-in user with a name, else signed out
    // Makes shoot() hold back the event loop before the picture, and makes render() wait for the
    // call's toast afterwards and remove it.
    bool actsAtOnce = false;  // a page whose call runs as soon as it shows: shot before it does
};

// One location per route; `p` and `l` are the seeded project and layout.
std::vector<Shot> shots(const std::string& p, const std::string& l) {
    // The fixed ids come from the seed functions: "page_home" from seedEditor, "struct_person" and
    // "struct_status" from seedLayouts, "api_users" from seedApis. Renaming one there means
    // renaming it here. The signed-out entries use neither p nor l, so main can ask for them
    // before a project exists.
    return {
        {"AuthRoute", AuthRoute{}.location(), false},
        {"VerificationRoute", VerificationRoute{"screens"}.location(), false, true},
        {"ChangeEmailVerificationRoute", ChangeEmailVerificationRoute{"screens"}.location(), true, true},
        {"DeleteAccountVerificationRoute", DeleteUserVerificationRoute{"screens"}.location(), true, true},
        {"LayoutsRoute", LayoutsRoute{p}.location(), true},
        {"ProjectGeneralSettingsRoute", ProjectGeneralSettingsRoute{p}.location(), true},
        {"ProjectTeamSettingsRoute", ProjectTeamSettingsRoute{p}.location(), true},
        {"FeedbacksRoute", FeedbacksRoute{p}.location(), true},
        {"LayoutRoute", LayoutShellRoute{p, l}.location(), true},
        {"BasePresentationRoute", BasePresentationRoute{p, l}.location(), true},
        {"PresentationRoute", PresentationRoute{p, l, "page_home"}.location(), true},
        {"BaseStructureRoute", BaseStructureRoute{p, l}.location(), true},
        {"StructureRoute", StructureRoute{p, l, "struct_person"}.location(), true},
        {"StructureRoute-enum", StructureRoute{p, l, "struct_status"}.location(), true},
        {"BaseApiRoute", BaseApiRoute{p, l}.location(), true},
        {"ApiRoute", ApiRoute{p, l, "api_users"}.location(), true},
        {"FunctionRoute", FunctionRoute{p, l}.location(), true},
        {"CodeRoute", CodeRoute{p, l, "struct_person"}.location(), true},
        {"LayoutGeneralSettingsRoute", LayoutGeneralSettingsRoute{p, l}.location(), true},
        {"LayoutAssetsSettingsRoute", LayoutAssetsSettingsRoute{p, l}.location(), true},
    };
}

// Blocks until the task is done, but runs an event loop meanwhile, so network replies, timers and
// the window's own work go on during the wait. Code after an await can therefore find the program
// in another state than before it.
template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

// Prints and returns false. In main it is used with the comma operator: "return fail(text), 2"
// prints the text and returns 2. Called as a plain statement it is a warning, and the run goes on.
bool fail(const char* what) {
    std::fprintf(stderr, "fw_screens: %s\n", what);
    return false;
}

// The token of the last sign-in mail to `email`.
std::string mailedToken(fwtest::TestServer& server, const std::string& email) {
    // Searched from the back, so the last matching mail in the list wins. This matters for the
    // account dialog shots, where the same address gets a second sign-in mail. The whole text of
    // the mail is parsed as a URL and its "token" parameter decoded. Without a matching mail the
    // result is empty.
    const auto mails = server.control("GET", "/__control/mails");
    for (auto it = mails.rbegin(); it != mails.rend(); ++it)
        if ((*it)["to"] == email && (*it)["purpose"] == "sign-in")
            return QUrlQuery(QUrl(QString::fromStdString((*it)["text"].get<std::string>())))
                .queryItemValue("token", QUrl::FullyDecoded)
                .toStdString();
    return {};
}

// The layout "layout_shop" with its home page "page_home", on which a column
// holds a heading, a row of two boxes, a divider and a line of text.
bool seedEditor(Atrium& atrium, const std::string& projectId) {
    using keystone::ElementType;
    // create() gives a layout together with its home page. Their ids are replaced by fixed ones
    // that the shots can name, so the references between the two have to be set again as well: the
    // layout's homePageId and the page's layoutId.
    auto made = keystone::Layout::create("Shop app", projectId, std::chrono::system_clock::now());
    made.layout.id = "layout_shop";
    made.layout.properties.homePageId = made.homePage.id = "page_home";
    made.homePage.layoutId = made.layout.id;
    std::vector<keystone::Element> elements;
    // Adds an element and enters its id in the parent's list of children, so the order of the
    // calls is the order of the children. The parent has to be added before its children, or
    // nobody lists them. The returned reference points into the vector and may dangle after the
    // next add(), so use it at once.
    auto add = [&](const std::string& id, ElementType type, std::optional<std::string> parent,
                   std::optional<double> w, std::optional<double> h) -> keystone::Element& {
        keystone::Element e = newElement(id, type, "layout_shop", "page_home", parent);
        // A side passed as nullopt is left without a size of its own.
        e.properties.general.mut().size = keystone::ElementSize::fromSides(w, h);
        if (parent)
            for (auto& p : elements)
                if (p.id == *parent) p.children.push_back(id);
        return elements.emplace_back(std::move(e));
    };
    // std::get throws when the element is of another type, so this is for text elements alone;
    // stack() below has the same condition for containers.
    auto text = [](keystone::Element& e, const std::string& content) {
        std::get<keystone::TextElementProperties>(e.properties.core).mutableRecord().content =
            keystone::units::stringValue(content);
    };
    // Gives a container its direction together with the same gap of 12 and padding of 16 on each
    // side.
    auto stack = [](keystone::Element& e, keystone::StackType type) -> keystone::ElementStack& {
        auto& s = std::get<keystone::ContainerElementProperties>(e.properties.core).mutableRecord().stack;
        s.type = type;
        s.gap.main = keystone::units::doubleValue(12.0);
        e.properties.general.mut().padding =
            keystone::ElementPadding::symmetric(keystone::units::doubleValue(16.0), keystone::units::doubleValue(16.0));
        return s;
    };
    // The numbers fit together: the row is 140 high and has 16 of padding above and below, which
    // leaves 108, the height of its two boxes. Side by side the boxes take 160 + 12 + 160 = 332,
    // well inside the 430 of the page's column.
    stack(add("ele_page", ElementType::container, std::nullopt, 430, 600), keystone::StackType::vertical);
    text(add("ele_title", ElementType::text, "ele_page", std::nullopt, std::nullopt), "Featured products");
    stack(add("ele_row", ElementType::container, "ele_page", std::nullopt, 140), keystone::StackType::horizontal);
    add("ele_card_a", ElementType::container, "ele_row", 160, 108);
    add("ele_card_b", ElementType::container, "ele_row", 160, 108);
    add("ele_rule", ElementType::divider, "ele_page", std::nullopt, std::nullopt);
    text(add("ele_note", ElementType::text, "ele_page", std::nullopt, std::nullopt), "Free delivery over 50 EUR");

    // The layout goes first, then its page, then the elements on it, all in one transaction.
    std::vector<keystone::ProjectDataAction> steps{keystone::ProjectDataAction::save(keystone::LayoutElement(made.layout)),
                                                   keystone::ProjectDataAction::save(keystone::LayoutElement(made.homePage))};
    // The elements are copied into steps here, once the children lists are complete. Saving them
    // inside add() would store parents without their children.
    for (const auto& e : elements) steps.push_back(keystone::ProjectDataAction::save(e));
    // The result is reduced to success or failure, so main can report that seeding failed but not
    // why. The other seed functions do the same.
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, steps)));
}

// The layout "layout_admin", and data types in nested folders in "layout_shop".
bool seedLayouts(Atrium& atrium, const std::string& projectId) {
    using namespace keystone;
    std::vector<ProjectDataAction> steps;
    // This layout's home page keeps the id that create() gave it, because no shot opens it by id.
    // The layout itself is named in one of the open tabs.
    auto made = Layout::create("Admin", projectId, std::chrono::system_clock::now());
    made.layout.id = "layout_admin";
    // The layout's id was replaced after create(), so the page has to be pointed at the new one.
    made.homePage.layoutId = made.layout.id;
    made.layout.properties.homePageId = made.homePage.id;
    steps.push_back(ProjectDataAction::save(LayoutElement(made.layout)));
    steps.push_back(ProjectDataAction::save(LayoutElement(made.homePage)));
    const std::string l = "layout_shop";
    // The third value is the parent folder. Together with the structure below this gives the path
    // Models, Users, Person, so the tree in the shots is three levels deep.
    steps.push_back(ProjectDataAction::save(LayoutElement(Folder{"fol_models", "Models", std::nullopt, l, FolderType::structures})));
    steps.push_back(ProjectDataAction::save(LayoutElement(Folder{"fol_users", "Users", "fol_models", l, FolderType::structures})));
    // One field without a value and one holding the integer 18, so the page of the type shows both
    // cases.
    TypeProperties fields{{TypeField{"field_name", "name", std::nullopt, std::nullopt,
                                     NormalTypeDetails{ValueType::string, true, std::nullopt}, false, std::nullopt},
                           TypeField{"field_age", "age", std::nullopt, std::nullopt,
                                     NormalTypeDetails{ValueType::integer, false, std::nullopt}, true, IntegerValue{18}}}};
    steps.push_back(ProjectDataAction::save(
        LayoutElement(Structure{"struct_person", "Person", std::nullopt, StructureType::type, "fol_users", l, fields})));
    EnumProperties values;
    values.values = {EnumValue{"enum-val_active", "active", std::nullopt}, EnumValue{"enum-val_blocked", "blocked", std::nullopt}};
    // Without a folder, so the tree also has an entry at its top level. "StructureRoute-enum"
    // opens this one.
    steps.push_back(ProjectDataAction::save(
        LayoutElement(Structure{"struct_status", "Status", std::nullopt, StructureType::enums, std::nullopt, l, values})));
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, steps)));
}

// ---- The editor's panels ----
// In "layout_shop": a shell page with two pages under it and a sub-page, text
// and colour styles in folders, and a page "page_motion" holding an animation
// element with two tracks.
bool seedPanels(Atrium& atrium, const std::string& projectId) {
    using namespace keystone;
    // The layout is read back rather than built anew, because its whole record is saved again
    // below. Starting from the stored one keeps the name and home page that seedEditor set.
    auto data = await(atrium.projectApi->getProjectData(projectId));
    if (!data) return false;
    auto shop = std::ranges::find_if(data->layouts, [](const Layout& l) { return l.id == "layout_shop"; });
    // Reached when seedEditor has not run for this project: there is nothing to extend.
    if (shop == data->layouts.end()) return false;
    // A copy, changed below and then saved. Just its colours and text styles are replaced.
    Layout layout = *shop;
    const std::string l = layout.id;
    // Fills in what the pages here have in common: the layout, a white fill, and no parameters or
    // variables. The type is normal unless the caller passes another.
    auto page = [&](std::string id, std::string name, std::string route, std::optional<std::string> parent,
                    PageType type = PageType::normal) {
        Page p{id, std::move(name), std::move(route), std::nullopt, type, l, std::move(parent),
               PageProperties{.fill = units::colorValue(0xFFFFFFFF), .parameters = {}, .variables = {},
                              .pages = std::nullopt}};
        return p;
    };
    Page tabs = page("page_tabs", "Tabs", "/tabs", std::nullopt, PageType::shell);
    // The shell and its pages name each other: the shell lists them here, and each of them gives
    // "page_tabs" as its parent below. Keep both sides in step. "page_order" is not listed, as its
    // parent is "page_orders" and not the shell.
    tabs.properties.pages = std::vector<std::string>{"page_cart", "page_orders"};
    const std::vector<Page> pages{tabs, page("page_cart", "Cart", "/cart", "page_tabs"),
                                  page("page_orders", "Orders", "/orders", "page_tabs"),
                                  page("page_order", "Order", "/order/{orderId}", "page_orders"),
                                  page("page_motion", "Motion", "/motion", std::nullopt)};
    // Colours and text styles have folders of different types. "fol_states" lies inside
    // "fol_brand", so the colour tree has a nested folder.
    const std::vector<Folder> folders{Folder{"fol_brand", "Brand", std::nullopt, l, FolderType::colors},
                                      Folder{"fol_states", "States", "fol_brand", l, FolderType::colors},
                                      Folder{"fol_headings", "Headings", std::nullopt, l, FolderType::textStyles}};
    // Takes one value for each theme, written as alpha, red, green, blue: 0xFF0099FF is fully
    // opaque with red 00, green 99 and blue FF.
    auto color = [](std::string id, std::string name, std::optional<std::string> folder, std::uint32_t light,
                    std::uint32_t dark) {
        return ColorStyle{std::move(id), std::move(name), std::move(folder), Color::fromArgb32(light),
                          Color::fromArgb32(dark)};
    };
    // One colour in a top folder, one in the nested folder and one in no folder, so the tree shows
    // each of these cases.
    layout.properties.colors = {color("color_primary", "Primary", "fol_brand", 0xFF0099FF, 0xFF66C2FF),
                                color("color_error", "Error", "fol_states", 0xFFE5484D, 0xFFFF6369),
                                color("color_surface", "Surface", std::nullopt, 0xFFFFFFFF, 0xFF1C1C1C)};
    // Starts from an empty style and sets just what the tree needs: id, name and folder.
    auto text = [](std::string id, std::string name, std::optional<std::string> folder) {
        LayoutTextStyle s = LayoutTextStyle::empty();
        s.id = std::move(id);
        s.name = std::move(name);
        s.folderId = std::move(folder);
        return s;
    };
    layout.properties.textStyles = {text("text-sty_title", "Title", "fol_headings"), text("text-sty_body", "Body", std::nullopt)};
    // Colours and text styles are part of the layout's record and go with this one step. Folders
    // and pages are records of their own and need a step each.
    std::vector<ProjectDataAction> steps{ProjectDataAction::save(LayoutElement(layout))};
    for (const auto& f : folders) steps.push_back(ProjectDataAction::save(LayoutElement(f)));
    for (const auto& p : pages) steps.push_back(ProjectDataAction::save(LayoutElement(p)));
    Element motion = newElement("ele_motion", ElementType::animation, l, "page_motion", std::nullopt);
    // The count is a thousand times finer than the unit named beside it: a key at 400 ms is passed
    // as 400000.
    auto key = [](std::string id, std::int64_t ms, bool isDefault) {
        AnimationKey k = AnimationKey::empty(AnimationValueType::double_, isDefault);
        k.id = std::move(id);
        k.time = toUnit(DurationData{ms * 1000, DurationUnit::milliseconds});
        return k;
    };
    // Both tracks begin with their default key at 0, but one ends at 400 ms after two keys and the
    // other at 1200 ms after three, so the timeline shows tracks of different length.
    std::get<AnimationElementProperties>(motion.properties.core).mutableRecord().actions = {
        Action{"act_fade", "fade", AnimationValueType::double_, {key("key_f0", 0, true), key("key_f1", 400, false)}},
        Action{"act_slide", "slide", AnimationValueType::double_,
               {key("key_s0", 0, true), key("key_s1", 300, false), key("key_s2", 1200, false)}}};
    steps.push_back(ProjectDataAction::save(motion));
    // The server comes first. When it refuses the steps, the local data stays as it was and the
    // two do not drift apart.
    if (!await(atrium.projectApi->projectDataTransaction(projectId, steps))) return false;
    // The server tells only the other members: the program has shown this
    // project's data already, so it stores the steps as its own edit would.
    return bool(await(atrium.projectData->local->projectDataTransaction(steps)));
}

// Properties panels: the page "page_kinds" of "layout_shop" holds one element
// of each kind that has a panel, and the page has a parameter and a variable.
const std::vector<std::pair<std::string, keystone::ElementType>>& panelElements() {
    using keystone::ElementType;
    // The name is used three times: in the element's id, in the name of the shot and in the output
    // of --list. A new entry here is therefore seeded, shot and listed without further changes.
    // The list is static, so the returned reference stays valid.
    static const std::vector<std::pair<std::string, ElementType>> kinds{
        {"Container", ElementType::container}, {"Breakpoint", ElementType::breakpoint},
        {"Animation", ElementType::animation}, {"Form", ElementType::form},
        {"Divider", ElementType::divider},     {"Loading", ElementType::loading},
        {"Text", ElementType::text},           {"TextField", ElementType::textField},
        {"Grid", ElementType::grid},           {"PageView", ElementType::pageView},
    };
    return kinds;
}

bool seedPropertyPanels(Atrium& atrium, const std::string& projectId) {
    using namespace keystone;
    // Built field by field with a fixed id. The "{id}" in its route belongs to the parameter named
    // "id" below.
    Page page;
    page.id = "page_kinds";
    page.name = "Kinds";
    page.route = "/kinds/{id}";
    page.layoutId = "layout_shop";
    page.properties.parameters = {Variable{"var_id", "id", std::nullopt, TypeDetails::empty(ValueType::string), StringValue{""}}};
    // A parameter and a variable, so both lists of the page's own panel have an entry.
    page.properties.variables = {StateVariable{"var_count", "count", std::nullopt, TypeDetails::empty(ValueType::integer),
                                               toUnit(std::optional<std::int64_t>(0))}};
    std::vector<ProjectDataAction> steps{ProjectDataAction::save(LayoutElement(page))};
    // The root stands for the container kind itself and holds one element of each other kind.
    Element root = newElement("ele_kinds", ElementType::container, "layout_shop", page.id, std::nullopt);
    std::get<ContainerElementProperties>(root.properties.core).mutableRecord().stack.type = StackType::vertical;
    for (const auto& [name, type] : panelElements()) {
        // The root is the container already. The panel shots select "ele_kinds" for this kind, so
        // an "ele_kind_Container" does not exist.
        if (type == ElementType::container) continue;
        Element e = newElement("ele_kind_" + name, type, "layout_shop", page.id, root.id);
        if (type == ElementType::textField) {
            auto& p = std::get<TextFieldElementProperties>(e.properties.core).mutableRecord();
            p.hint = toUnit("Your name");
        }
        // Fills the root's list of children while the steps are collected; the root itself is
        // saved after the loop for this reason.
        root.children.push_back(e.id);
        steps.push_back(ProjectDataAction::save(e));
    }
    // The root can be saved only now, with its children known, but it belongs before them.
    // Position 1 is right after the page, so the order becomes page, root, children.
    steps.insert(steps.begin() + 1, ProjectDataAction::save(root));
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, steps)));
}

// APIs of "layout_shop": the group "Users" with "api_users" (a GET with a path
// parameter, a header bound to a variable and a query) and an ungrouped POST.
bool seedApis(Atrium& atrium, const std::string& projectId) {
    using namespace keystone;
    const std::string l = "layout_shop";
    ApiGroup users = ApiGroup::empty(l);
    // Fixed id, so the API below can name its group.
    users.id = "api-grp_users";
    users.name = "Users";
    users.description = "Accounts of the shop";
    Api list = Api::empty(l);
    list.id = "api_users";
    list.name = "getUser";
    list.description = "One user by id";
    list.url = "https://api.example.com/users/{user_id}";
    list.apiGroupId = users.id;
    Variable id = Variable::empty("userId");
    list.properties.pathVariables = {id};
    // The header below stores this variable's id and not a value, so the variable has to be in the
    // same API's list.
    Variable token = Variable::empty("token");
    token.description = "Session token";
    list.properties.variables = {token};
    list.properties.headers = {ApiValue(VariableApiValue{"api-val_auth", "Authorization", token.id, std::nullopt})};
    // Takes the value out of an empty ApiValue so that it starts with that value's defaults; just
    // key and value are set. std::get throws if empty() should one day hold another kind.
    SpecificApiValue fields = std::get<SpecificApiValue>(ApiValue::empty().variant());
    fields.key = "fields";
    fields.value = Value(StringValue{"name,email"});
    list.properties.queries = {ApiValue(fields)};
    // Differs from the first API in each respect the pages can show: no group, POST, streaming,
    // and a form body.
    Api create = Api::empty(l);
    create.id = "api_create_order";
    create.name = "createOrder";
    create.url = "https://api.example.com/orders";
    create.method = ApiMethod::post;
    create.properties.isStreamingApi = true;
    create.properties.body = FormApiBody{};
    // The group is saved before the API that refers to it.
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, {users.save(), list.save(), create.save()})));
}

// Gives Ada, signed in on the name step, her name and one project; returns its id.
std::string seed(Atrium& atrium) {
    // The project first: with it on the server no "My Project" is made for her.
    auto project = await(atrium.projectApi->createProject({"Shop"}));
    // An empty string stands for failure at each step here, and main stops the run on it.
    if (!project) return {};
    // Has to come first: it creates "layout_shop", which the three after it put their data into.
    // seedPanels is not called here; main runs it later, just for the shots that need it.
    if (!seedEditor(atrium, project->id)) return {};
    if (!seedLayouts(atrium, project->id)) return {};
    if (!seedPropertyPanels(atrium, project->id)) return {};
    if (!seedApis(atrium, project->id)) return {};
    // The name comes last, when the data is complete, because it is what takes the user past the
    // sign-in page's name step.
    if (!await(atrium.warden->user().updateName("Ada", std::string("Lovelace")))) return {};
    // The reply alone is not enough: the program's own user state has to show the name before
    // signed-in routes are opened.
    fwtest::waitUntil([&] { return atrium.currentUser->value().hasFirstName(); }, 10000);
    return project->id;
}

}  // namespace

int main(int argc, char** argv) {
    // Both variables have to be set before the code that reads them starts, the platform one
    // before QApplication is constructed. Values from the caller's environment win.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FW_TEST_SERVER_DIR")) qputenv("FW_TEST_SERVER_DIR", FW_TEST_SERVER_DIR);
    // Created before the application, the server and the window, so it is destroyed after them,
    // and the folder goes away once nothing uses it. With it each run starts from empty data and
    // leaves the user's own untouched.
    QTemporaryDir data;
    qputenv("FRAMEWRIGHT_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fw_screens"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every route of the program to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder the PNG files go to."),
                                       QStringLiteral("dir"));
    const QCommandLineOption routeOption(QStringLiteral("route"), QStringLiteral("Only this route (repeatable)."),
                                         QStringLiteral("name"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the routes and exit."));
    parser.addOptions({outOption, routeOption, listOption});
    // Ends the program by itself for --help and for unknown options.
    parser.process(app);
    // Answered before the server and the window are started. The ids passed to shots() do not
    // matter, as just the names are printed. Names outside the two tables are typed out here and
    // again where they are shot, so a new shot of that kind needs a line in both places.
    if (parser.isSet(listOption)) {
        for (const Shot& s : shots("p", "l")) std::printf("%s\n", s.name.c_str());
        std::printf("Properties-Page\n");
        for (const auto& [name, type] : panelElements()) std::printf("Properties-%s\n", name.c_str());
        std::printf("AuthRoute-verify\nAuthRoute-name\n");
        std::printf("LayoutsRoute-switcher\nLayoutsRoute-account\nLayoutsRoute-createProject\n"
                    "LayoutsRoute-invitations\nProjectTeamSettingsRoute-members\nProjectTeamSettingsRoute-invite\n");
        std::printf("PresentationRoute-pages\nPresentationRoute-assets\nPresentationRoute-animation\n");
        std::printf("StructureRoute-typeForm\n");
        std::printf("LayoutSearch\n");
        std::printf("AccountDialog-profile\nAccountDialog-sessions\n");
        std::printf("PresentationRoute-offline\nLayoutsRoute-runOnlySignIn\nSplash-unreachable\n");
        return 0;
    }
    // Prints, then returns the value after the comma: 2 for a wrong command line, 1 for what fails
    // later.
    if (!parser.isSet(outOption)) return fail("--out DIR is required"), 2;
    const QDir out(parser.value(outOption));
    if (!QDir().mkpath(out.path())) return fail("cannot create the output folder"), 1;
    // Names have to match exactly and a route does not bring its variants along: "--route
    // AuthRoute" leaves out "AuthRoute-verify". An empty list means all shots.
    const QStringList only = parser.values(routeOption);

    lumen::installStyle();
    // A warning only; the pictures are then made with whatever fonts there are.
    if (!lumen::loadFonts()) fail("a bundled font failed to load");
    // Without this a picture could catch a widget halfway through a transition, and two runs would
    // differ.
    lumen::setAnimationsEnabled(false);

    // Declared before the program object that talks to it, so it is also destroyed after it.
    fwtest::TestServer server(fwtest::TestServer::Mode::Stateful);
    AtriumOptions options;
    options.settings = platform::Settings::defaults();
    // Requests and the socket both go to the local test server, and the two outside addresses
    // below are cleared, so the shots do not depend on a network.
    options.settings.serverUrl = options.settings.socketUrl = server.baseUrl();
    options.settings.webFontsUrl.clear();
    options.settings.ipLookupUrl.clear();
    // Stands in for the system's credential store, so a run neither finds an earlier sign-in nor
    // leaves one behind. The preferences go to the temporary folder for the same reason.
    options.account.credentials = std::make_shared<platform::FakeCredentialStore>();
    options.account.preferences = std::make_shared<QSettings>(data.filePath("legacy.ini"), QSettings::IniFormat);
    options.socketWait = std::chrono::seconds{2};
    auto atrium = Atrium::create(options);
    // Everything below uses the built program, so it cannot go on without it.
    if (auto built = await(atrium->initialize()); !built) return fail(built.error().message.c_str()), 1;

    // The window and the shell controller refer to the program object, so they are declared after
    // it and go away before it.
    MainWindow window(*atrium);
    ShellController shell(atrium->router, atrium->tabs, atrium->currentUser, atrium->appLinks,
                          atrium->settings().webDomain);
    // Sets the size of the pictures. Keep it fixed, or new shots cannot be compared with old ones.
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) fail("the window was never exposed");
    // Started once the window and the shell controller exist, so that the first route already has
    // somewhere to show.
    atrium->router->start();

    // Failed shots are counted rather than ending the run, so one broken screen does not cost the
    // others. The count decides the exit code at the end.
    int failures = 0;
    auto wanted = [&](const std::string& name) { return only.isEmpty() || only.contains(QString::fromStdString(name)); };
    // Takes both pictures of whatever the window shows now, light first. It leaves the dark theme
    // on; the next call sets its own again.
    auto shoot = [&](const std::string& name, bool settle) {
        for (auto mode : {lumen::ThemeMode::light, lumen::ThemeMode::dark}) {
            lumen::Theme::instance().setMode(mode);
            // Handling one event often posts further ones, such as a layout after a theme change
            // and a repaint after that, so several passes are made. For a page that acts at once
            // just the pending layout requests are delivered: a full pass would let its call run
            // before the picture.
            if (settle)
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            else
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString file = out.filePath(QString::fromStdString(name) +
                                              (mode == lumen::ThemeMode::light ? "-light.png" : "-dark.png"));
            // grab() paints the window into an image itself, so this works on the offscreen
            // platform too.
            if (window.grab().save(file)) {
                std::printf("%s\n", qPrintable(file));
            } else {
                std::fprintf(stderr, "fw_screens: could not write %s\n", qPrintable(file));
                ++failures;
            }
        }
    };
    // What a page's call showed (a refused token) is no part of the next shot.
    auto clearToasts = [&] {
        // The call's answer is the toast it ends with (loading toasts come first).
        fwtest::waitUntil([&] {
            // An empty list means that the call has not answered yet, and a loading toast means
            // that it is still running; neither is the end. Where no toast comes at all, the wait
            // lasts its full 5 seconds and the code below has nothing to remove.
            const auto& list = *atrium->toasts->messages();
            return !list.empty() && std::ranges::none_of(list, [](const keystone::LumenToastMessage& t) {
                return t.type == keystone::ToastType::loading;
            });
        }, 5000);
        while (!atrium->toasts->messages()->empty()) atrium->toasts->removeMessage(atrium->toasts->messages()->front().id);
        // Lets the toast widgets leave the window before the next shot.
        QCoreApplication::processEvents();
    };
    // Takes one entry of the table: goes to its location, waits for the route, then for its data,
    // and shoots. Both lists, signed out and signed in, go through here.
    auto render = [&](const Shot& shot) {
        if (!wanted(shot.name)) return;
        atrium->router->go(shot.location);
        // "Route-variant" shots show the same route with other data.
        const std::string route = shot.name.substr(0, shot.name.find('-'));
        // The router may lead elsewhere, for instance when a route refuses the present user. The
        // shot is then counted as failed, and the message names the location reached, instead of
        // saving the wrong page under this name.
        if (!fwtest::waitUntil([&] { return atrium->router->current().name == route; }, 5000)) {
            std::fprintf(stderr, "fw_screens: %s ended on %s\n", shot.name.c_str(),
                         atrium->router->location().c_str());
            ++failures;
            return;
        }
        // Screens that load their data show it, not the loading mark, where it comes in time.
        if (!shot.actsAtOnce)
            fwtest::waitUntil([&] {
                // Hidden indicators do not count, as pages may keep theirs. After 3 seconds the
                // picture is taken anyway, so a page that goes on loading shows its loading mark.
                for (auto* l : window.findChildren<lumen::LoadingIndicator*>())
                    if (l->isVisible()) return false;
                return true;
            }, 3000);
        shoot(shot.name, !shot.actsAtOnce);
        if (shot.actsAtOnce) clearToasts();
    };
    // Looked up afresh at each use, since the router can replace the page between two polls. It is
    // null while another kind of page is shown.
    auto authPage = [&] { return dynamic_cast<AuthPage*>(window.routerView().currentPage()); };
    auto onStep = [&](AuthStep step) {
        return fwtest::waitUntil([&] { return authPage() && authPage()->step() == step; }, 10000);
    };

    // Has to run before the sign-in below. The ids are empty because no project exists yet and no
    // signed-out entry uses them.
    for (const Shot& s : shots("", ""))
        if (!s.signedIn) render(s);
    // The sign-in page's later steps: a link mailed, then signed in without a name.
    const std::string email = "ada@example.com";
    atrium->router->go(AuthRoute{}.location());
    // From here to the seeding a failure ends the run, because all that follows needs the
    // signed-in user.
    if (!onStep(AuthStep::email)) return fail("the sign-in page did not show"), 1;
    {
        // Calls the view model directly with the address instead of typing into the field and
        // pressing the button. The block lets go of the view model before the page moves on.
        auto vm = atrium->container->read(authViewModelProvider);
        await(vm->onContinueWithEmail(warden::EmailAddress(email)));
    }
    if (!onStep(AuthStep::verify)) return fail("the sign-in page did not reach the verify step"), 1;
    // The steps themselves run even when their pictures are not wanted, as later shots need the
    // sign-in; just the picture is skipped.
    if (wanted("AuthRoute-verify")) shoot("AuthRoute-verify", true);
    // Does with the mailed token what opening the link would do.
    if (!await(atrium->warden->magicLink().verify(mailedToken(server, email))))
        return fail("signing in failed"), 1;
    if (!onStep(AuthStep::name)) return fail("the sign-in page did not reach the name step"), 1;
    if (wanted("AuthRoute-name")) shoot("AuthRoute-name", true);

    // Also gives the user a name, so the name step has to be shot before this line.
    const std::string project = seed(*atrium);
    if (project.empty()) return fail("signing in or seeding the project failed"), 1;
    // A few open tabs, so the strip shows.
    await(atrium->tabs->addTab(BasePresentationRoute{project, "layout_shop"}.location(), "Shop app",
                               TabType::presentation));
    // The tab added last is the one whose location the wait below expects the router to settle on.
    await(atrium->tabs->addTab(LayoutGeneralSettingsRoute{project, "layout_admin"}.location(), "Admin settings",
                               TabType::settings));
    // The shell follows each selection and the layout frame then writes its name into the
    // tab, which the shell follows again: the shots start once the tabs and the router
    // have been still for a while, so no late step of this moves a shot's page.
    {
        // Counts polls in a row that found the tabs idle and the location unchanged. Anything else
        // sets the count back to 0, and 4 ends the wait. With about 100 ms between polls that is
        // some 400 ms of quiet after the last change, within a limit of 10 seconds.
        std::string last;
        int still = 0;
        fwtest::waitUntil([&] {
            const std::string now = atrium->router->location();
            // A prefix is enough, as the location may carry more after it.
            const bool idle = !atrium->tabs->busy() && now.starts_with(LayoutGeneralSettingsRoute{project, "layout_admin"}.location());
            still = idle && now == last ? still + 1 : 0;
            last = now;
            // A condition that stays false makes this a pause of 100 ms, used instead of a sleep
            // so that the program can go on working.
            if (still < 4) fwtest::waitUntil([] { return false; }, 100);
            return still >= 4;
        }, 10000);
    }
    for (const Shot& s : shots(project, "layout_shop"))
        if (s.signedIn) render(s);

    // Projects: the workspace's menus and dialogs, each over its page.
    {
        // Two invitations in the team, and one of another user's projects for Ada.
        const std::vector<std::string> invited{"pia@example.com", "tom@example.com"};
        (void)await(atrium->projectApi->inviteNewMembers(project, {invited, keystone::MemberRole::viewer}));
        // Puts the window back to the bare page, so the overlay of one shot is not in the next.
        // toggle() is called on open menus alone, because it would open a closed one.
        auto closeOverlays = [&] {
            for (Dialog* d : openDialogs(&window)) d->close();
            for (auto* m : window.findChildren<lumen::LumenPopupMenu*>())
                if (m->isOpen()) m->toggle();
            QCoreApplication::processEvents();
        };
        // True once the page at this location shows its loaded state. The location is checked too,
        // since the page shown before may be a ProjectPage as well.
        auto onPage = [&](const std::string& location) {
            atrium->router->go(location);
            return fwtest::waitUntil([&] {
                auto* page = dynamic_cast<ProjectPage*>(window.routerView().currentPage());
                return atrium->router->location() == location && page && page->showsState();
            }, 5000);
        };
        auto projectPage = [&] { return dynamic_cast<ProjectPage*>(window.routerView().currentPage()); };
        // One shot with something open over a project page. The order matters: page, overlay,
        // pause, picture, close. "open" has to return while its menu or dialog is still up, as the
        // picture is taken after it.
        auto shotOf = [&](const std::string& name, const std::string& location, const std::function<void()>& open) {
            if (!wanted(name)) return;
            if (!onPage(location)) {
                std::fprintf(stderr, "fw_screens: %s did not show its page\n", name.c_str());
                ++failures;
                return;
            }
            open();
            fwtest::waitUntil([] { return false; }, 400);  // the menu or dialog settles
            shoot(name, true);
            closeOverlays();
        };
        const std::string layouts = LayoutsRoute{project}.location();
        // toggle() opens the menu here because closeOverlays() left it closed. projectPage() is
        // not null at this point: onPage() has just found it.
        shotOf("LayoutsRoute-switcher", layouts, [&] { projectPage()->topBar()->switcher()->menu()->toggle(); });
        shotOf("LayoutsRoute-account", layouts, [&] { projectPage()->sidebar()->accountMenu()->toggle(); });
        shotOf("LayoutsRoute-createProject", layouts, [&] {
            showFormDialog(&window, new CreateProjectForm(*atrium->container));
        });
        shotOf("LayoutsRoute-invitations", layouts, [&] {
            showFormDialog(&window, new InvitationsPanel(*atrium->container));
        });
        // Nothing to open: the page itself is the shot, with the members invited above in its
        // list.
        shotOf("ProjectTeamSettingsRoute-members", ProjectTeamSettingsRoute{project}.location(), [] {});
        // Ends at the first visible team page, so one that is hidden in the window is passed over.
        shotOf("ProjectTeamSettingsRoute-invite", ProjectTeamSettingsRoute{project}.location(), [&] {
            // The page has no meta-object of its own: findChildren<> cannot pick it.
            for (auto* w : window.findChildren<QWidget*>())
                if (auto* team = dynamic_cast<ProjectTeamSettingsPage*>(w); team && team->isVisible())
                    return team->openInvite();
        });
    }

    // The editor's panels: the pages tree, the assets tab with its style
    // trees, and the animation panel under the canvas.
    if (wanted("PresentationRoute-pages") || wanted("PresentationRoute-assets") ||
        wanted("PresentationRoute-animation")) {
        // Seeded here and not in seed(), so the route shots above show the layout without these
        // pages and styles. A run that does not want these shots skips the work.
        if (!seedPanels(*atrium, project)) return fail("seeding the editor's panels failed"), 1;
        {
            // The editor sends an item its data does not hold yet to the home page.
            auto data = atrium->container->read(projectDataProvider, project);
            // Waits for both pages the shots open. The first match by id decides, and a layout
            // without them yet means another poll.
            fwtest::waitUntil([&] {
                const auto& value = data->state();
                if (!value) return false;
                for (const auto& layout : value->layouts)
                    if (layout.id == "layout_shop") return layout.findPage("page_order") && layout.findPage("page_motion");
                return false;
            }, 5000);
        }
        // Holds which file tab is selected. The choice outlasts a change of page, which is why
        // each shot below sets the tab it needs.
        auto details = atrium->container->read(presentationDetailsModelProvider);
        // Opens a page in the editor and waits until the location is right and no loading mark is
        // visible, for at most 5 seconds.
        auto showEditor = [&](const std::string& pageId) {
            atrium->router->go(PresentationRoute{project, "layout_shop", pageId}.location());
            fwtest::waitUntil([&] {
                for (auto* l : window.findChildren<lumen::LoadingIndicator*>())
                    if (l->isVisible()) return false;
                return atrium->router->location() == PresentationRoute{project, "layout_shop", pageId}.location();
            }, 5000);
        };
        // The deepest page of the seeded tree, below Tabs and then Orders.
        showEditor("page_order");
        details->changeFileTab(FileTab::pages);
        if (wanted("PresentationRoute-pages")) shoot("PresentationRoute-pages", true);
        details->changeFileTab(FileTab::assets);
        if (wanted("PresentationRoute-assets")) shoot("PresentationRoute-assets", true);
        // Back to the pages tab, so the animation shot and those after it do not show the assets.
        details->changeFileTab(FileTab::pages);
        showEditor("page_motion");
        // View models are kept per project, layout and page, so these ids have to be the ones of
        // the page shown above.
        auto form = atrium->container->read(presentationFormViewModelProvider,
                                            PresentationIds{project, "layout_shop", "page_motion"});
        fwtest::waitUntil([&] {
            // Selecting is repeated at each poll: a selection made before the page's elements are
            // loaded may find nothing, and the state then still has no element.
            form->selectElement("ele_motion");
            return form->state().value.element.has_value();
        }, 5000);
        if (wanted("PresentationRoute-animation")) shoot("PresentationRoute-animation", true);
    }

    // Data types: the type form of a record type over its page.
    if (wanted("StructureRoute-typeForm")) {
        atrium->router->go(StructureRoute{project, "layout_shop", "struct_person"}.location());
        // Set from inside the wait. It stays null when no visible page finishes loading in time,
        // which the check below turns into a failed shot.
        StructurePage* page = nullptr;
        fwtest::waitUntil([&] {
            for (auto* p : window.findChildren<StructurePage*>())
                if (p->isVisible() && !p->showsLoading()) page = p;
            return page != nullptr;
        }, 5000);
        // Holds a plain pointer to the container, which lives as long as the program object.
        const LayoutScope scope{atrium->container.get(), project, "layout_shop"};
        auto types = atrium->container->read(structureFormViewModelProvider, StructureFormIds{project, "layout_shop"});
        // The page and this view model load separately, so a visible page does not yet mean that
        // the structures are here.
        fwtest::waitUntil([&] { return !types->structures().empty(); }, 5000);
        // Kept in a variable because findStructure returns a pointer, null when the id is absent,
        // which is used for as long as the form is being opened.
        const auto structures = types->structures();
        const auto* person = keystone::findStructure(structures, "struct_person");
        if (page && person) {
            openTypeForm(page, scope, *person);
            shoot("StructureRoute-typeForm", true);
            // Closed so that the form does not cover the shots that follow.
            for (auto* dialog : openDialogs(&window)) dialog->close();
        } else {
            std::fprintf(stderr, "fw_screens: the data-type page did not show\n");
            ++failures;
        }
    }

    // Properties panels: each element kind with a panel selected on the
    // "page_kinds" page (Properties-<Kind>), and the page's own panel. Each
    // shot waits for the editor of that page to show the panel of that
    // selection in its properties column: the blocks before leave the window
    // on other pages.
    {
        // The same page serves all the panel shots; between them just the selection changes.
        const PresentationIds ids{project, "layout_shop", "page_kinds"};
        const std::string location = PresentationRoute{project, "layout_shop", "page_kinds"}.location();
        auto form = atrium->container->read(presentationFormViewModelProvider, ids);
        // The window can hold several editors, among them hidden ones of earlier blocks, so this
        // picks the one that is visible and loaded. It is asked again at each poll, as the widget
        // may be replaced.
        auto editor = [&]() -> PresentationPage* {
            for (auto* page : window.findChildren<PresentationPage*>())
                if (page->isVisible() && !page->isLoading()) return page;
            return nullptr;
        };
        // Without an element it looks for the page's own panel, else for the panel of that very
        // element.
        auto showsPanel = [&](const std::optional<std::string>& element) {
            PresentationPage* page = editor();
            if (!page || atrium->router->location() != location) return false;
            PropertiesColumn* column = page->propertiesColumn();
            if (!column) return false;
            if (!element) return column->pagePanel() != nullptr && column->pagePanel()->isVisible();
            ElementPanel* panel = column->elementPanel();
            // The id is compared because the panel of the previous selection can still be visible
            // for a moment; without it that one could be shot under the new name.
            return panel && panel->isVisible() && panel->elementId() == *element;
        };
        // Goes through three stages: the editor is on the page, the element is selected, its panel
        // is visible. Each has its own failure message, which tells where a shot got stuck.
        auto panel = [&](const std::string& name, std::optional<std::string> element) {
            if (!wanted(name)) return;
            atrium->router->go(location);
            if (!fwtest::waitUntil([&] { return editor() && atrium->router->location() == location; }, 5000)) {
                std::fprintf(stderr, "fw_screens: %s ended on %s\n", name.c_str(), atrium->router->location().c_str());
                ++failures;
                return;
            }
            // Done after the wait above, when the page has loaded, so one call is enough here.
            form->selectElement(element);
            if (!fwtest::waitUntil([&] { return showsPanel(element); }, 5000)) {
                std::fprintf(stderr, "fw_screens: %s did not show its panel\n", name.c_str());
                ++failures;
                return;
            }
            shoot(name, true);
        };
        panel("Properties-Page", std::nullopt);
        // "Text" selects "ele_kind_Text", the id that seedPropertyPanels builds from the same
        // name, and "Container" selects the root, "ele_kinds".
        for (const auto& [name, type] : panelElements())
            panel("Properties-" + name, type == keystone::ElementType::container ? "ele_kinds" : "ele_kind_" + name);
        // Leaves the page without a selection, so the last kind does not stay selected after this
        // block.
        form->selectElement(std::nullopt);
    }

    // The layout's search palette, opened with Ctrl+K over the editor.
    if (wanted("LayoutSearch")) {
        atrium->router->go(BasePresentationRoute{project, "layout_shop"}.location());
        LayoutPage* frame = nullptr;
        // The frame has to show its loaded state before the key press, or the shortcut could reach
        // it too early.
        fwtest::waitUntil([&] {
            for (auto* p : window.findChildren<LayoutPage*>())
                if (p->isVisible() && p->showsState()) frame = p;
            return frame != nullptr;
        }, 5000);
        LayoutSearch* palette = nullptr;
        if (frame) {
            // Keyboard focus belongs to the active window, so the window is activated first and
            // the focus then put into the layout's frame, where the shortcut is to be handled.
            window.activateWindow();
            (void)QTest::qWaitForWindowActive(&window);
            frame->setFocus(Qt::OtherFocusReason);
            // The key goes to the widget that really has the focus, as it would for a user. The
            // frame takes it where the platform reports none.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_K,
                            Qt::ControlModifier);
            fwtest::waitUntil([&] {
                for (auto* s : window.findChildren<LayoutSearch*>())
                    if (s->isVisible()) palette = s;
                return palette != nullptr;
            }, 3000);
        }
        if (palette) {
            shoot("LayoutSearch", true);
            // Closed, with its events handled, before the next block opens something else.
            palette->close();
            QCoreApplication::processEvents();
        } else {
            std::fprintf(stderr, "fw_screens: Ctrl+K did not open the search palette\n");
            ++failures;
        }
    }

    // The account dialog over the layouts page, on each tab; a second device
    // of Ada's is signed in so the sessions list has another row.
    if (wanted("AccountDialog-profile") || wanted("AccountDialog-sessions")) {
        // A client of its own, separate from the program's, so signing in through it adds a second
        // session and leaves the program's alone.
        auto other = warden::net::HttpClient::create(server.baseUrl()).value();
        warden::WardenApi accounts(other);
        // Asks for a new mail to the same address; mailedToken() then finds this one, as it
        // searches from the end. When the request fails, the dialog is still shot, just without
        // the second row.
        if (await(accounts.magicLink({email, std::nullopt, std::nullopt, {"MacBook Pro", warden::DeviceType::macos}, "cb"})))
            await(accounts.verifyMagicLink({mailedToken(server, email)}));
        atrium->router->go(LayoutsRoute{project}.location());
        fwtest::waitUntil([&] { return atrium->router->current().name == "LayoutsRoute"; }, 5000);
        auto* dialog = showAccountDialog(&window, *atrium);
        auto* settings = dynamic_cast<UserSettings*>(dialog->content());
        // Covers both a dialog with other content than expected and one whose data does not arrive
        // in time.
        if (!settings || !fwtest::waitUntil([&] { return !settings->loading(); }, 5000)) {
            fail("the account dialog did not load");
            ++failures;
        } else {
            if (wanted("AccountDialog-profile")) shoot("AccountDialog-profile", true);
            // The profile is shot first because it is the tab the dialog opens on; this moves to
            // the other.
            settings->selectTab(AccountSettingsTab::sessions);
            if (wanted("AccountDialog-sessions")) shoot("AccountDialog-sessions", true);
        }
        dialog->close();
    }
    // The editor while the live connection is lost: the server refuses the
    // socket until the shot is taken, then takes it back.
    if (wanted("PresentationRoute-offline")) {
        atrium->router->go(PresentationRoute{project, "layout_shop", "page_home"}.location());
        // The editor is opened while the connection still works, so the shot shows a loaded page
        // that then goes offline.
        fwtest::waitUntil([&] { return atrium->router->current().name == "PresentationRoute"; }, 5000);
        // Refusing comes before disconnecting. The other way round the program could connect again
        // in between and the badge might not show.
        server.refuseConnections(QStringLiteral("screens"));
        server.disconnectAll();
        // Takes any visible indicator in the window as the sign of the lost connection.
        auto badgeShows = [&] {
            for (auto* badge : window.findChildren<lumen::LumenIndicator*>())
                if (badge->isVisible()) return true;
            return false;
        };
        if (fwtest::waitUntil(badgeShows, 10000)) {
            shoot("PresentationRoute-offline", true);
        } else {
            fail("the editor never showed that it is offline");
            ++failures;
        }
        server.refuseConnections({});
        // Waits for the program to connect again, so the badge is gone from the shots that follow.
        fwtest::waitUntil([&] { return !badgeShows(); }, 15000);
    }

    // The warning a sign-in gets where no keyring service keeps it.
    if (wanted("LayoutsRoute-runOnlySignIn")) {
        atrium->router->go(LayoutsRoute{project}.location());
        fwtest::waitUntil([&] { return atrium->router->current().name == "LayoutsRoute"; }, 5000);
        // Removes what earlier blocks left, so the warning is the one toast in the picture. With
        // nothing to remove it waits out its 5 seconds.
        clearToasts();
        // Shown for 12 seconds, long enough to last through both the light and the dark picture.
        atrium->toasts->addMessage(kRunOnlySignIn, keystone::ToastType::warning, sprig::Millis{12000});
        shoot("LayoutsRoute-runOnlySignIn", true);
        clearToasts();
    }

    // The splash while a saved sign-in waits for a server that cannot be reached.
    if (wanted("Splash-unreachable")) {
        // A window of its own without a parent, so the unique_ptr owns it. The stream already
        // holds true, which puts the page into its unreachable state without a server being
        // stopped.
        std::unique_ptr<QWidget> splash(splashPage(nullptr, sprig::Stream<bool>::just(true)));
        splash->resize(window.size());
        splash->show();
        (void)QTest::qWaitForWindowExposed(splash.get());
        // In the program the window's frame paints the background behind it.
        splash->setAutoFillBackground(true);
        // shoot() grabs the main window, so its two themes and five passes are repeated here for
        // the splash.
        for (auto mode : {lumen::ThemeMode::light, lumen::ThemeMode::dark}) {
            lumen::Theme::instance().setMode(mode);
            // Set again for each theme, after the mode has changed, because the background colour
            // comes from the theme in force.
            QPalette palette = splash->palette();
            palette.setColor(QPalette::Window, lumen::Lumen::colors(splash.get()).background);
            splash->setPalette(palette);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            const QString file = out.filePath(QStringLiteral("Splash-unreachable") +
                                              (mode == lumen::ThemeMode::light ? "-light.png" : "-dark.png"));
            if (splash->grab().save(file)) std::printf("%s\n", qPrintable(file));
            else ++failures;
        }
    }
    // Code 1 when at least one shot failed; the pictures that worked are written all the same.
    return failures == 0 ? 0 : 1;
}
