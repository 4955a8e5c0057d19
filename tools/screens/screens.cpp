// fw_screens --out DIR [--route NAME]... [--list]
//
// Starts the program offscreen against the stateful test server (tests/server),
// signs a user in, seeds a small project, then shows every route the program
// has and writes a PNG of the window for each, light and dark:
// DIR/<RouteName>-light.png and DIR/<RouteName>-dark.png.
//
// Routes whose screen is still to come show their placeholder. A screen that
// needs more seeded data adds it in seed() below. The sign-in page is shot on
// each of its steps (AuthRoute, AuthRoute-verify, AuthRoute-name); the
// verification pages are shot before their one call runs.

#include "atrium/app/atrium.hpp"
#include "atrium/app/main_window.hpp"
#include "atrium/auth/auth_page.hpp"
#include "atrium/auth/auth_view_model.hpp"
#include "atrium/editor/editor_edits.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"

#include "keystone/core/toasts.hpp"
#include "lumen/animation.hpp"
#include "lumen/fonts.hpp"
#include "lumen/loading.hpp"
#include "lumen/theme.hpp"
#include "platform/credentials.hpp"
#include "support/test_server.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_element.hpp"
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
#include <string>
#include <vector>

using namespace atrium;

namespace {

struct Shot {
    std::string name;      // the route name, also the file name
    std::string location;  // where the router goes
    bool signedIn;         // shown to a signed-in user with a name, else signed out
    bool actsAtOnce = false;  // a page whose call runs as soon as it shows: shot before it does
};

// One location per route; `p` and `l` are the seeded project and layout.
std::vector<Shot> shots(const std::string& p, const std::string& l) {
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
        {"StructureRoute", StructureRoute{p, l, "structure_user"}.location(), true},
        {"BaseApiRoute", BaseApiRoute{p, l}.location(), true},
        {"ApiRoute", ApiRoute{p, l, "api_users"}.location(), true},
        {"FunctionRoute", FunctionRoute{p, l}.location(), true},
        {"CodeRoute", CodeRoute{p, l, "struct_person"}.location(), true},
        {"LayoutGeneralSettingsRoute", LayoutGeneralSettingsRoute{p, l}.location(), true},
        {"LayoutAssetsSettingsRoute", LayoutAssetsSettingsRoute{p, l}.location(), true},
    };
}

template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

bool fail(const char* what) {
    std::fprintf(stderr, "fw_screens: %s\n", what);
    return false;
}

// The token of the last sign-in mail to `email`.
std::string mailedToken(fwtest::TestServer& server, const std::string& email) {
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
    auto made = keystone::Layout::create("Shop app", projectId, std::chrono::system_clock::now());
    made.layout.id = "layout_shop";
    made.layout.properties.homePageId = made.homePage.id = "page_home";
    made.homePage.layoutId = made.layout.id;
    std::vector<keystone::Element> elements;
    auto add = [&](const std::string& id, ElementType type, std::optional<std::string> parent,
                   std::optional<double> w, std::optional<double> h) -> keystone::Element& {
        keystone::Element e = newElement(id, type, "layout_shop", "page_home", parent);
        e.properties.general.size = keystone::ElementSize::fromSides(w, h);
        if (parent)
            for (auto& p : elements)
                if (p.id == *parent) p.children.push_back(id);
        return elements.emplace_back(std::move(e));
    };
    auto text = [](keystone::Element& e, const std::string& content) {
        std::get<keystone::TextElementProperties>(e.properties.core).properties.content =
            keystone::units::stringValue(content);
    };
    auto stack = [](keystone::Element& e, keystone::StackType type) -> keystone::ElementStack& {
        auto& s = std::get<keystone::ContainerElementProperties>(e.properties.core).properties.stack;
        s.type = type;
        s.gap.main = keystone::units::doubleValue(12.0);
        e.properties.general.padding =
            keystone::ElementPadding::symmetric(keystone::units::doubleValue(16.0), keystone::units::doubleValue(16.0));
        return s;
    };
    stack(add("ele_page", ElementType::container, std::nullopt, 430, 600), keystone::StackType::vertical);
    text(add("ele_title", ElementType::text, "ele_page", std::nullopt, std::nullopt), "Featured products");
    stack(add("ele_row", ElementType::container, "ele_page", std::nullopt, 140), keystone::StackType::horizontal);
    add("ele_card_a", ElementType::container, "ele_row", 160, 108);
    add("ele_card_b", ElementType::container, "ele_row", 160, 108);
    add("ele_rule", ElementType::divider, "ele_page", std::nullopt, std::nullopt);
    text(add("ele_note", ElementType::text, "ele_page", std::nullopt, std::nullopt), "Free delivery over 50 EUR");

    std::vector<keystone::ProjectDataAction> steps{keystone::ProjectDataAction::save(keystone::LayoutElement(made.layout)),
                                                   keystone::ProjectDataAction::save(keystone::LayoutElement(made.homePage))};
    for (const auto& e : elements) steps.push_back(keystone::ProjectDataAction::save(e));
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, steps)));
}

