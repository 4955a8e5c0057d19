#include "runner/runner.hpp"

#include "atrium/app/application.hpp"
#include "atrium/app/main_window.hpp"

#include "lumen/fonts.hpp"
#include "lumen/style.hpp"
#include "platform/app_links.hpp"
#include "platform/single_instance.hpp"
#include "store/database.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QProcess>

#include <cstdio>
#include <future>

namespace runner {

QStringList linksIn(const QStringList& arguments) {
    const QString prefix = QString::fromLatin1(platform::kAppLinkScheme.data(),
                                               static_cast<qsizetype>(platform::kAppLinkScheme.size())) +
                           u':';
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(prefix, Qt::CaseInsensitive)) links << arguments[i];
    return links;
}

QString instanceName() {
    const QByteArray folder = QByteArray::fromStdString(store::dataDirectory().string());
    return QStringLiteral("framewright-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

bool handOverLinks(int argc, char** argv, int& exitCode) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QStringList links = linksIn(arguments);
    if (links.isEmpty()) return false;
    // A core application only: a browser may start us where no display is.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Framewright"));
    QCoreApplication::setOrganizationName(QStringLiteral("Framewright"));
    platform::SingleInstance instance(instanceName());
    switch (instance.start(links)) {
    case platform::SingleInstance::Role::forwarded: exitCode = 0; return true;
    case platform::SingleInstance::Role::failed:
        std::fputs("Framewright is already running and did not take the link.\n", stderr);
        exitCode = 1;
        return true;
    case platform::SingleInstance::Role::first: return false;  // lets go of the lock: the program takes it again
    }
    return false;
}

namespace {

int runOnce(QApplication& app, const RunOptions& options, QString& relaunch) {
    const QStringList arguments = options.arguments.isEmpty() ? QApplication::arguments() : options.arguments;
    const QStringList links = linksIn(arguments);

    // Before anything opens the stores: a running instance takes the links.
    platform::SingleInstance instance(instanceName(), options.instanceFolder);
    switch (instance.start(links)) {
    case platform::SingleInstance::Role::forwarded: return 0;
    case platform::SingleInstance::Role::failed:
        std::fputs("Framewright is already running and did not take the link.\n", stderr);
        return 1;
    case platform::SingleInstance::Role::first: break;
    }

    // The bundled fonts register on a thread of their own while the style goes
    // in, the splash shows and the stores open; the screens wait for them
    // before they are built (the splash draws no text).
    std::future<bool> fonts = std::async(std::launch::async, [] { return lumen::loadFonts(); });
    lumen::installStyle();

    auto inbox = std::make_shared<platform::AppLinkInbox>();
    for (const QString& link : links) inbox->deliver(link);
    QObject::connect(&instance, &platform::SingleInstance::linkReceived, &instance,
                     [inbox](const QString& link) { inbox->deliver(link); });

    atrium::AtriumOptions atriumOptions;
    atriumOptions.settings = platform::Settings::resolve(arguments);
    atriumOptions.appLinks = inbox;
    // An installed update starts once this instance has let go of its lock
    // and socket, or the new start would only hand its links back here.
    atriumOptions.relaunch = [&relaunch](const QString& program) {
        relaunch = program;
        QApplication::quit();
    };
    if (options.adjust) options.adjust(atriumOptions);
    atrium::Application application(std::move(atriumOptions));
    // The window shows at once, on the splash, while the root is built.
    application.showSplash();
    QObject::connect(&instance, &platform::SingleInstance::activated, &application.window(),
                     &atrium::MainWindow::bringToFront);
    const auto created = QCoro::waitFor(application.initialize());
    if (!fonts.get()) std::fputs("A bundled font failed to load; the system's fonts stand in.\n", stderr);
    if (!created) {
        QMessageBox::critical(nullptr, QStringLiteral("Framewright"),
                              QStringLiteral("Framewright could not start: %1")
                                  .arg(QString::fromStdString(created.error().message)));
        return 1;
    }
    // Closed while it started: nothing more to show.
    if (application.closedDuringStart()) return 0;
    application.show();
    if (options.started) options.started(application);
    return app.exec();
}

}  // namespace

int run(QApplication& app, const RunOptions& options) {
    QString relaunch;
    const int code = runOnce(app, options, relaunch);
    if (!relaunch.isEmpty() && !QProcess::startDetached(relaunch, {}))
        std::fputs("The updated program could not be started.\n", stderr);
    return code;
}

}  // namespace runner
