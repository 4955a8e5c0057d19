#include "gallery.hpp"

#include "lumen/animation.hpp"
#include "lumen/style.hpp"
#include "lumen/fonts.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace gallery {

namespace {

QList<PageEntry>& registry() {
    static QList<PageEntry> entries;
    return entries;
}

// The page's background, so a grab shows the control on what it will sit on.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }
};

// A still picture of a control in one state.
class Snapshot : public QWidget {
public:
    explicit Snapshot(QPixmap pixmap) : pixmap_(std::move(pixmap)) { setFixedSize(pixmap_.size()); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap_); }

private:
    QPixmap pixmap_;
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

void parkPointer() {
    QCursor::setPos(QPoint(-10000, -10000));
    settle();
}

QString toString(State state) {
    switch (state) {
        case State::normal: return QStringLiteral("normal");
        case State::hover: return QStringLiteral("hover");
        case State::focus: return QStringLiteral("focus");
        case State::pressed: return QStringLiteral("pressed");
        case State::disabled: return QStringLiteral("disabled");
        case State::loading: return QStringLiteral("loading");
        case State::error: return QStringLiteral("error");
    }
    return {};
}

bool registerPage(const char* name, PageBuilder build) {
    registry().append({QString::fromUtf8(name), std::move(build)});
    return true;
}

const QList<PageEntry>& pages() { return registry(); }

GalleryPage::GalleryPage(QString name, lumen::Brightness brightness, QWidget* root)
    : name_(std::move(name)), brightness_(brightness), root_(root), layout_(new QVBoxLayout(root)) {
    layout_->setContentsMargins(24, 24, 24, 24);
    layout_->setSpacing(12);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    const QString theme = brightness == lumen::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    layout_->addWidget(label(name_ + QStringLiteral(" \u2014 ") + theme, text().subtitle));
}

QLabel* GalleryPage::label(const QString& text, const lumen::TextStyle& style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

void GalleryPage::section(const QString& title) {
    layout_->addSpacing(8);
    layout_->addWidget(label(title, text().labelLarge));
    grid_ = nullptr;
}

void GalleryPage::addRow(const QString& rowLabel, const QList<QWidget*>& widgets) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    auto* caption = label(rowLabel, lumen::Lumen::tableHeader(root_));
    caption->setFixedWidth(160);
    rowLayout->addWidget(caption);
    for (QWidget* widget : widgets) rowLayout->addWidget(widget, 0, Qt::AlignVCenter);
    rowLayout->addStretch(1);
    layout_->addWidget(row);
    grid_ = nullptr;
}

void GalleryPage::addStates(const QString& rowLabel, const std::function<QWidget*(State)>& make,
                            const QList<State>& states) {
    if (!grid_ || gridStates_ != states) {
        auto* block = new QWidget;
        grid_ = new QGridLayout(block);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(12);
        grid_->setVerticalSpacing(8);
        grid_->setColumnMinimumWidth(0, 160);
        gridStates_ = states;
        for (int i = 0; i < states.size(); ++i) {
            grid_->addWidget(label(toString(states[i]), lumen::Lumen::tableHeader(root_)), 0, i + 1);
        }
        layout_->addWidget(block, 0, Qt::AlignLeft);
    }
    const int row = grid_->rowCount();
    grid_->addWidget(label(rowLabel, lumen::Lumen::tableHeader(root_)), row, 0);
    for (int i = 0; i < states.size(); ++i) {
        grid_->addWidget(grabInState(make(states[i]), states[i]), row, i + 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

QWidget* GalleryPage::grabInState(QWidget* control, State state) {
    // A window of its own per cell, so hover, press and focus of one cell
    // cannot leak into another.
    auto host = std::make_unique<Backdrop>();
    auto* hostLayout = new QVBoxLayout(host.get());
    hostLayout->setContentsMargins(8, 8, 8, 8);
    hostLayout->addWidget(control);
    if (state == State::disabled) control->setEnabled(false);
    // Only the focus cell's window is activated, so no other cell shows focus.
    if (state != State::focus) host->setAttribute(Qt::WA_ShowWithoutActivating);
    host->adjustSize();
    parkPointer();
    host->show();
    if (!QTest::qWaitForWindowExposed(host.get())) std::fprintf(stderr, "gallery: a cell was never exposed\n");
    const QPoint centre = control->rect().center();
    switch (state) {
        case State::hover: QTest::mouseMove(control, centre); break;
        case State::pressed:
            QTest::mouseMove(control, centre);
            QTest::mousePress(control, Qt::LeftButton, {}, centre);
            break;
        case State::focus:
            QApplication::setActiveWindow(host.get());
            host->activateWindow();
            if (!QTest::qWaitForWindowActive(host.get())) std::fprintf(stderr, "gallery: a cell never became active\n");
            control->setFocus(Qt::TabFocusReason);
            break;
        default: break;
    }
    settle();
    if (state != State::focus && control->hasFocus()) control->clearFocus();
    QPixmap pixmap = host->grab();
    if (state == State::pressed) QTest::mouseRelease(control, Qt::LeftButton, {}, centre);
    parkPointer();
    return new Snapshot(std::move(pixmap));
}

}  // namespace gallery

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fw_gallery"));
    lumen::installStyle();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the design-system controls to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder the PNG files go to."),
                                       QStringLiteral("dir"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Render only this page (repeatable)."),
                                        QStringLiteral("name"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the pages and exit."));
    parser.addOptions({outOption, pageOption, listOption});
    parser.process(app);

    QList<gallery::PageEntry> entries = gallery::pages();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (parser.isSet(listOption)) {
        for (const auto& entry : entries) std::printf("%s\n", qPrintable(entry.name));
        return 0;
    }
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "fw_gallery: --out DIR is required\n");
        return 2;
    }
    const QString out = parser.value(outOption);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "fw_gallery: cannot create %s\n", qPrintable(out));
        return 1;
    }
    const QStringList only = parser.values(pageOption);
    for (const QString& name : only) {
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; })) {
            std::fprintf(stderr, "fw_gallery: no page named %s\n", qPrintable(name));
            return 2;
        }
    }

    if (!lumen::loadFonts()) std::fprintf(stderr, "fw_gallery: a bundled font failed to load\n");
    lumen::setAnimationsEnabled(false);

    int failures = 0;
    for (const auto& entry : entries) {
        if (!only.isEmpty() && !only.contains(entry.name)) continue;
        for (lumen::Brightness brightness : {lumen::Brightness::light, lumen::Brightness::dark}) {
            lumen::Theme::instance().setMode(brightness == lumen::Brightness::light ? lumen::ThemeMode::light
                                                                                  : lumen::ThemeMode::dark);
            auto root = std::make_unique<gallery::Backdrop>();
            gallery::GalleryPage page(entry.name, brightness, root.get());
            entry.build(page);
            gallery::parkPointer();
            // Live controls on the page show neither hover nor focus: the
            // page is shown without activation, and no one keeps the focus.
            root->setAttribute(Qt::WA_ShowWithoutActivating);
            root->show();
            if (!QTest::qWaitForWindowExposed(root.get())) std::fprintf(stderr, "fw_gallery: page never exposed\n");
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            if (QWidget* focused = root->focusWidget()) focused->clearFocus();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            const QString file = QDir(out).filePath(
                entry.name + (brightness == lumen::Brightness::light ? QStringLiteral("-light.png")
                                                                     : QStringLiteral("-dark.png")));
            if (root->grab().save(file)) {
                std::printf("%s\n", qPrintable(file));
            } else {
                std::fprintf(stderr, "fw_gallery: could not write %s\n", qPrintable(file));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
