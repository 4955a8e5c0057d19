// The colour, fill, border, shadow and style rows of the panels, quick edits
// of one element, and what the column opens (forms, the asset picker, the
// font list) against the stateful test server.

#include "panel_fixture.hpp"

#include "atrium/fields/background_field.hpp"
#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/decoration_fields.hpp"
#include "atrium/fields/value_fields.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/properties/image_panel.hpp"
#include "atrium/properties/page_panel.hpp"
#include "atrium/properties/text_style_module.hpp"
#include "atrium/state/file_picker_provider.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "platform/file_picker.hpp"

#include <QTemporaryDir>

namespace atriumtest {
namespace {

using keystone::toUnit;
using keystone::Unit;
using Container = keystone::ContainerElementProperties;

// Drives the decoration, colour and style rows of the column and what they open, and compares the
// stored record before and after. Most checks turn on what an edit leaves alone as much as on what
// it writes, so tests copy the record or count the transactions first and act only then. Popups
// are closed between steps by clicking the input outside the column, because an open one would
// take the next click meant for a row.
class PanelRowsTest : public PanelTest {
protected:
    // The labels from `first` on, in order.
    std::vector<QString> labelsFrom(const QString& first) const {
        const auto all = labels();
        // When `first` is not among the labels, find gives the end and the result is empty, so the
        // comparison in the test fails with a readable difference.
        return {std::ranges::find(all, first), all.end()};
    }
    lumen::LumenButton* button(const QString& name) const {
        for (auto* b : column->findChildren<lumen::LumenButton*>())
            if (b->isVisibleTo(column) && b->accessibleName() == name) return b;
        return nullptr;
    }
    template <typename W>
    W* shown() const {
        // Looks through the whole window and not just the column, so it also finds rows inside an
        // open popup.
        for (auto* w : window->findChildren<W*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Resolves a colour unit the way the rows display it, into a number that can be compared. The
    // result is optional, so comparing it with a number is false when there is no colour.
    std::optional<std::uint32_t> argb(const Unit& unit) const { return column->fields()->displayedColor(unit, false); }
    void closePopups() {
        click(outside);
        // Lets the popup finish closing, so that the next click does not meet it on its way out.
        QCoreApplication::processEvents();
    }
};

TEST_F(PanelRowsTest, TheContainerDecorationRowsEachWriteTheirOwnPartAndLeaveTheStack) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::container);
    // Empties the three parts first, so that whatever is found in them later was written by the
    // row that was clicked.
    change(id, [](keystone::ElementProperties& p) {
        auto& d = std::get<Container>(p.core).mutableRecord().decoration;
        d.background.reset();
        d.border.reset();
        d.shadow.clear();
    });
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_EQ(labelsFrom("Opacity"),
              (std::vector<QString>{"Opacity", "Shape", "Fill", "Radius", "Clip", "Border", "Shadows"}));
    // Copied after the parts were emptied and before the first click, as the reference for the
    // stack, the clip and the radius at the end.
    const auto before = *storedCore<Container>(id);

    auto* fill = field<ContainerBackgroundField>("Fill");
    // The button reads "Add..." when no fill is stored, so this also waits for the row to catch up
    // with the emptied decoration.
    ASSERT_TRUE(waitUntil([&] { return fill->buttonText() == "Add..."; }));
    click(fill->button());
    // The background may still be absent, or be of another kind, while the write is under way, so
    // both are ruled out before the colour is read. The number is ARGB: full alpha, then 0x97 each
    // for red, green and blue.
    ASSERT_TRUE(waitUntil([&] {
        const auto bg = storedCore<Container>(id)->decoration.background;
        const auto* c = bg ? std::get_if<keystone::ContainerColorBackground>(&*bg) : nullptr;
        return c && argb(c->color) == 0xFF979797u;
    })) << "opening the fill of a bare container gives it the grey fill";
    closePopups();

    click(field<BorderField>("Border")->button());
    ASSERT_TRUE(waitUntil([&] { return storedCore<Container>(id)->decoration.border.has_value(); }));
    closePopups();

    auto* shadows = field<ShadowField>("Shadows");
    ASSERT_FALSE(shadows->rows().empty());
    // Even with no shadow stored there is a row to click, and clicking the last one adds the first
    // shadow.
    click(shadows->rows().back());
    ASSERT_TRUE(waitUntil([&] { return storedCore<Container>(id)->decoration.shadow.size() == 1; }));
    closePopups();