// The layout "layout_admin", and data types in nested folders in "layout_shop".
bool seedLayouts(Atrium& atrium, const std::string& projectId) {
    using namespace keystone;
    std::vector<ProjectDataAction> steps;
    auto made = Layout::create("Admin", projectId, std::chrono::system_clock::now());
    made.layout.id = "layout_admin";
    made.homePage.layoutId = made.layout.id;
    made.layout.properties.homePageId = made.homePage.id;
    steps.push_back(ProjectDataAction::save(LayoutElement(made.layout)));
    steps.push_back(ProjectDataAction::save(LayoutElement(made.homePage)));
    const std::string l = "layout_shop";
    steps.push_back(ProjectDataAction::save(LayoutElement(Folder{"fol_models", "Models", std::nullopt, l, FolderType::structures})));
    steps.push_back(ProjectDataAction::save(LayoutElement(Folder{"fol_users", "Users", "fol_models", l, FolderType::structures})));
    TypeProperties fields{{TypeField{"field_name", "name", std::nullopt, std::nullopt,
                                     NormalTypeDetails{ValueType::string, true, std::nullopt}, false, std::nullopt},
                           TypeField{"field_age", "age", std::nullopt, std::nullopt,
                                     NormalTypeDetails{ValueType::integer, false, std::nullopt}, true, IntegerValue{18}}}};
    steps.push_back(ProjectDataAction::save(
        LayoutElement(Structure{"struct_person", "Person", std::nullopt, StructureType::type, "fol_users", l, fields})));
    EnumProperties values;
    values.values = {EnumValue{"enum-val_active", "active", std::nullopt}, EnumValue{"enum-val_blocked", "blocked", std::nullopt}};
    steps.push_back(ProjectDataAction::save(
        LayoutElement(Structure{"struct_status", "Status", std::nullopt, StructureType::enums, std::nullopt, l, values})));
    return bool(await(atrium.projectApi->projectDataTransaction(projectId, steps)));
}

