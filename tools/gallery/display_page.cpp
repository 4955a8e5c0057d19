// Small display controls: labels, indicators, avatars, cards, empty states
// and the copy field, light and dark.

#include "gallery.hpp"

#include "lumen/components/display.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "platform/clock.hpp"

#include <QPainter>

#include <chrono>

namespace {

using namespace lumen;
using gallery::State;
using namespace std::chrono_literals;

// A stand-in for a layout's preview picture.
class PreviewPicture : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const LumenColors& c = Lumen::colors(this);
        p.fillRect(rect(), c.widget.base);
        p.fillRect(QRect(width() / 4, height() / 4, width() / 2, height() / 2), c.widget.disabled);
    }
};

QWidget* field() {
    auto* f = new LumenTextField(new TextController(QStringLiteral("Checkout")),
                                 {.decoration = {.size = WidgetSize::small}, .properties = true});
    f->controller()->setParent(f);
    f->setFixedWidth(180);
    return f;
}

QWidget* sized(QWidget* w, QSize size) {
    w->setFixedSize(size);
    return w;
}

FW_GALLERY_PAGE("display", [](gallery::GalleryPage& page) {
    page.section("Label");
    page.add("stacked", sized(new LumenLabel(QStringLiteral("Name"), field()), QSize(200, 60)));
    page.add("stacked, hint", sized(new LumenLabel(QStringLiteral("Name"), field(),
                                                   {.hint = QStringLiteral("Shown in the exported app")}),
                                    QSize(200, 60)));
    page.add("side by side, hint", sized(new LumenLabel(QStringLiteral("Name"), field(),
                                                        {.horizontal = true, .hint = QStringLiteral("Shown")}),
                                         QSize(320, 36)));

    page.section("Indicator");
    const LumenColors& c = page.colors();
    page.addRow("colours", {new LumenIndicator(QStringLiteral("Beta"), QStringLiteral("Still being built"), c.basic.orange),
                            new LumenIndicator(QStringLiteral("GET"), QStringLiteral("Method"), c.basic.indigo),
                            new LumenIndicator(QStringLiteral("Live"), QStringLiteral("Published"), c.basic.green),
                            new LumenIndicator(QStringLiteral("Error"), QStringLiteral("Failed"), c.basic.red)});

    page.section("Profile image");
    QList<QWidget*> circles;
    QList<QWidget*> squares;
    for (int side : {24, 40, 42, 60, 100}) {
        circles.append(sized(new ProfileImage(QStringLiteral("sea blue sky")), QSize(side, side)));
        squares.append(sized(new ProfileImage(QString::fromUtf8("Émile Zola"), std::nullopt, false), QSize(side, side)));
    }
    page.addRow("circle 24..100", circles);
    page.addRow("square 24..100", squares);
    page.addRow("one word, empty", {sized(new ProfileImage(QStringLiteral("grace")), QSize(40, 40)),
                                    sized(new ProfileImage(QString()), QSize(40, 40))});

    page.section("Cards");
    page.addStates("layout card", [](State) {
        auto* card = new LumenCard(QStringLiteral("Checkout flow"), platform::clock().now() - 5min, QStringLiteral("Ann"),
                                   [] {}, {.items = {LumenContextMenuItem::single(QStringLiteral("Duplicate"), [] {})}},
                                   new PreviewPicture);
        card->setFixedSize(240, 200);
        return card;
    }, gallery::kInputStates);
    page.addStates("add card", [](State) { return sized(LumenCard::add([] {}), QSize(240, 200)); },
                   gallery::kInputStates);

    page.section("Empty state");
    auto* withIcon = new LumenEmptyState({.icon = icons::layouts,
                                          .title = QStringLiteral("No layouts yet"),
                                          .text = QStringLiteral("Layouts are the screens of your app. Add one to start "
                                                                 "designing, or import one from another project."),
                                          .button = EmptyStateButton{QStringLiteral("Add Layout"), [] {}}});
    withIcon->setFixedWidth(560);
    page.add("icon, button", withIcon);
    auto* plain = new LumenEmptyState({.title = QStringLiteral("Nothing found"),
                                       .text = QStringLiteral("No function matches the search.")});
    plain->setFixedWidth(560);
    page.add("title and text", plain);

    page.section("Copy");
    page.add("copy field", sized(new LumenCopyField(QStringLiteral("ID"), QStringLiteral("layout_8f2c41d09ab34e77")),
                                 QSize(260, 40)));
    page.add("long value", sized(new LumenCopyField(QStringLiteral("ID"),
                                                    QStringLiteral("layout_8f2c41d09ab34e77a1c2d3e4f5a6b7c8")),
                                 QSize(200, 40)));
    page.addStates("copy button", [](State s) {
        auto* b = new CopyButton(QStringLiteral("layout_8f2c"));
        if (s == State::pressed) b->button()->activate();  // shows the check
        return b;
    }, gallery::kInputStates);
});

}  // namespace
