// Dialogs, the form frame, the plain fields and the type and value forms,
// driven with real clicks and keys in a shown window.

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/forms/indicators.hpp"
#include "atrium/forms/layout_fields.hpp"
#include "atrium/forms/type_forms.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/select.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "plinth/overlay_host.hpp"

#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "support/test_server.hpp"

namespace {

using namespace atrium;
using keystone::TypeDetails;
using keystone::Value;
using keystone::ValueType;

// A widget with a size of its own, for dialog placement.
class Block : public QWidget {
public:
    // A plain QWidget without a layout has no valid size hint, so this one supplies the size that
    // a dialog measures its content by.
    explicit Block(QSize size) : size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// Each test gets its own visible, active window. The helpers send most clicks to the window at a
// position rather than to a widget, so whatever lies on top there receives them, as with a real
// mouse.
class FormsTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        window = std::make_unique<QWidget>();
        // The expected dialog positions below are worked out from this 1000 by 700.
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window. If this fails in SetUp, the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        // The theme is shared by the whole process, so a test that turned it dark would otherwise
        // change the colours for those after it.
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
    }

    static void settle() {
        // Handling one event can post others, such as a layout followed by a repaint, hence
        // several rounds.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        // processEvents leaves objects marked by deleteLater alive when no event loop is running,
        // so their deletion is forced here. After settle, a closed dialog's pointer must not be
        // used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // mapTo needs the window to be an ancestor of the widget.
    QPoint at(QWidget* w, QPoint local) { return w->mapTo(window.get(), local); }
    void click(QWidget* w) {
        settle();
        // A failure here leaves only this helper; the calling test goes on unless it wraps the
        // call.
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(w, w->rect().center()));
        settle();
    }
    void clickAt(QPoint p) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p);
        settle();
    }
    // Counts the dialogs over this window as a signed number, so that it compares with plain
    // literals.
    int open() { return int(openDialogs(window.get()).size()); }
    // Picks the entry labelled `label` of an open select's list.
    void pick(lumen::SelectControl* select, const QString& label) {
        click(select);
        auto* list = select->list();
        ASSERT_NE(list, nullptr);
        // Group headings are rows too and may carry the same text as an entry, so they are passed
        // over.
        for (int r = 0; r < int(list->rows().size()); ++r)
            if (!list->rows()[std::size_t(r)].header && list->rowText(r) == label) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(list, list->rowRect(r).center()));
                // The list's overlay goes once its closing has run.
                ASSERT_TRUE(fwtest::waitUntil([&] {
                    settle();
                    // Overlay entries that directly hold a Dialog are meant to stay, for instance
                    // the form the select sits in. Any other visible entry means that the list is
                    // still closing and could catch the next click.
                    for (QWidget* e : plinth::OverlayHost::of(window.get())->entries())
                        if (e->isVisible() && !e->findChild<Dialog*>(QString(), Qt::FindDirectChildrenOnly)) return false;
                    return true;
                }));
                return;
            }
        // Reached only when no row matched, since a match returns above.
        FAIL() << "no entry " << label.toStdString();
    }
    // Replaces the whole text. The keys go straight to the line edit one at a time, so the field
    // sees each stage of the typing.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        settle();
    }
};

