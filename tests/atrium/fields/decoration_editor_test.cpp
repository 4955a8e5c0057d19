// The colour-bearing fields placed as a panel places them, against the
// stateful test server: what their popups write reaches the edit road, live
// while a gesture goes on and committed once at its end.

#include "platform/clock.hpp"
#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/editor_fixture.hpp"
#include "atrium/fields/background_field.hpp"
#include "atrium/fields/element_edit.hpp"
#include "atrium/fields/value_fields.hpp"

#include "keystone/values/unit.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/fonts.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/type_forms.hpp"
#include "plinth/overlay_host.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace atriumtest {
namespace {

using keystone::ContainerBackground;
using keystone::ElementBorder;

keystone::ContainerDecoration& decoration(keystone::ElementProperties& p) {
    return std::get<keystone::ContainerElementProperties>(p.core).mutableRecord().decoration;
}
std::optional<keystone::ContainerDecoration> decorationOf(const std::optional<Element>& e) {
    if (!e) return std::nullopt;
    auto p = e->properties;
    return decoration(p);
}

class DecorationEditorTest : public EditorTest {
protected:
    std::unique_ptr<QWidget> window;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* row = nullptr;
    FieldContext* fields = nullptr;
    QLineEdit* outside = nullptr;
    std::vector<sprig::Subscription> subs;

    void TearDown() override {
        subs.clear();
        if (window && window->isVisible()) outside->setFocus();
        window.reset();
        EditorTest::TearDown();
    }

    std::string containerWithout(std::function<void(keystone::ContainerDecoration&)> edit) {
        openEditor();
        EXPECT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
        const std::string id = waitForRoot();
        EXPECT_TRUE(run(form->saveElementProperties(id, [&](keystone::ElementProperties& p) { edit(decoration(p)); }, true)));
        return id;
    }

    void showWindow() {
        lumen::loadFonts();
        lumen::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        auto* root = new QVBoxLayout(window.get());
        root->setContentsMargins(0, 0, 0, 0);
        // The workspace content: a canvas may go left of the panel.
        content = new QWidget(window.get());
        root->addWidget(content);
        row = new QHBoxLayout(content);
        auto* panel = new QWidget(content);
        panel->setFixedWidth(300);
        row->addWidget(panel);
        column = new QVBoxLayout(panel);
        outside = new QLineEdit(panel);
        column->addWidget(outside);
        fields = new FieldContext(window.get());
        fields->bindToEditor(*container, form->ids(), window.get());
        EyeDrop::install(content);
    }
    void present() {
        column->addStretch(1);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return fields->canEdit(); }));
    }
    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(window.get(), local); }
    void click(QWidget* w) {
        QCoreApplication::processEvents();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(w, w->rect().center()));
    }
    // A field of the container `id`, following the store.
    template <typename F, typename V>
    F* place(const std::string& id, std::function<V(const keystone::ContainerDecoration&)> read,
             std::function<void(keystone::ContainerDecoration&, const V&)> write) {
        auto* field = new F(fields, read(*decorationOf(shown(id))),
                            elementEdit<V>(form, id, [write](keystone::ElementProperties& p, const V& v) {
                                write(decoration(p), v);
                            }));
        field->setSubject(QString::fromStdString(id));
        column->addWidget(field);
        QPointer<F> at(field);
        subs.push_back(view->changes().subscribe([this, at, id, read](const PresentationViewModel::State&) {
            if (auto d = decorationOf(shown(id)); d && at) at->setValue(read(*d));
        }));
        return field;
    }
    ContainerBackgroundField* fill(const std::string& id) {
        return place<ContainerBackgroundField, ContainerBackgroundField::Value>(
            id, [](const keystone::ContainerDecoration& d) { return d.background; },
            [](keystone::ContainerDecoration& d, const ContainerBackgroundField::Value& v) { d.background = v; });
    }
    std::optional<std::uint32_t> fillColor(const std::optional<Element>& e) {
        auto d = decorationOf(e);
        if (!d || !d->background) return std::nullopt;
        const auto* c = std::get_if<keystone::ContainerColorBackground>(&*d->background);
        if (!c) return std::nullopt;
        return fields->displayedColor(c->color, false);
    }
};

