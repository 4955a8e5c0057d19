// The animation panel under the canvas, driven by real input events against
// the stateful test server; the key rules as a table of cases.
#include "atrium/editor/editor_canvas.hpp"
#include "atrium/fields/color_field.hpp"
#include "atrium/fields/color_input.hpp"
#include "atrium/panels/animation_edits.hpp"
#include "atrium/panels/animation_panel.hpp"
#include "atrium/panels/panels_fixture.hpp"

#include "lumen/components/button.hpp"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace atriumtest;
using keystone::Action;
using keystone::AnimationKey;
using keystone::AnimationProperties;
using keystone::AnimationValueType;

namespace {

AnimationKey keyAt(std::string id, std::int64_t ms, bool isDefault = false) {
    AnimationKey k = AnimationKey::empty(AnimationValueType::double_, isDefault);
    k.id = std::move(id);
    k.time = keystone::toUnit(keystone::DurationData{ms * 1000, keystone::DurationUnit::milliseconds});
    return k;
}

// "a:0*, b:150" — each key's id and time, the default marked.
std::string keysOf(const Action& a) {
    std::string out;
    for (const auto& k : a.keys) {
        if (!out.empty()) out += ", ";
        out += k.id + ":" + std::to_string(k.offset(keystone::Layout{}, {})) + (k.defaultValue ? "*" : "");
    }
    return out;
}

}  // namespace

TEST(AnimationEdits, KeysStaySortedWithOneDefault) {
    const Action track{"act_1", "action", AnimationValueType::double_,
                       {keyAt("a", 0, true), keyAt("b", 150), keyAt("c", 400)}};
    const AnimationProperties props{keystone::AnimationControlType::play, {track}};
    struct Case {
        const char* what;
        std::string keyId;
        std::optional<AnimationKey> key;
        std::string keys;
    };
    const Case cases[] = {
        {"default moves to the key set", "c", keyAt("c", 400, true), "a:0, b:150, c:400*"},
        {"default off on the earliest: it stays", "a", keyAt("a", 0, false), "a:0*, b:150, c:400"},
        {"a time past the next re-sorts", "b", keyAt("b", 500), "a:0*, c:400, b:500"},
        {"removed", "b", std::nullopt, "a:0*, c:400"},
        {"the default removed: the earliest takes it", "a", std::nullopt, "b:150*, c:400"},
    };
    for (const auto& c : cases) {
        const auto next = updateKey(props, "act_1", c.keyId, c.key, keystone::Layout{}, {});
        EXPECT_EQ(keysOf(next.actions.front()), c.keys) << c.what;
    }
    // Default off on a later key that held it: the mark goes to the earliest.
    const AnimationProperties later{keystone::AnimationControlType::play,
                                    {Action{"act_1", "action", AnimationValueType::double_,
                                            {keyAt("a", 0), keyAt("b", 150, true)}}}};
    EXPECT_EQ(keysOf(updateKey(later, "act_1", "b", keyAt("b", 150), keystone::Layout{}, {}).actions.front()),
              "a:0*, b:150");

    const Action added = withNewKey(track, keystone::Layout{}, {});
    ASSERT_EQ(added.keys.size(), 4u);
    EXPECT_EQ(added.keys.back().offset(keystone::Layout{}, {}), 500);
    EXPECT_FALSE(added.keys.back().defaultValue);

    // Half a pixel per millisecond from an inset that leaves room for half a marker at either end.
    EXPECT_EQ(timelineWidth(300, 1000), 516);
    EXPECT_EQ(timelineWidth(800, 1000), 800);
    EXPECT_EQ(markerLeft(0), 0);
    EXPECT_EQ(markerLeft(150), 75);
}

namespace {

class AnimationPanelTest : public PanelsTest {
protected:
    std::string animationId;