TEST_F(FormsTest, DialogsArePlacedByKindAndCloseOnATapOutside) {
    // Each kind with content wider and taller than it allows.
    auto* sheet = showFormDialog(window.get(), new Block({900, 900}));
    settle();
    // The sheet sits at the right edge, at x 740, and runs from y 100 to the bottom: 700 - 100
    // leaves a height of 600. The content's wish for 900 by 900 is cut to that.
    EXPECT_EQ(sheet->geometry(), QRect(1000 - 260, 100, 260, 600));
    EXPECT_EQ(sheet->barrierLabel(), "Form");

    auto* normal = showNormalDialog(window.get(), new Block({900, 900}));
    settle();
    EXPECT_EQ(normal->width(), 560);
    // The height stops 32 short of the window's, at 668.
    EXPECT_EQ(normal->height(), 700 - 32);
    // 0.54 times 255 is 137.7, which rounds to 138.
    EXPECT_EQ(normal->barrier()->grab().toImage().pixelColor(5, 5).alpha(), 138);  // black at 54 %

    auto* helper = showHelperDialog(window.get(), new Block({900, 900}));
    settle();
    EXPECT_EQ(helper->size(), QSize(760, 480));
    EXPECT_EQ(helper->barrierLabel(), "Helper Dialog");
    // Only the centred dialog dims the window: sheets and helper panels leave it as it is.
    EXPECT_EQ(helper->barrier()->grab().toImage().pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(sheet->barrier()->grab().toImage().pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(helper->x(), (1000 - 760) / 2);
    // Between margins of 24 at the top and bottom, 700 - 48 - 480 leaves 172 free. A fifth of that
    // is 34.4, rounded to 34, so the panel starts at y 58, above the middle.
    EXPECT_EQ(helper->y(), 24 + int((700 - 48 - 480) * 0.2 + 0.5));
    EXPECT_EQ(open(), 3);

    // Taps outside close the top one each time.
    clickAt({5, 5});
    EXPECT_EQ(open(), 2);
    clickAt({5, 5});
    EXPECT_EQ(open(), 1);
    clickAt({5, 5});
    EXPECT_EQ(open(), 0);
}

TEST_F(FormsTest, OnceADialogHasClosedItsBarrierNeitherDimsNorTakesTaps) {
    int taps = 0;
    auto* below = new lumen::LumenButton("Below", {.onTap = [&] { ++taps; }}, window.get());
    // The corner is clear of the centred 200 by 200 dialog, so only the barrier can come between
    // the tap and the button.
    below->move(20, 20);
    below->show();
    settle();
    const QColor clear = window->grab().toImage().pixelColor(5, 5);
    auto* dialog = showNormalDialog(window.get(), new Block({200, 200}));
    settle();
    // Makes sure that the barrier did dim this pixel; otherwise the equality after closing would
    // hold for no reason.
    ASSERT_NE(window->grab().toImage().pixelColor(5, 5), clear);
    // No event loop runs between the close and the tap, so the barrier has
    // not been deleted yet.
    dialog->close();
    EXPECT_EQ(window->grab().toImage().pixelColor(5, 5), clear);
    // Sent directly because the click helper settles first, and that would delete the barrier this
    // test wants to find still there.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(below, below->rect().center()));
    EXPECT_EQ(taps, 1);
}

TEST_F(FormsTest, OnlyTheHelperPanelCastsAShadowAndATapOnItStillCloses) {
    // The shadow is a child of the barrier, found by its object name; null means that the dialog
    // has none.
    auto shadowOf = [](Dialog* d) { return d->barrier()->findChild<QWidget*>("DialogShadow"); };
    auto* sheet = showFormDialog(window.get(), new Block({200, 200}));
    auto* normal = showNormalDialog(window.get(), new Block({200, 200}));
    auto* helper = showHelperDialog(window.get(), new Block({300, 200}));
    settle();
    EXPECT_EQ(shadowOf(sheet), nullptr);
    EXPECT_EQ(shadowOf(normal), nullptr);
    QWidget* shadow = shadowOf(helper);
    ASSERT_NE(shadow, nullptr);

    // Darker just below the panel than at the shadow's outer edge, clear beyond it.
    const QImage barrier = helper->barrier()->grab().toImage();
    // The panel's rectangle is used directly on the barrier's image, which is right only while
    // both are measured from the same origin.
    const QRect panel = helper->geometry();
    const int below = barrier.pixelColor(panel.center().x(), panel.bottom() + 4).alpha();
    const int edge = barrier.pixelColor(panel.center().x(), panel.bottom() + 20).alpha();
    EXPECT_GT(below, edge);
    EXPECT_GT(below, 20);
    EXPECT_EQ(barrier.pixelColor(panel.center().x(), panel.bottom() + 40).alpha(), 0);

    // The shadow takes no clicks: a tap on it reaches the barrier and closes the panel.
    const QPointer<Dialog> tapped = helper;
    clickAt({panel.center().x(), panel.bottom() + 8});
    EXPECT_EQ(open(), 2);
    EXPECT_TRUE(!tapped || tapped->closing());
}

TEST_F(FormsTest, CentredDialogsGrowFromTheirCentreOnlyWhileAnimationsAreOn) {
    auto* still = showNormalDialog(window.get(), new Block({300, 200}));
    // Read before any event is handled: with animations off the dialog must have its final place
    // on return from the call. The same rectangle is the target for the animated dialog below.
    const QRect final = still->geometry();
    settle();
    EXPECT_EQ(still->geometry(), final);  // animations off: in place at once
    still->close();
    ASSERT_TRUE(fwtest::waitUntil([&] { return open() == 0; }));

    lumen::setAnimationsEnabled(true);
    auto* growing = showNormalDialog(window.get(), new Block({300, 200}));
    const QRect first = growing->geometry();
    // The first frame is smaller than the end size, which separates growing from a dialog that
    // only fades in.
    EXPECT_LT(first.width(), final.width());
    EXPECT_LT(first.height(), final.height());
    // Halving odd and even sizes can shift the whole-number centre by one pixel.
    EXPECT_LE(std::abs(first.center().x() - final.center().x()), 1);
    EXPECT_LE(std::abs(first.center().y() - final.center().y()), 1);
    const bool grown = fwtest::waitUntil([&] { return growing->geometry() == final; });
    // The animation setting outlives the window, so it is switched back here for the tests that
    // follow.
    lumen::setAnimationsEnabled(false);
    EXPECT_TRUE(grown);
}

TEST_F(FormsTest, SheetsStackAndCancelClosesOnlyTheTopOne) {
    int submitted = 0;
    // The submit action only counts, which lets the test see that the form does not close its
    // sheet by itself.
    auto* lower = new AtriumForm({.onSubmit = [&] { ++submitted; }}, {});
    showFormDialog(window.get(), lower);
    auto* upper = new AtriumForm({}, {});
    // The second sheet is opened from a widget inside the first one and still joins the same
    // window's stack.
    auto* top = showFormDialog(lower, upper);
    settle();
    ASSERT_EQ(open(), 2);
    // The dialogs are listed from the bottom up, so the last is the one on top.
    EXPECT_EQ(openDialogs(window.get()).back(), top);
    click(upper->cancelButton());
    ASSERT_EQ(open(), 1);
    click(lower->submitButton());
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(open(), 1);  // the submit action decides about closing
}

TEST_F(FormsTest, AFormsEmptySpaceShowsTheSheetsSurfaceInTheDarkTheme) {
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    // A single block 40 high leaves most of the tall sheet empty, and that empty part is what is
    // examined.
    auto* form = new AtriumForm({}, {new AtriumModule("Details", {new Block({200, 40})})});
    showFormDialog(window.get(), form);
    settle();
    QWidget* viewport = form->scrollArea()->viewport();
    ASSERT_GT(viewport->height(), 200);
    // The sample lies 20 above the viewport's lower edge, far below the content.
    const QPoint below = viewport->mapTo(window.get(), QPoint(viewport->width() / 2, viewport->height() - 20));
    // The whole window is grabbed, so the colour is what the user sees after all layers are
    // painted, not what the viewport alone would paint.
    EXPECT_EQ(window->grab().toImage().pixelColor(below), lumen::Lumen::darkTheme().surface);
}

TEST_F(FormsTest, ASubmitThatTakesTimeIgnoresFurtherTaps) {
    int runs = 0;
    // Stands for a slow request: the submit runs until the test sets this. The coroutine refers to
    // it and to the counter, so both must outlive the run.
    bool finish = false;
    auto* form = new AtriumForm({.submitLabel = "Create",
                                 .onSubmitAsync =
                                     [&]() -> QCoro::Task<void> {
                                         ++runs;
                                         while (!finish) {
                                             QTimer t;
                                             t.start(5);
                                             // Waiting on a timer hands control back to the event
                                             // loop, so the further clicks are handled while the
                                             // first run is still pending.
                                             co_await t;
                                         }
                                     }},
                                {});
    showFormDialog(window.get(), form);
    click(form->submitButton());
    EXPECT_TRUE(form->busy());
    EXPECT_TRUE(form->submitButton()->loading());
    // These reach the form while it is busy and must not start a second run; the count stays at 1.
    click(form->submitButton());
    click(form->submitButton());
    EXPECT_EQ(runs, 1);
    finish = true;
    ASSERT_TRUE(fwtest::waitUntil([&] { return !form->busy(); }));
    click(form->submitButton());
    // The form accepts submits again once it is idle. finish is still true, so this run passes its
    // loop without waiting.
    EXPECT_EQ(runs, 2);
}

TEST_F(FormsTest, ADialogClosesWhenItsItemGoes) {
    sprig::Subject<bool> gone;
    auto* dialog = showNormalDialog(window.get(), new DeleteDialog("page", "Home", [] {}));
    dialog->closeWhen(gone.stream());
    // The stream may speak without anything being deleted: only true closes the dialog.
    gone.add(false);
    settle();
    EXPECT_EQ(open(), 1);
    gone.add(true);
    settle();
    EXPECT_EQ(open(), 0);
}

TEST_F(FormsTest, DeleteDialogOfAnItemInUseOffersNoDeletion) {
    int deleted = 0;
    // A null action is how the caller says that the item cannot be deleted; it selects the other
    // text and disables the button.
    showDeleteDialog(window.get(), "text style", "Heading", nullptr);
    auto dialogs = openDialogs(window.get());
    ASSERT_EQ(dialogs.size(), 1u);
    auto* content = static_cast<DeleteDialog*>(dialogs.front()->content());
    // The kind is given in lower case; the title capitalizes its words while the body uses it as
    // it was passed.
    EXPECT_EQ(content->title(), "Delete Text Style");
    EXPECT_EQ(content->bodyText(),
              "The text style Heading cannot be deleted because it is currently in use. Please make sure to delete all "
              "references to it before trying again.");
    settle();
    EXPECT_EQ(dialogs.front()->width(), 200 + 4);
    EXPECT_FALSE(content->deleteButton()->isEnabled());
    click(content->deleteButton());
    EXPECT_EQ(open(), 1);
    click(content->closeButton());
    EXPECT_EQ(open(), 0);

    showDeleteDialog(window.get(), "page", "Home", [&] { ++deleted; });
    // This is a new dialog, and the content used before was closed with the old one, so it is
    // fetched again.
    content = static_cast<DeleteDialog*>(openDialogs(window.get()).front()->content());
    EXPECT_EQ(content->bodyText(), "You are about to delete page Home. Deleting will permanently remove it from the layout.");
    // Here the button runs the action and closes the dialog itself, unlike a form's submit.
    click(content->deleteButton());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(open(), 0);
}

TEST_F(FormsTest, IndicatorsNameTheirSubject) {
    // The look that was built and the one expected, compared as a whole: label, message and colour
    // together.
    struct Case {
        IndicatorLook look;
        IndicatorLook want;
    };
    const Case cases[] = {
        {AtriumIndicators::apiMethodLook(keystone::ApiMethod::patch),
         {"PATCH", "This request uses the PATCH method.", QColor(0x6E, 0x79, 0xFF)}},
        {AtriumIndicators::apiMethodLook(keystone::ApiMethod::delete_),
         {"DELETE", "This request uses the DELETE method.", QColor(0xF9, 0x41, 0x44)}},
        {AtriumIndicators::variableLook(ApiValueType::form, "token"),
         {"VARIABLE", "This form parameter is assigned from the token variable.", QColor(0x1F, 0xA2, 0xFF)}},
        {AtriumIndicators::invitedLook(std::nullopt),
         {"INVITED", "This member has been invited to this organization", QColor(0xF7, 0xB8, 0x01)}},
        {AtriumIndicators::invitedLook(QString("Ada")),
         {"INVITED", "This member has been invited to this organization by Ada", QColor(0xF7, 0xB8, 0x01)}},
    };
    // Prints the expected message on a failure, since the loop alone would not tell which case it
    // was.
    for (const auto& c : cases) EXPECT_EQ(c.look, c.want) << c.want.message.toStdString();
}

TEST_F(FormsTest, NumberFieldsKeepOnlyNumbersThatFit) {
    // One paste into a fresh field. The last member is the value reported at the end; where the
    // text is not yet a number, such as "-" or ".", that is the starting value.
    struct Case {
        NumberKind kind;
        NumberValue start;
        QString typed;  // pasted over the whole text
        QString shown;
        NumberValue reported;
    };
    // Text is kept up to the first character that cannot belong to the number: "12a3" gives 12 and
    // "1.2.3" gives 1.2. The smallest 64-bit integer must be accepted although its digits without
    // the sign would be one too large.
    const Case cases[] = {
        {NumberKind::integer, std::int64_t(5), "12a3", "12", std::int64_t(12)},
        {NumberKind::integer, std::int64_t(5), "-", "-", std::int64_t(5)},  // the value it was built with
        {NumberKind::integer, std::int64_t(5), "x", "", std::int64_t(5)},
        {NumberKind::double_, 5.0, "1.2.3", "1.2", 1.2},
        {NumberKind::double_, 5.0, ".", ".", 5.0},
        // Beyond 64 bits: the edit is refused, nothing wraps.
        {NumberKind::integer, std::int64_t(7), "99999999999999999999", "7", std::int64_t(7)},
        {NumberKind::integer, std::int64_t(7), "-9223372036854775808", "-9223372036854775808",
         std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        std::vector<NumberValue> reports;
        auto* field = new BasicNumberField(c.kind, c.start, [&](const NumberValue& v) { reports.push_back(v); });
        field->setParent(window.get());
        field->setGeometry(10, 10, 200, 40);
        field->show();
        settle();
        field->field()->lineEdit()->setFocus();
        field->field()->lineEdit()->selectAll();
        // Pasted, as a user would.
        QGuiApplication::clipboard()->setText(c.typed);
        // A paste arrives as a single edit, so the field has to judge the whole text at once and
        // cannot rely on refusing one key at a time.
        QTest::keyClick(field->field()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        settle();
        EXPECT_EQ(field->text(), c.shown) << c.typed.toStdString();
        // When the shown text equals the starting one, the edit was refused and a report is
        // optional; if there is one, it must carry the old value.
        if (c.shown != numberText(c.start)) {
            ASSERT_FALSE(reports.empty()) << c.typed.toStdString();
            EXPECT_EQ(reports.back(), c.reported) << c.typed.toStdString();
        } else {
            for (const auto& r : reports) EXPECT_EQ(r, c.reported);
        }
        // The fields of all cases use the same rectangle, so each is removed before the next is
        // shown.
        delete field;
    }
    EXPECT_EQ(numberText(3.0), "3");
    EXPECT_EQ(numberText(2.5), "2.5");
}

TEST_F(FormsTest, DurationsChangeUnitWithoutChangingTheirLength) {
    std::vector<keystone::DurationData> reports;
    // 90,000,000 microseconds in seconds, hence the 90 below.
    auto* field = new DurationInput({90'000'000, keystone::DurationUnit::seconds},
                                    [&](const keystone::DurationData& d) { reports.push_back(d); });
    field->setParent(window.get());
    field->setGeometry(10, 10, 300, 40);
    field->show();
    EXPECT_EQ(field->number()->text(), "90");
    pick(field->unit(), "min");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (keystone::DurationData{90'000'000, keystone::DurationUnit::minutes}));
    // Gives the report back as an owner would. 90 seconds then read as 1 whole minute, though the
    // length is unchanged.
    field->setValue(reports.back());
    EXPECT_EQ(field->number()->text(), "1");
    type(field->number()->field()->lineEdit(), "2");
    // Typing does set a new length: 2 minutes are 120,000,000 microseconds, and the half minute
    // that was not shown is gone.
    EXPECT_EQ(reports.back(), (keystone::DurationData{120'000'000, keystone::DurationUnit::minutes}));

    // More days than 64 bits of microseconds hold are refused as typed.
    field->setValue({0, keystone::DurationUnit::days});
    // Remembers where the new reports begin, so the loop below looks only at those from this
    // typing.
    const auto before = reports.size();
    type(field->number()->field()->lineEdit(), "200000000");  // 106,751,991 days fit
    // 20,000,000 days are about 1.7e18 microseconds and fit. The ninth digit would make it 1.7e19,
    // above the limit of about 9.2e18, so that key alone is refused.
    EXPECT_EQ(field->number()->text(), "20000000");
    // A product that wrapped around could turn negative, so no stage of the typing may report one
    // below zero.
    for (auto i = before; i < reports.size(); ++i) EXPECT_GE(reports[i].duration, 0);
    EXPECT_EQ(reports.back().durationValue(), 20000000);
}

TEST_F(FormsTest, AValueThatIsNotRequiredClearsToNoneAndAddsTheDefault) {
    std::vector<std::optional<Value>> reports;
    // The false marks the value as not required, which is what gives the field its clear button.
    TypeDetails optionalText = keystone::NormalTypeDetails{ValueType::string, false, std::nullopt, std::nullopt};
    auto* field = LayoutFields::multi({}, "Title", [&](const std::optional<Value>& v) { reports.push_back(v); },
                                      optionalText, Value(keystone::StringValue{"Hi"}));
    field->setParent(window.get());
    field->setGeometry(10, 10, 300, 40);
    field->show();
    ASSERT_NE(field->clearButton(), nullptr);
    click(field->clearButton());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), std::nullopt);
    // The field shows its add button once it holds no value, so the empty value is set the way an
    // owner would after the report.
    field->setValue(std::nullopt);
    settle();
    ASSERT_NE(field->addButton(), nullptr);
    EXPECT_NE(field->addBox(), nullptr);
    click(field->addButton());
    ASSERT_EQ(reports.size(), 2u);
    // Adding gives the type's default, an empty text; the earlier "Hi" does not return.
    EXPECT_EQ(reports.back(), Value(keystone::StringValue{""}));

    // Disabled: neither button acts.
    auto* locked = LayoutFields::multi({}, "Title", [&](const std::optional<Value>& v) { reports.push_back(v); },
                                       optionalText, Value(keystone::StringValue{"Hi"}), false);
    locked->setParent(window.get());
    locked->setGeometry(10, 60, 300, 40);
    locked->show();
    settle();
    // The click goes through the window to the clear button of the disabled field. The count of
    // two covers both fields, as they share the list of reports.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      at(locked->clearButton(), locked->clearButton()->rect().center()));
    settle();
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FormsTest, TypeSelectOffersWhatTheFlagsAllow) {
    keystone::Structure user = keystone::Structure::empty(keystone::StructureType::type, "layout_1");
    user.name = "User";
    // Flattens the offer into one line, with group headings in brackets and single entries bare,
    // so a test can compare order and grouping at once.
    auto labels = [](const std::vector<lumen::LumenSelectItem<std::string>>& items) {
        QStringList out;
        for (const auto& i : items) {
            if (const auto* s = i.asSingle()) out << s->label;
            else out << "[" + i.asGroup()->label + "]";
        }
        return out.join(",");
    };
    EXPECT_EQ(labels(typeSelectItems({user}, {.allowList = true})), "List,[Primitives],[Types]");
    // The structure is passed in as before, but the primitive-only flag removes its group. With no
    // structures the group is missing too, rather than empty.
    EXPECT_EQ(labels(typeSelectItems({user}, {.primitiveOnly = true, .allowList = true})), "List,[Primitives]");
    EXPECT_EQ(labels(typeSelectItems({}, {})), "[Primitives]");
    // getItems takes the entries out of their groups, leaving the labels in the order they are
    // offered.
    const auto primitives = lumen::getItems(typeSelectItems({}, {.allowFile = true, .properties = true}));
    QStringList names;
    for (const auto& p : primitives) names << p.label;
    EXPECT_EQ(names.join(","), "String,Integer,Double,Boolean,DateTime,Duration,Color,File");

    // Choosing keeps the required flag of the draft.
    const TypeDetails optionalList = TypeDetails::listOf(TypeDetails::empty(ValueType::string), false);
    EXPECT_EQ(chooseType(optionalList, "integer", {}),
              TypeDetails(keystone::NormalTypeDetails{ValueType::integer, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(chooseType(TypeDetails::listOf(TypeDetails::empty(ValueType::string)), "integer", {}),
              TypeDetails::empty(ValueType::integer));
    // An id that is neither a primitive nor a known structure leaves the draft as it was.
    EXPECT_EQ(chooseType(TypeDetails::empty(ValueType::string), "struct_gone", {}), TypeDetails::empty(ValueType::string));
    // A type whose structure is gone matches no entry, so the select has nothing to mark.
    EXPECT_EQ(typeSelectValue(TypeDetails(keystone::NormalTypeDetails{ValueType::type, true, "struct_gone", std::nullopt}), {}),
              std::nullopt);
}

TEST_F(FormsTest, ChoosingListThenUpdateGivesAListType) {
    std::vector<TypeDetails> reports;
    auto* field = new TypePicker({}, TypeDetails::empty(ValueType::integer),
                                [&](const TypeDetails& t) { reports.push_back(t); }, {.allowList = true});
    field->setParent(window.get());
    field->setGeometry(10, 10, 300, 30);
    field->show();
    EXPECT_EQ(field->box()->text(), "Integer");
    click(field->box());
    auto dialogs = openDialogs(window.get());
    ASSERT_EQ(dialogs.size(), 1u);
    auto* form = static_cast<TypeDetailsForm*>(dialogs.front()->content());
    // isVisibleTo asks whether the field would show together with its form, so the answer does not
    // depend on the window's state.
    EXPECT_FALSE(form->listTypeField()->isVisibleTo(form));
    pick(form->typeSelect(), "List");
    EXPECT_TRUE(form->listTypeField()->isVisibleTo(form));
    // The item type starts at String; the Integer held before is not carried into the list.
    EXPECT_EQ(form->listTypeField()->box()->text(), "String");
    EXPECT_TRUE(reports.empty());  // nothing reaches the caller before "Update"
    click(form->form()->submitButton());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front(), TypeDetails::listOf(TypeDetails::empty(ValueType::string)));
    EXPECT_EQ(open(), 0);

    // Cancel drops the draft.
    click(field->box());
    // The form of the first opening went with its dialog, so the one now open has to be fetched.
    form = static_cast<TypeDetailsForm*>(openDialogs(window.get()).front()->content());
    pick(form->typeSelect(), "Boolean");
    click(form->form()->cancelButton());
    // Still the one report from the update before: the Boolean picked here never left the form.
    EXPECT_EQ(reports.size(), 1u);
}

// The forms keep their drafts in plain records that repaint nothing: every
// select and yes/no choice of a form must show what it reported by itself.
TEST_F(FormsTest, EveryFormSelectAndChoiceShowsTheValueItReports) {
    using Item = lumen::LumenSelectItem<std::string>;
    QString reported;
    // Each widget gets a row of its own, since they all remain in the window until the test ends
    // and must not cover one another.
    auto place = [&](QWidget* w, int y) {
        w->setParent(window.get());
        w->setGeometry(10, y, 320, 40);
        w->show();
        settle();
        return w;
    };
    // make builds the widget and returns the select inside it, pick is the label to choose and
    // sent is the text that the callback should leave in reported.
    struct SelectCase {
        const char* what;
        std::function<lumen::SelectControl*()> make;
        QString pick;
        QString sent;
    };
    const SelectCase selects[] = {
        {"a labelled select",
         [&] {
             auto* label = AtriumFields::select<std::string>(
                 {Item::single("Editor", "editor"), Item::single("Viewer", "viewer"), Item::single("Owner", "owner")},
                 "Role", [&](const std::string& v) { reported = QString::fromStdString(v); }, std::string("editor"));
             place(label, 10);
             return static_cast<lumen::SelectControl*>(label->child());
         },
         "Owner", "owner"},
        {"a duration's unit",
         [&] {
             // Unit and length go into one string, so a change of unit that also altered the
             // length would show up.
             auto* d = new DurationInput({90'000'000, keystone::DurationUnit::seconds},
                                         [&](const keystone::DurationData& v) {
                                             reported = durationUnitLabel(v.unit) + " " + QString::number(v.duration);
                                         });
             place(d, 60);
             return static_cast<lumen::SelectControl*>(d->unit());
         },
         "min", "min 90000000"},
        {"a select with a search field",
         [&] {
             auto* label = AtriumFields::select<std::string>({Item::single("admin", "ev_a"), Item::single("guest", "ev_g")},
                                                            "Value", [&](const std::string& v) { reported = QString::fromStdString(v); },
                                                            std::string("ev_a"), true);
             place(label, 110);
             return static_cast<lumen::SelectControl*>(label->child());
         },
         "guest", "ev_g"},
    };
    for (const auto& c : selects) {
        SCOPED_TRACE(c.what);
        reported.clear();
        lumen::SelectControl* select = c.make();
        // pick can fail fatally inside itself; without this wrapper the test would go on with a
        // list that is still open.
        ASSERT_NO_FATAL_FAILURE(pick(select, c.pick));
        EXPECT_EQ(reported, c.sent);
        EXPECT_EQ(select->label(), c.pick) << "the field still reads the old entry";
        // The index is dereferenced in the next check, so an empty one has to stop the test here.
        ASSERT_TRUE(select->chosenIndex().has_value());
        EXPECT_EQ(select->entries().entries[std::size_t(*select->chosenIndex())].label, c.pick);
    }

    // Yes/no choices: the tab tapped is the one marked.
    struct ChoiceCase {
        const char* what;
        std::function<lumen::LumenTabs*()> make;
    };
    // Empty until a choice reports, so a tap that reports nothing is not mistaken for "no".
    std::optional<bool> said;
    const ChoiceCase choices[] = {
        {"a labelled yes/no",
         [&] {
             auto* label = AtriumFields::boolean(std::nullopt, "Default", [&](bool v) { said = v; }, true);
             place(label, 160);
             return static_cast<lumen::LumenTabs*>(label->child());
         }},
        {"a boolean value",
         [&] {
             auto* multi = LayoutFields::multi({}, "Value",
                                               [&](const std::optional<Value>& v) {
                                                   // The checks run from left to right, so the value is
                                                   // read only when there is one and it is a boolean.
                                                   said = v && v->getIf<keystone::BooleanValue>() &&
                                                          v->getIf<keystone::BooleanValue>()->value;
                                               },
                                               TypeDetails::empty(ValueType::boolean), Value(keystone::BooleanValue{true}));
             place(multi, 210);
             // The tabs lie somewhere inside the field and are found by type.
             return multi->findChild<lumen::LumenTabs*>();
         }},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.what);
        said.reset();
        lumen::LumenTabs* tabs = c.make();
        ASSERT_NE(tabs, nullptr);
        // Starting on yes makes the tap on the second tab a real change.
        ASSERT_EQ(tabs->value(), QVariant(true));
        click(tabs->tab(1));  // "No"
        EXPECT_EQ(said, std::optional(false));
        EXPECT_EQ(tabs->value(), QVariant(false));
    }
}

TEST_F(FormsTest, AFieldOfAReopenedFormShowsTheStoredNumberAndTheTypeChosen) {
    // Built for the type's default, then given the stored value: 18, not 0.
    std::vector<std::optional<Value>> reports;
    auto* count = LayoutFields::multi({}, "Value", [&](const std::optional<Value>& v) { reports.push_back(v); },
                                      TypeDetails::empty(ValueType::integer), Value(keystone::IntegerValue{0}));
    count->setParent(window.get());
    count->setGeometry(10, 10, 300, 40);
    count->show();
    // The value comes in after the field is built, and the editor already on screen has to take it
    // over.
    count->setValue(Value(keystone::IntegerValue{18}));
    auto* number = count->findChild<BasicNumberField*>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "18");
    // No callback is needed, as only the shown text is examined. The 2.5 also shows that a double
    // is not cut to a whole number.
    auto* ratio = LayoutFields::multi({}, "Value", {}, TypeDetails::empty(ValueType::double_), Value(keystone::DoubleValue{0}));
    ratio->setParent(window.get());
    ratio->show();
    ratio->setValue(Value(keystone::DoubleValue{2.5}));
    EXPECT_EQ(ratio->findChild<BasicNumberField*>()->text(), "2.5");
    type(number->field()->lineEdit(), "42");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), Value(keystone::IntegerValue{42}));
    // The text has to stay as typed although nobody sets the reported value back.
    EXPECT_EQ(number->text(), "42");

    // The type picker shows the type its form handed over on "Update".
    auto* picker = new TypePicker({}, TypeDetails::empty(ValueType::string), {}, {});
    picker->setParent(window.get());
    picker->setGeometry(10, 60, 300, 30);
    picker->show();
    click(picker->box());
    auto* form = static_cast<TypeDetailsForm*>(openDialogs(window.get()).front()->content());
    pick(form->typeSelect(), "Integer");
    EXPECT_EQ(form->typeSelect()->label(), "Integer");
    click(form->form()->submitButton());
    EXPECT_EQ(picker->box()->text(), "Integer");
}