    const auto after = *storedCore<Container>(id);
    EXPECT_EQ(after.stack, before.stack);
    EXPECT_EQ(after.clip, before.clip);
    EXPECT_EQ(after.decoration.radius, before.decoration.radius);
}

TEST_F(PanelRowsTest, ColourRowsOfElementsAndOfThePageGoLiveWhileDraggedAndCommitOnce) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string loading = add(ElementType::loading);
    const auto loadingBefore = *storedCore<keystone::LoadingElementProperties>(loading);
    // Reads the local store anew at each call, so the same function gives the fill before the drag
    // and after it. A page that is not found gives an empty unit.
    const auto pageFill = [&] {
        auto data = await(projectData->local->getProjectData(project.id)).value();
        for (const auto& p : data->layouts.front().pages)
            if (p.id == home.id) return p.properties.fill;
        return Unit{};
    };
    const Unit pageBefore = pageFill();
    struct Case {
        const char* label;
        std::function<void()> show;
        std::function<Unit()> read;
        Unit before;
    };
    // Each case brings its own row into the column and reads its own stored value, so one drag
    // routine serves both. Clearing the selection is what puts the page's panel in the column. A
    // failed ASSERT inside these lambdas leaves only the lambda, and the check around show() then
    // ends the test.
    const std::vector<Case> cases{
        {"Background", [&] { select(loading); },
         [&] { return storedCore<keystone::LoadingElementProperties>(loading)->backgroundColor; },
         loadingBefore.backgroundColor},
        {"Fill",
         [&] {
             form->selectElement(std::nullopt);
             ASSERT_TRUE(waitUntil([&] { return column->pagePanel() != nullptr; }));
         },
         pageFill, pageBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(c.show());
        ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
        auto* colour = field<ColorField>(c.label);
        ASSERT_NE(colour, nullptr);
        click(colour->button());
        ASSERT_TRUE(waitUntil([&] { return colour->picker() != nullptr; }));
        auto* area = colour->picker()->controls()->area();
        // Counted once the picker is open, so that opening it does not count as part of the drag.
        const std::size_t commits = transactions().size();
        const std::size_t live = sent("realtime-change").size();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(area, {10, 20}));
        // The press at x = 10 is followed by moves to 20, 30, 40, 50 and 60, so the colour passes
        // through several values before the release. These are the changes expected as live
        // messages and not as commits.
        for (int x = 20; x <= 60; x += 10) QTest::mouseMove(window->windowHandle(), at(area, {x, 20}));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(area, {60, 20}));
        ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() > live; })) << "live while dragged";
        ASSERT_TRUE(advanceUntil([&] { return transactions().size() == commits + 1; }));
        // Another second on the test's clock and 200 ms of real event handling give a second
        // commit the chance to appear. Without them the count below would be compared too early to
        // prove anything.
        clock.advance(sprig::Millis(1000));
        QTest::qWait(200);
        EXPECT_EQ(transactions().size(), commits + 1) << "one commit at the end";
        EXPECT_NE(argb(c.read()), argb(c.before));
        closePopups();
    }
    EXPECT_EQ(storedCore<keystone::LoadingElementProperties>(loading)->color, loadingBefore.color)
        << "the background row leaves the indicator's colour";
}

TEST_F(PanelRowsTest, TwoQuickEditsOfDifferentFieldsOfOneElementBothLand) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::text);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto* italic = field<BooleanField>("Italic");
    auto* align = field<TabField>("Align");
    column->scrollArea()->ensureWidgetVisible(align);
    const std::size_t commits = transactions().size();
    // No wait between the two: the second comes before the store shows the first.
    click(italic->tabs()->tab(0));
    // The third tab is right alignment. An edit that wrote back the whole text as the row last saw
    // it would set italic to false again and undo the first click.
    click(align->tabs()->tab(2));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 2; }));
    // Both transactions have been sent by now, but answers still on their way could change the
    // store, so they get time to arrive.
    QTest::qWait(100);
    // Checks the local copy and the server's, since an edit lost on the way to the server could
    // still look right here.
    for (const auto& element : {stored(id), onServer(id)}) {
        ASSERT_TRUE(element);
        const auto& text = std::get<keystone::TextElementProperties>(element->properties.core).record();
        EXPECT_TRUE(text.style.styleData.italic);
        EXPECT_EQ(text.align, keystone::TextElementAlign::right);
    }
}

TEST_F(PanelRowsTest, AValueFieldOfTheColumnOpensItsFormOverTheWindow) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string grid = add(ElementType::grid);
    ASSERT_NO_FATAL_FAILURE(select(grid));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    click(button("Add Builder"));
    ValueField* list = nullptr;
    // The row is built only after the click on the button, so it is looked up at each poll. Being
    // visible does not mean being in place: the centre of the box must lie within the window's
    // width, or the click further down would miss it.
    ASSERT_TRUE(waitUntil([&] {
        list = column->findChild<ValueField*>();
        // Laid out inside the column.
        return list && list->box() && list->box()->isVisible() &&
               list->box()->mapTo(window.get(), list->box()->rect().center()).x() < window->width();
    }));
    // Asked before the click, so that the one dialog found afterwards is known to come from it.
    EXPECT_TRUE(openDialogs(window.get()).empty());
    click(list->box());
    const auto dialogs = openDialogs(window.get());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front()->kind(), DialogKind::form);
}