    // An animation element with two tracks on the home page, selected with a
    // tap on the canvas.
    void selectAnimation() {
        ASSERT_TRUE(run(form->createElement(ElementType::animation, std::nullopt)));
        animationId = waitForRoot();
        const Action a{"act_a", "fade", AnimationValueType::double_,
                       {keyAt("key_0", 0, true), keyAt("key_150", 150), keyAt("key_400", 400)}};
        const Action b{"act_b", "slide", AnimationValueType::double_, {keyAt("key_b0", 0, true), keyAt("key_3000", 3000)}};
        ASSERT_TRUE(run(form->saveElementProperties(
            animationId,
            [a, b](keystone::ElementProperties& p) {
                std::get<keystone::AnimationElementProperties>(p.core).mutableRecord().actions = {a, b};
                // A box of its own to tap: it has no child to take the size of.
                p.general.mut().size = keystone::ElementSize::fromSides(200, 120);
            },
            true)));
        ASSERT_TRUE(waitUntil([&] { return actions().size() == 2u; }));
        EditorCanvas* canvas = page->canvas();
        ASSERT_TRUE(waitUntil([&] {
            const auto box = canvas->elementScreenRect(animationId);
            return box && box->width() > 20 && box->height() > 20;
        }));
        ASSERT_EQ(page->animationPanel(), nullptr);
        ASSERT_NO_FATAL_FAILURE(tapCanvas(canvas->elementScreenRect(animationId)->center().toPoint()));
        ASSERT_TRUE(waitUntil([&] { return page->animationPanel() != nullptr; }));
        QApplication::processEvents();
    }
    // A left click at `at` on the canvas.
    void tapCanvas(QPoint at) {
        settle();
        const QPoint inWindow = page->canvas()->mapTo(window.get(), at);
        QTest::mouseMove(handle(), inWindow);
        QTest::mouseClick(handle(), Qt::LeftButton, {}, inWindow);
        settle();
    }
    std::vector<Action> actions() {
        auto e = shown(animationId);
        if (!e) return {};
        return std::get<keystone::AnimationElementProperties>(e->properties.core).record().actions;
    }
    AnimationPanel* panel() const { return page->animationPanel(); }
    void tapMarker(const std::string& keyId) {
        const QRectF r = panel()->timeline()->markerRect(keyId);
        const QPoint at = panel()->timeline()->mapTo(window.get(), r.center().toPoint());
        QTest::mouseClick(handle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(AnimationPanelTest, KeysSitOnTheTimelineAndTheRowsEditTheActions) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_NO_FATAL_FAILURE(selectAnimation());
    EXPECT_EQ(panel()->height(), 300);
    EXPECT_EQ(panel()->rows().size(), 2u);

    // Half a pixel per millisecond, each marker centred on its time; 3,000 ms is wider than the space.
    EXPECT_EQ(panel()->timeline()->markerRect("key_150"), QRectF(75, 49, 16, 34));
    EXPECT_EQ(panel()->timeline()->markerRect("key_3000").left(), 1500);
    EXPECT_EQ(panel()->timeline()->width(), 1516);
    EXPECT_LT(panel()->timelineScroll()->viewport()->width(), 1516);

    // A tap on a marker selects its key; "Remove" only for a key that is not the default.
    EXPECT_FALSE(panel()->keyColumn()->isVisible());
    tapMarker("key_150");
    ASSERT_TRUE(panel()->keyColumn()->isVisible());
    EXPECT_EQ(panel()->selectedKey(), "key_150");
    for (const char* f : {"Time", "Value", "Curve", "Default"}) EXPECT_NE(panel()->keyField(f), nullptr) << f;
    EXPECT_TRUE(panel()->removeButton()->isEnabled());
    tapMarker("key_0");
    EXPECT_FALSE(panel()->removeButton()->isEnabled());

    // The row's add-key button: 100 ms after the last key, not the default.
    click(panel()->rows()[0]->addKeyButton());
    ASSERT_TRUE(waitUntil([&] { return actions()[0].keys.size() == 4u; }));
    const auto added = actions()[0].keys.back();
    EXPECT_EQ(added.offset(keystone::Layout{}, {}), 500);
    EXPECT_FALSE(added.defaultValue);
    ASSERT_TRUE(waitUntil([&] { return !panel()->timeline()->markerRect(added.id).isEmpty(); }));
    EXPECT_EQ(panel()->timeline()->markerRect(added.id).left(), 250);

    // "Remove" on a selected key that is not the default.
    tapMarker("key_150");
    click(panel()->removeButton());
    ASSERT_TRUE(waitUntil([&] { return actions()[0].keys.size() == 3u; }));
    EXPECT_EQ(panel()->selectedKey(), std::nullopt);  // it is gone
    EXPECT_FALSE(panel()->keyColumn()->isVisible());

    // Renamed from the row's menu; spaces only leave the name.
    menuOn(panel()->rows()[0], "Rename");
    ASSERT_TRUE(waitUntil([&] { return panel()->rows()[0]->isRenaming(); }));
    QLineEdit* edit = panel()->rows()[0]->renameField()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, " Fade in ");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return actions()[0].name == " Fade in "; }));

    // "Delete" deletes the action.
    menuOn(panel()->rows()[1], "Delete");
    ASSERT_TRUE(waitUntil([&] { return actions().size() == 1u; }));
    EXPECT_EQ(actions()[0].id, "act_a");

    // The add menu appends a track of the chosen type.
    click(panel()->addActionMenu());
    lumen::LumenMenuEntry* color = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (color = entry("Color")) != nullptr; }));
    click(color);
    ASSERT_TRUE(waitUntil([&] { return actions().size() == 2u; }));
    EXPECT_EQ(actions()[1].type, AnimationValueType::color);
    EXPECT_EQ(actions()[1].name, "action");
    ASSERT_EQ(actions()[1].keys.size(), 1u);
    EXPECT_TRUE(actions()[1].keys[0].defaultValue);

    // The panel goes with the selection: a tap on the canvas beside the page.
    ASSERT_TRUE(page->canvas()->elementsAt(QPointF(12, 12)).empty());
    tapCanvas(QPoint(12, 12));
    ASSERT_TRUE(waitUntil([&] { return page->animationPanel() == nullptr; }));
    EXPECT_FALSE(form->state().value.element.has_value());
}