TEST_F(FormsTest, ALongFieldMessageInASheetWrapsWhole) {
    // The validator rejects any text, so the message is certain to appear whatever the field
    // holds.
    auto* name = AtriumFields::string("Name", {}, "users",
                                      {.validator = [](const QString&) -> std::optional<QString> {
                                          return QStringLiteral("API Group name must be in PascalCase");
                                      }});
    auto* form = new AtriumForm({.submitLabel = "Create"}, {new AtriumModule("API Group", {name})});
    showFormDialog(window.get(), form);
    settle();
    auto* field = static_cast<StringField*>(name->child())->field();
    EXPECT_FALSE(field->validate());
    // The message needs more room, and the sheet is laid out again only when its events are
    // handled; measured earlier, the heights would be the old ones.
    settle();
    QLabel* message = field->errorLabel();
    ASSERT_TRUE(message->isVisible());
    // heightForWidth is the height the wrapped text needs at its present width, so a smaller label
    // would cut off lines.
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "the message is cut";
    // Both lower edges are converted to the form's coordinates, as the message and the row have
    // different parents.
    EXPECT_LE(message->mapTo(form, QPoint(0, message->height())).y(), name->mapTo(form, QPoint(0, name->height())).y())
        << "the message runs out of its row";
    EXPECT_GE(name->height(), name->heightForWidth(name->width()));
}

TEST_F(FormsTest, ListValueFormAppendsDefaultItems) {
    std::vector<std::vector<std::optional<Value>>> reports;
    auto* form = new ListValueForm({}, TypeDetails::empty(ValueType::integer), {},
                                   [&](const ListValueForm::Items& items) { reports.push_back(items); });
    showFormDialog(window.get(), form);
    // The button may move down as items are added. The click helper settles and works out the
    // position anew each time, so all three clicks meet it.
    for (int i = 0; i < 3; ++i) click(form->addButton());
    ASSERT_EQ(form->fields().size(), 3u);
    auto* third = form->fields()[2];
    EXPECT_EQ(static_cast<lumen::LumenLabel*>(third->control())->nameLabel()->text(), "Value 3");
    click(form->form()->submitButton());
    ASSERT_EQ(reports.size(), 1u);
    // The parentheses matter: they ask for three copies of the value, while braces would list 3
    // and the value as elements.
    EXPECT_EQ(reports.front(), (ListValueForm::Items(3, Value(keystone::IntegerValue{0}))));
}

}  // namespace