TEST_F(DecorationEditorTest, OpeningFillOnABareContainerCommitsTheGreyColourFillOnce) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    const auto id = containerWithout([](keystone::ContainerDecoration& d) { d.background.reset(); });
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(waitUntil([&] { return shown(id) && !decorationOf(shown(id))->background; }));
    auto* field = fill(id);
    ASSERT_NO_FATAL_FAILURE(present());
    EXPECT_EQ(field->buttonText(), QStringLiteral("Add..."));
    const std::size_t sent = transactions().size();
    click(field->button());
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    EXPECT_EQ(fillColor(onServer(id)), 0xFF979797u);
    ASSERT_TRUE(waitUntil([&] { return field->kinds() != nullptr; }));
    EXPECT_EQ(field->kinds()->value().toInt(), 0) << "the colour tab";
    ASSERT_NE(field->picker(), nullptr);
    QTest::qWait(300);
    EXPECT_EQ(transactions().size(), sent + 1);
}

TEST_F(DecorationEditorTest, AColourDragGoesLiveAndCommitsOnceAfterItRestsOrWhenThePopupCloses) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    const auto id = containerWithout([](keystone::ContainerDecoration&) {});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* field = fill(id);
    ASSERT_NO_FATAL_FAILURE(present());
    // The rest before the commit runs on the fake clock: a slow machine's pause
    // between two moves does not count as the drag resting.
    for (bool closeSooner : {false, true}) {
        click(field->button());
        ASSERT_TRUE(waitUntil([&] { return field->picker() != nullptr; }));
        auto* area = field->picker()->controls()->area();
        const std::size_t before = transactions().size();
        const std::size_t live = sent("realtime-change").size();
        const int y = closeSooner ? 10 : 20;
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(area, {10, y}));
        for (int x = 20; x <= 60; x += 10) {
            QTest::mouseMove(window->windowHandle(), at(area, {x, y}));
            clock.advance(platform::Millis(150));  // each move within the rest of the one before
        }
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(area, {60, y}));
        ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() > live; })) << "live edits are broadcast";
        EXPECT_EQ(transactions().size(), before) << "nothing commits while the drag moves";
        if (closeSooner) click(outside);
        else clock.advance(platform::Millis(200));
        ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; }));
        clock.advance(platform::Millis(400));
        QTest::qWait(100);
        EXPECT_EQ(transactions().size(), before + 1) << (closeSooner ? "closed sooner" : "rested");
        if (!closeSooner) click(outside);
        QCoreApplication::processEvents();
    }
}

TEST_F(DecorationEditorTest, ATapOnTheMiddleOfTheGradientBarCommitsAGreyStopAtAHalf) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    const auto id = containerWithout([](keystone::ContainerDecoration& d) {
        d.background = keystone::ContainerGradientBackground{keystone::ContainerGradient::empty(keystone::toUnit(keystone::Color::fromArgb32(0xFF0000FF)))};
    });
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* field = fill(id);
    ASSERT_NO_FATAL_FAILURE(present());
    click(field->button());
    ASSERT_TRUE(waitUntil([&] { return field->bar() != nullptr; }));
    const std::size_t sent = transactions().size();
    auto* bar = field->bar();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(bar, {bar->width() / 2, 2}));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    const auto d = decorationOf(onServer(id));
    const auto& stops = std::get<keystone::ContainerGradientBackground>(*d->background).gradient.colors;
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stopOf(stops[0]), 0.0);
    EXPECT_EQ(stopOf(stops[1]), 0.5);
    EXPECT_EQ(stopOf(stops[2]), 1.0);
    EXPECT_TRUE(stops[1].id.starts_with("grad_"));
    EXPECT_EQ(fields->displayedColor(stops[1].color, false), 0xFF979797u);
    ASSERT_TRUE(waitUntil([&] { return field->bar() && field->bar()->selected() == stops[1].id; }));
}

TEST_F(DecorationEditorTest, OpeningBorderOnABareContainerCommitsBlackOnePixelSides) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    const auto id = containerWithout([](keystone::ContainerDecoration& d) { d.border.reset(); });
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* border = place<BorderField, BorderField::Value>(
        id, [](const keystone::ContainerDecoration& d) { return d.border; },
        [](keystone::ContainerDecoration& d, const BorderField::Value& v) { d.border = v; });
    ASSERT_NO_FATAL_FAILURE(present());
    const std::size_t sent = transactions().size();
    click(border->button());
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    EXPECT_EQ(decorationOf(onServer(id))->border, ElementBorder::empty());
    ASSERT_TRUE(waitUntil([&] { return border->stroke() != nullptr; })) << "the menu shows once the border is back";
    EXPECT_FALSE(border->stroke()->perPart());
}