TEST_F(AnimationPanelTest, AShortTimelineFillsItsSpaceWithBothEndsWholeAndThePanelGoesWithTheSelection) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_NO_FATAL_FAILURE(selectAnimation());
    // Only the first track: 400 ms, far narrower than the space.
    const Action fade = actions()[0];
    ASSERT_TRUE(run(form->saveElementProperties(
        animationId,
        [fade](keystone::ElementProperties& p) {
            std::get<keystone::AnimationElementProperties>(p.core).mutableRecord().actions = {fade};
        },
        true)));
    ASSERT_TRUE(waitUntil([&] { return panel()->rows().size() == 1u; }));
    settle();

    // As wide as the space, also once the key column takes part of it; the
    // markers at 0 and at the end lie whole inside.
    auto spans = [&] { return panel()->timeline()->width() == panel()->timelineScroll()->viewport()->width(); };
    EXPECT_TRUE(spans()) << panel()->timeline()->width();
    const int wide = panel()->timeline()->width();
    tapMarker("key_400");
    ASSERT_TRUE(panel()->keyColumn()->isVisible());
    settle();
    EXPECT_TRUE(spans()) << panel()->timeline()->width();
    EXPECT_LT(panel()->timeline()->width(), wide);
    EXPECT_GE(panel()->timeline()->markerRect("key_0").left(), 0);
    EXPECT_LE(panel()->timeline()->markerRect("key_400").right(), panel()->timeline()->width());

    // A child of the animation selected: the panel is gone before the event
    // loop turns again.
    ASSERT_TRUE(run(form->createElement(ElementType::container, animationId)));
    ASSERT_TRUE(waitUntil([&] { return shown(animationId) && shown(animationId)->children.size() == 1; }));
    const std::string child = shown(animationId)->children.front();
    ASSERT_TRUE(waitUntil([&] { return page->canvas()->elementScreenRect(child).has_value(); }));
    settle();
    const QPoint onChild =
        page->canvas()->mapTo(window.get(), page->canvas()->elementScreenRect(child)->center().toPoint());
    QTest::mouseMove(handle(), onChild);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, onChild);
    ASSERT_TRUE(form->state().value.element);
    ASSERT_EQ(form->state().value.element->element->id, child);
    EXPECT_EQ(page->animationPanel(), nullptr);
    // The panel declares no meta-object of its own, so it is told apart by its type.
    for (auto* w : window->findChildren<QWidget*>())
        if (dynamic_cast<AnimationPanel*>(w)) {
            EXPECT_FALSE(w->isVisible());
        }
}

}  // namespace

TEST_F(AnimationPanelTest, AColourKeyIsEditedWithTheColourField) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_NO_FATAL_FAILURE(selectAnimation());
    click(panel()->addActionMenu());
    lumen::LumenMenuEntry* color = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (color = entry("Color")) != nullptr; }));
    click(color);
    ASSERT_TRUE(waitUntil([&] { return actions().size() == 3u; }));
    const std::string key = actions()[2].keys[0].id;
    ASSERT_TRUE(waitUntil([&] { return !panel()->timeline()->markerRect(key).isEmpty(); }));
    tapMarker(key);
    ASSERT_EQ(panel()->selectedKey(), key);

    auto* value = dynamic_cast<ColorField*>(panel()->keyField("Value"));
    ASSERT_NE(value, nullptr) << "the value of a colour key is the colour field";
    click(value->button());
    ASSERT_TRUE(waitUntil([&] { return value->picker() != nullptr; }));
    auto* hex = value->picker()->controls()->input()->entry(ColorInputField::hex);
    click(hex->lineEdit());
    hex->lineEdit()->selectAll();
    QTest::keyClicks(hex->lineEdit(), "336699");
    QTest::keyClick(hex->lineEdit(), Qt::Key_Return);
    clock.advance(platform::Millis(200));
    ASSERT_TRUE(waitUntil([&] {
        // A copy: the stored actions are read afresh on every call.
        const std::vector<Action> now = actions();
        const auto& v = now[2].keys[0].value.valueUnit();
        const auto* c = v && v->value ? std::get_if<keystone::ColorValue>(&v->value->variant()) : nullptr;
        return c && c->value && c->value->toArgb32() == 0xFF336699u;
    }));
    // The open field follows the stored key in place.
    EXPECT_EQ(dynamic_cast<ColorField*>(panel()->keyField("Value")), value);
}

TEST(AnimationActionRowTest, AMemberWhoMayNotEditGetsNoAddKeyAndNoMenu) {
    lumen::loadFonts();
    for (const bool canEdit : {true, false}) {
        int added = 0;
        QWidget window;
        window.resize(300, 60);
        auto* row = new AnimationActionRow(Action::empty(AnimationValueType::integer), canEdit, {}, {},
                                           [&] { ++added; }, &window);
        row->setGeometry(0, 0, 260, kTimelineRowHeight);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QPoint at = row->addKeyButton()->mapTo(&window, row->addKeyButton()->rect().center());
        QTest::mouseMove(window.windowHandle(), at);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(added, canEdit ? 1 : 0);
        EXPECT_EQ(row->findChild<lumen::LumenContextMenu*>() != nullptr, canEdit);
    }
}