// Gives Ada, signed in on the name step, her name and one project; returns its id.
std::string seed(Atrium& atrium) {
    // The project first: with it on the server no "My Project" is made for her.
    auto project = await(atrium.projectApi->createProject({"Shop"}));
    if (!project) return {};
    if (!seedEditor(atrium, project->id)) return {};
    if (!seedLayouts(atrium, project->id)) return {};
    if (!await(atrium.warden->user().updateName("Ada", std::string("Lovelace")))) return {};
    fwtest::waitUntil([&] { return atrium.currentUser->value().hasFirstName(); }, 10000);
    return project->id;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FW_TEST_SERVER_DIR")) qputenv("FW_TEST_SERVER_DIR", FW_TEST_SERVER_DIR);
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
    parser.process(app);
    if (parser.isSet(listOption)) {
        for (const Shot& s : shots("p", "l")) std::printf("%s\n", s.name.c_str());
        std::printf("AuthRoute-verify\nAuthRoute-name\n");
        return 0;
    }
    if (!parser.isSet(outOption)) return fail("--out DIR is required"), 2;
    const QDir out(parser.value(outOption));
    if (!QDir().mkpath(out.path())) return fail("cannot create the output folder"), 1;
    const QStringList only = parser.values(routeOption);

    if (!lumen::loadFonts()) fail("a bundled font failed to load");
    lumen::setAnimationsEnabled(false);

    fwtest::TestServer server(fwtest::TestServer::Mode::Stateful);
    AtriumOptions options;
    options.settings = platform::Settings::defaults();
    options.settings.serverUrl = options.settings.socketUrl = server.baseUrl();
    options.settings.webFontsUrl.clear();
    options.settings.ipLookupUrl.clear();
    options.account.credentials = std::make_shared<platform::FakeCredentialStore>();
    options.account.preferences = std::make_shared<QSettings>(data.filePath("legacy.ini"), QSettings::IniFormat);
    options.socketWait = std::chrono::seconds{2};
    auto atrium = Atrium::create(options);
    if (auto built = await(atrium->initialize()); !built) return fail(built.error().message.c_str()), 1;

    MainWindow window(*atrium);
    ShellController shell(atrium->router, atrium->tabs, atrium->currentUser, atrium->appLinks,
                          atrium->settings().webDomain);
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) fail("the window was never exposed");
    atrium->router->start();

    int failures = 0;
    auto wanted = [&](const std::string& name) { return only.isEmpty() || only.contains(QString::fromStdString(name)); };
    auto shoot = [&](const std::string& name, bool settle) {
        for (auto mode : {lumen::ThemeMode::light, lumen::ThemeMode::dark}) {
            lumen::Theme::instance().setMode(mode);
            if (settle)
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            else
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString file = out.filePath(QString::fromStdString(name) +
                                              (mode == lumen::ThemeMode::light ? "-light.png" : "-dark.png"));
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
            const auto& list = *atrium->toasts->messages();
            return !list.empty() && std::ranges::none_of(list, [](const keystone::LumenToastMessage& t) {
                return t.type == keystone::ToastType::loading;
            });
        }, 5000);
        while (!atrium->toasts->messages()->empty()) atrium->toasts->removeMessage(atrium->toasts->messages()->front().id);
        QCoreApplication::processEvents();
    };
    auto render = [&](const Shot& shot) {
        if (!wanted(shot.name)) return;
        atrium->router->go(shot.location);
        if (!fwtest::waitUntil([&] { return atrium->router->current().name == shot.name; }, 5000)) {
            std::fprintf(stderr, "fw_screens: %s ended on %s\n", shot.name.c_str(),
                         atrium->router->location().c_str());
            ++failures;
            return;
        }
        // Screens that load their data show it, not the loading mark, where it comes in time.
        if (!shot.actsAtOnce)
            fwtest::waitUntil([&] {
                for (auto* l : window.findChildren<lumen::LoadingIndicator*>())
                    if (l->isVisible()) return false;
                return true;
            }, 3000);
        shoot(shot.name, !shot.actsAtOnce);
        if (shot.actsAtOnce) clearToasts();
    };
    auto authPage = [&] { return dynamic_cast<AuthPage*>(window.routerView().currentPage()); };
    auto onStep = [&](AuthStep step) {
        return fwtest::waitUntil([&] { return authPage() && authPage()->step() == step; }, 10000);
    };

    for (const Shot& s : shots("", ""))
        if (!s.signedIn) render(s);
    // The sign-in page's later steps: a link mailed, then signed in without a name.
    const std::string email = "ada@example.com";
    atrium->router->go(AuthRoute{}.location());
    if (!onStep(AuthStep::email)) return fail("the sign-in page did not show"), 1;
    {
        auto vm = atrium->container->read(authViewModelProvider);
        await(vm->onContinueWithEmail(warden::EmailAddress(email)));
    }
    if (!onStep(AuthStep::verify)) return fail("the sign-in page did not reach the verify step"), 1;
    if (wanted("AuthRoute-verify")) shoot("AuthRoute-verify", true);
    if (!await(atrium->warden->magicLink().verify(mailedToken(server, email))))
        return fail("signing in failed"), 1;
    if (!onStep(AuthStep::name)) return fail("the sign-in page did not reach the name step"), 1;
    if (wanted("AuthRoute-name")) shoot("AuthRoute-name", true);

    const std::string project = seed(*atrium);
    if (project.empty()) return fail("signing in or seeding the project failed"), 1;
    // A few open tabs, so the strip shows.
    await(atrium->tabs->addTab(BasePresentationRoute{project, "layout_shop"}.location(), "Shop app",
                               TabType::presentation));
    await(atrium->tabs->addTab(LayoutGeneralSettingsRoute{project, "layout_admin"}.location(), "Admin settings",
                               TabType::settings));
    fwtest::waitUntil([&] { return atrium->router->current().name == "LayoutGeneralSettingsRoute"; }, 5000);
    for (const Shot& s : shots(project, "layout_shop"))
        if (s.signedIn) render(s);
    return failures == 0 ? 0 : 1;
}