TEST_F(DecorationEditorTest, TheEyeDropperTakesTheCanvasColourAndCommitsOnceKeepingTheSelection) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    const auto red = containerWithout([](keystone::ContainerDecoration& d) {
        d.background = keystone::ContainerColorBackground{keystone::toUnit(keystone::Color::fromArgb32(0xFFFF0000))};
    });
    ASSERT_TRUE(run(form->createElement(ElementType::container, red)));
    std::string other;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& e : view->state().value->layout->elements)
            if (e.elementId == red) other = e.id;
        return !other.empty();
    }));
    // Small, so the red one shows around it.
    ASSERT_TRUE(run(form->saveElementProperties(other, [](keystone::ElementProperties& p) {
        setWidth(20)(p);
        setHeight(20)(p);
    }, true)));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* canvas = new EditorCanvas(*container, form->ids());
    canvas->setMinimumSize(500, 700);
    row->insertWidget(0, canvas);
    // The field edits the inner container; the canvas shows the red one around it.
    auto* field = fill(other);
    form->selectElement(other);
    ASSERT_NO_FATAL_FAILURE(present());
    ASSERT_TRUE(waitUntil([&] { return canvas->selectedPageRect().has_value(); }));
    // The page in view, fitted as Cmd+1 fits it: against the window, whose
    // width counts the side panels around the canvas.
    container->read(presentationDetailsModelProvider)->zoomToFit(canvas->windowSize());
    QCoreApplication::processEvents();
    ASSERT_TRUE(QRectF(canvas->rect()).contains(canvas->frameRect())) << "the page shows whole on the canvas";
    click(field->button());
    ASSERT_TRUE(waitUntil([&] { return field->picker() != nullptr; }));
    const std::size_t sent = transactions().size();
    click(field->picker()->controls()->eyeDropper());
    auto* drop = EyeDrop::of(field);
    ASSERT_TRUE(advanceUntil([&] { return drop->armed(); }));
    // A point of the red container outside the inner one.
    QPoint target;
    const QImage& image = drop->image();
    for (int y = 0; y < image.height() && target.isNull(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) == 0xFFFF0000u) {
                target = QPoint(x, y);
                break;
            }
    ASSERT_FALSE(target.isNull()) << "the red container is on the canvas";
    QTest::mouseMove(window->windowHandle(), content->mapTo(window.get(), target));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, content->mapTo(window.get(), target));
    ASSERT_TRUE(advanceUntil([&] { return transactions().size() == sent + 1; }));
    EXPECT_EQ(fillColor(onServer(other)), 0xFFFF0000u);
    clock.advance(sprig::Millis(1000));
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), sent + 1);
    ASSERT_TRUE(form->state().value.element);
    EXPECT_EQ(form->state().value.element->element->id, other) << "the pick selects nothing on the canvas";
}

TEST_F(DecorationEditorTest, AListValueOpensTheListFormWhoseUpdateReportsTheItems) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    std::vector<std::pair<keystone::Unit, bool>> reports;
    auto* value = new ValueField(fields, "Items", keystone::Unit::ofValue(keystone::ListValue{}),
                                 keystone::TypeDetails::listOf(keystone::TypeDetails::empty(keystone::ValueType::string)),
                                 [&](const keystone::Unit& u, bool done) { reports.emplace_back(u, done); }, false);
    column->addWidget(value);
    ASSERT_NO_FATAL_FAILURE(present());
    ASSERT_NE(value->box(), nullptr);
    click(value->box());
    ListValueForm* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<ListValueForm*>()) && sheet->isVisible(); }));
    click(sheet->addButton());
    click(sheet->addButton());
    ASSERT_EQ(sheet->draft().size(), 2u);
    EXPECT_TRUE(reports.empty()) << "nothing before Update";
    click(sheet->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports.front().second);
    const auto* list = reports.front().first.valueUnit()->value->getIf<keystone::ListValue>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->values.size(), 2u);
}

}  // namespace
}  // namespace atriumtest
