// Colour swatches, text styles, radii, and the interaction look of the theme.

#include "gallery.hpp"

#include "lumen/animation.hpp"
#include "lumen/lumen.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace lumen;

// Shows the theme's basic tokens: colours, text styles and corner radii, and a sample control that
// combines them. Colour and text pages read their values from the page and print each one's name
// beside or under it. The radii page draws its samples with two widgets that look up the palette
// while painting, so they follow the theme in force at that moment. The sample control also goes
// through addStates, where real input events drive its hover, focus and pressed looks.
QString hex(const QColor& color) {
    // rgba() yields alpha, red, green, blue, two digits each. Leading zeros are dropped by the
    // number conversion, so the padding restores them: black with alpha 15 comes out as f000000
    // and becomes 0x0F000000. The prefix is added after toUpper(), which keeps its x in lower
    // case.
    return QStringLiteral("0x") + QString::number(color.rgba(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// A colour chip with its token name and value underneath.
QWidget* swatch(const QString& name, const QColor& color) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // A rounded box in the given colour. The outline keeps light colours visible on a light page
    // and dark ones on a dark page.
    class Chip : public QWidget {
    public:
        explicit Chip(QColor color) : color_(color) { setFixedSize(120, 40); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(LumenRadius::xs().path(QRectF(rect())), color_);
            painter.setPen(Lumen::colors(this).border.medium);
            // A one-pixel pen is centred on its path, so the path is moved in by half a pixel. The
            // line then covers exactly the outermost pixel row instead of being cut in half by the
            // widget's edge.
            painter.drawPath(LumenRadius::xs().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
        }

    private:
        QColor color_;
    };
    layout->addWidget(new Chip(color));
    // No page is passed in, so the brightness comes from the current theme. Swatches must
    // therefore be made while the theme of their page is set, or the captions would be styled for
    // the other one.
    const Brightness brightness = Theme::instance().brightness();
    const LumenTypography text = Lumen::text(brightness);
    layout->addWidget(gallery::GalleryPage::label(name, text.labelTiny));
    layout->addWidget(
        gallery::GalleryPage::label(hex(color), text.textTiny.withColor(Lumen::colors(brightness).text.secondary)));
    return box;
}

FW_GALLERY_PAGE("colors", [](gallery::GalleryPage& page) {
    const LumenColors& c = page.colors();
    page.section("Primary, background, surface");
    page.addRow("primary", {swatch("primary.base", c.primary.base), swatch("primary.hover", c.primary.hover)});
    page.addRow("page", {swatch("background", c.background), swatch("surface", c.surface)});
    page.section("Controls");
    page.addRow("widget", {swatch("widget.base", c.widget.base), swatch("widget.hover", c.widget.hover),
                           swatch("widget.disabled", c.widget.disabled)});
    page.addRow("border", {swatch("border.base", c.border.base), swatch("border.medium", c.border.medium),
                           swatch("border.strong", c.border.strong)});
    page.section("Text");
    page.addRow("text", {swatch("text.onPrimary", c.text.onPrimary), swatch("text.primary", c.text.primary),
                         swatch("text.secondary", c.text.secondary), swatch("text.tertiary", c.text.tertiary)});
    page.section("Basic");
    page.addRow("basic", {swatch("basic.red", c.basic.red), swatch("basic.green", c.basic.green),
                          swatch("basic.blue", c.basic.blue), swatch("basic.yellow", c.basic.yellow)});
    // The empty label makes this row read as a continuation of the basic row above.
    page.addRow("", {swatch("basic.indigo", c.basic.indigo), swatch("basic.orange", c.basic.orange),
                     swatch("basic.white", c.basic.white)});
});

FW_GALLERY_PAGE("text-styles", [](gallery::GalleryPage& page) {
    const LumenTypography t = page.text();
    struct Row {
        const char* name;
        TextStyle style;
    };
    const Row rows[] = {{"heading", t.heading},         {"title", t.title},           {"subtitle", t.subtitle},
                        {"textLarge", t.textLarge},     {"textMedium", t.textMedium}, {"textSmall", t.textSmall},
                        {"textTiny", t.textTiny},       {"labelLarge", t.labelLarge}, {"labelMedium", t.labelMedium},
                        {"labelSmall", t.labelSmall},   {"labelTiny", t.labelTiny}};
    page.section("Typography (Poppins)");
    for (const Row& row : rows) {
        // Each arg() fills the lowest place marker left, so the calls must stay in the order name,
        // pixel size, weight. The sample text includes a dash and an accented letter to show
        // glyphs outside ASCII.
        page.add(QStringLiteral("%1  %2 / %3").arg(row.name).arg(row.style.pixelSize()).arg(row.style.weight()),
                 gallery::GalleryPage::label(QStringLiteral("Framewright designs apps \u2014 Émile 0123"), row.style));
    }
    page.add("tableHeader", gallery::GalleryPage::label("COLUMN HEADER  Name", Lumen::tableHeader(nullptr)));
    page.section("Control sizes");
    for (WidgetSize size : {WidgetSize::small, WidgetSize::medium, WidgetSize::large}) {
        page.addRow(toString(size), {gallery::GalleryPage::label("Text style", textStyle(size, nullptr)),
                                     gallery::GalleryPage::label("Label style", labelTextStyle(size, nullptr))});
    }
});

// A box of the given corners, filled with widget.base and framed in border.medium.
class RadiusSample : public QWidget {
public:
    explicit RadiusSample(CornerRadii radii) : radii_(radii) { setFixedSize(64, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        const LumenColors& c = Lumen::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset leaves room for the outline: a 64 x 40 sample gets a 63 x 39 path
        // starting at (0.5, 0.5). Fill and outline use the same box, so their corners coincide.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(radii_.path(box), c.widget.base);
        painter.setPen(c.border.strong);
        painter.drawPath(radii_.path(box));
    }

private:
    CornerRadii radii_;
};

// The interaction look every control follows: fill widget.base at rest,
// widget.hover under the pointer and widget.disabled when disabled; border
// border.base at rest, border.medium under the pointer, border.strong with
// keyboard focus; disabled text in text.tertiary.
class InteractionSample : public QWidget {
public:
    InteractionSample() : fill_(this), border_(this) {
        setFixedSize(96, 36);
        // Accepts focus by Tab and by click; without a focus policy the focus border could not be
        // reached by keyboard or mouse.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const LumenColors& c = Lumen::colors(this);
        const bool hovered = underMouse();
        // The order of the tests decides: disabled wins over everything, and pressed shares the
        // hover fill, so a press adds no colour of its own. For the border, focus wins over hover,
        // so a focused control under the pointer keeps border.strong.
        const QColor fill = !isEnabled() ? c.widget.disabled : (hovered || pressed_) ? c.widget.hover : c.widget.base;
        const QColor border = hasFocus() ? c.border.strong : hovered ? c.border.medium : c.border.base;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = radius(WidgetSize::small).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // follow() is given the target colour on each paint, and what it returns is what gets
        // drawn. The paint code therefore only works out the target and keeps no record of the
        // previous state.
        painter.fillPath(path, fill_.follow(fill));
        painter.setPen(border_.follow(border));
        painter.drawPath(path);
        const TextStyle style = textStyle(WidgetSize::small, this);
        painter.setFont(style.font);
        painter.setPen(isEnabled() ? style.color : c.text.tertiary);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Control"));
    }
    void mousePressEvent(QMouseEvent*) override {
        // The base handler is not called, as it would ignore the event and pass it on to the
        // parent. Qt sends the matching release to the widget that took the press, even if the
        // pointer has left it, so pressed_ is cleared there.
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        pressed_ = false;
        update();
    }
    // The hover look is read from underMouse() during painting, so entering and leaving only need
    // to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    ColorTransition fill_;
    ColorTransition border_;
    bool pressed_ = false;
};

FW_GALLERY_PAGE("radii", [](gallery::GalleryPage& page) {
    page.section("Radii");
    page.addRow("all corners", {new RadiusSample(LumenRadius::xxs()), new RadiusSample(LumenRadius::xs()),
                                new RadiusSample(LumenRadius::s()), new RadiusSample(LumenRadius::m()),
                                new RadiusSample(LumenRadius::xxl())});
    page.addRow("rXS, lXS, tS", {new RadiusSample(LumenRadius::rXS()), new RadiusSample(LumenRadius::lXS()),
                                 new RadiusSample(LumenRadius::tS())});
    page.section("Interaction look");
    // The sample has no loading or error look, so only the input states are shown.
    page.addStates("sample control", [](gallery::State) { return new InteractionSample; }, gallery::kInputStates);
});

}  // namespace