TEST_F(PanelRowsTest, AnAssetFillIsPickedInThePickerWhereAnUploadAppearsWhileItIsOpen) {
    auto files = std::make_shared<platform::FakeFilePicker>();
    QTemporaryDir dir;
    const QString sky = dir.filePath("Sky.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(sky));
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    // Provided before the editor and the column are built, so that a row asking for a picker gets
    // the fake.
    container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(files));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::container);
    // An opaque black colour fill is turned into an image fill, and its image is then set to an
    // asset without an id. The conversion has to come first, because std::get throws unless the
    // background already holds the image kind.
    change(id, [](keystone::ElementProperties& p) {
        auto background = keystone::toImage(keystone::ContainerColorBackground{toUnit(keystone::Color::fromArgb32(0xFF000000))});
        std::get<keystone::ContainerImageBackground>(background).image.imageData = {
            keystone::ImageType::asset, toUnit(std::optional<std::string>())};
        std::get<Container>(p.core).mutableRecord().decoration.background = background;
    });
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    click(field<ContainerBackgroundField>("Fill")->button());
    // Assigned inside the polled condition below, as the asset row exists only once the fill's
    // popup is up.
    ImagePanel* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shown<ImagePanel>()) != nullptr; })) << "the asset row";
    EXPECT_EQ(panel->text(), "Unknown");

    click(panel);
    auto* picker = qobject_cast<ImagePicker*>(panel->pickerContent());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible() && picker->uploadTile(); }));
    EXPECT_TRUE(picker->shown().empty());
    // One answer with one file, set before the click that asks for it. The count of requests
    // afterwards shows that the tile asked once.
    files->answers = {{sky}};
    click(picker->uploadTile());
    ASSERT_TRUE(waitUntil([&] { return picker->shown() == std::vector<QString>{"Sky"}; }))
        << "the upload shows while the picker is open";
    ASSERT_EQ(files->requests.size(), 1u);
    std::string skyId;
    for (const auto& a : view->state().value->layout->assets)
        if (a.name == "Sky") skyId = a.id;
    click(picker->tile("Sky"));
    ASSERT_TRUE(waitUntil([&] {
        // The image data is compared as a whole, so the kind and the id must both be stored. A
        // fill that is absent or not an image just means polling again.
        const auto bg = storedCore<Container>(id)->decoration.background;
        const auto* i = bg ? std::get_if<keystone::ContainerImageBackground>(&*bg) : nullptr;
        return i && i->image.imageData == keystone::ImageDataProperties{keystone::ImageType::asset, toUnit(skyId)};
    }));
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again and not taken from `panel`, because storing the pick may have rebuilt
        // the row and left the old pointer dangling.
        auto* now = shown<ImagePanel>();
        return now && now->text() == "Sky";
    })) << "the row names the picked asset";
}

TEST_F(PanelRowsTest, TheFontListDrawsAFamilyAgainOnceItsFileArrives) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    // The column keeps the font source until TearDown destroys it, when this function's locals are
    // gone. The flag and the list are therefore shared, and the lambda holds copies of both
    // pointers.
    auto arrived = std::make_shared<bool>(false);
    auto asked = std::make_shared<std::vector<QString>>();
    column->setFontSource([arrived, asked](const QString& family, int weight) {
        asked->push_back(family);
        // Until the flag is set, each family is answered with the substitute's name; the weight is
        // passed on in both cases.
        QFont f(*arrived ? family : QStringLiteral("Stand In"));
        f.setWeight(QFont::Weight(weight));
        return f;
    });
    const std::string id = add(ElementType::text);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto* module = column->findChild<TextStyleModule*>();
    ASSERT_NE(module, nullptr);
    click(module->fontButton());
    auto* list = qobject_cast<FontList*>(module->fontButton()->dialogContent());
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(asked->empty());
    // The first family asked for is the one drawn in row 0, which the checks on sample(0) depend
    // on.
    const QString first = asked->front();
    EXPECT_EQ(list->sample(0).family(), "Stand In");
    *arrived = true;
    // The flag changes only what the source would answer. This call is what makes the open list
    // ask again for that family.
    column->fontArrived(first);
    EXPECT_EQ(list->sample(0).family(), first);
    // The source sets no size, so the 18 pixels come from the list and must be applied to the new
    // font as well.
    EXPECT_EQ(list->sample(0).pixelSize(), 18);
}

}  // namespace
}  // namespace atriumtest
