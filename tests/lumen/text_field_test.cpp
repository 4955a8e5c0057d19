/*
 * Drives text fields in a real window with mouse and key events, and compares both what they
 * report and what they paint. SetUp gives each test a new window with a second plain input, where
 * the focus can go when it leaves a field. A test places its field, then calls show, which waits
 * for the window to become active, and after that clicks and types. The text lives in a controller
 * held by the test: typing writes to it, and the owner's own changes come back into the input. The
 * last test does the same for the rename field, which commits its name through a callback.
 */
#include "lumen/components/text_field.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace lumen;

class TextFieldTest : public LumenTest {
protected:
    void SetUp() override {
        LumenTest::SetUp();
        fresh();
    }
    // A new window with another input to move the focus to.
    void fresh() {
        // The old window is deleted together with its children, so pointers to earlier fields are
        // dead after this call, and the other input has to be made anew.
        window = std::make_unique<QWidget>();
        window->resize(420, 260);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 220, 100, 24);
    }
    // The window and its fields go before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        window.reset();
        LumenTest::TearDown();
    }
    template <typename W>
    W* place(W* w, QPoint at = {20, 20}, int width = 240) {
        // Reparenting puts a widget at (0, 0) of its new parent, so it has to come before move.
        w->setParent(window.get());
        w->move(at);
        // A widget whose height does not depend on its width answers -1 here, and then the size
        // hint is used.
        w->resize(width, w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height());
        return w;
    }
    // The other input holds the focus at first, unless a field takes it itself.
    void show(bool focusOther = true) {
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, so clicking and typing have to wait for this. The
        // ASSERT macros also require the helper to return void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (focusOther && other) other->setFocus();
    }
    QWindow* handle() const { return window->windowHandle(); }
    // The event goes to the native window rather than to the widget, so Qt finds the target
    // itself, as it does for a user's click.
    void click(QWidget* w, QPoint local) { QTest::mouseClick(handle(), Qt::LeftButton, {}, w->mapTo(window.get(), local)); }
    void clickInto(LumenTextField* f) { click(f, f->boxRect().center()); }
    QImage grab() { return window->grab().toImage(); }
    QColor pixel(QWidget* w, QPoint local) { return grab().pixelColor(w->mapTo(window.get(), local)); }
    // The default tolerance leaves room for blended pixels; single checks narrow it to 3 or widen
    // it to 60.
    static bool near(const QColor& a, const QColor& b, int tolerance = 30) { return distance(a, b) <= tolerance; }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    TextController text{QStringLiteral("Ada")};
};

TEST_F(TextFieldTest, FillAndOutlineFollowEnabledFocusErrorAndPropertiesLook) {
    const LumenColors& c = Lumen::lightTheme();
    const QColor none = Qt::transparent;
    struct Case {
        const char* name;
        bool enabled, properties, focus, error;
        QColor fill, outline, text;
    };
    // Focus wins over an error: the focused error row expects the primary outline, not the red
    // one. The properties look expects no outline, even when focused and in error.
    const Case cases[] = {
        {"rest", true, false, false, false, c.background, c.border.base, c.text.primary},
        {"disabled", false, false, false, false, c.widget.base, c.border.base, c.text.tertiary},
        {"focused", true, false, true, false, c.background, c.primary.base, c.text.primary},
        {"error", true, false, false, true, c.background, c.basic.red, c.text.primary},
        {"focused error", true, false, true, true, c.background, c.primary.base, c.text.primary},
        {"properties", true, true, false, false, c.widget.base, none, c.text.primary},
        {"properties focused error", true, true, true, true, c.widget.base, none, c.text.primary},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        auto* f = place(new LumenTextField(&text, {.enabled = k.enabled,
                                                   .validator = [] { return std::optional<QString>("Required"); },
                                                   .decoration = {.size = WidgetSize::small},
                                                   .properties = k.properties}));
        // The validator fails each time it runs, but it is not asked until validate() is called,
        // so the rows without an error stay free of one.
        if (k.error) f->validate();
        show();
        if (k.focus) clickInto(f);
        ASSERT_EQ(f->isEditing(), k.focus);
        EXPECT_EQ(f->fillColor(), k.fill);
        EXPECT_EQ(f->outlineColor(), k.outline);
        EXPECT_EQ(f->textColor(), k.text);
        // What is painted: the fill inside the box, the outline on its left edge.
        EXPECT_TRUE(near(pixel(f, {3, f->boxRect().height() - 3}), k.fill)) << pixel(f, {3, 20}).name().toStdString();
        // Column 0 holds the outline. Where the expected outline has alpha 0, the edge is compared
        // with the window's own colour instead.
        const QColor edge = pixel(f, {0, f->boxRect().height() / 2});
        const QColor under = window->palette().color(QPalette::Window);
        EXPECT_TRUE(near(edge, k.outline.alpha() ? k.outline : under, 60)) << edge.name().toStdString();
        // A disabled widget takes its colours from the palette's Disabled group, so the group has
        // to be chosen to match the case.
        EXPECT_EQ(f->lineEdit()->palette().color(k.enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text), k.text);
    }
}

// Pages put their fields in scroll areas that carry a style sheet, which hands
// every input below them to Qt's style-sheet style: the input must still show
// the field's fill, not a base of its own.
TEST_F(TextFieldTest, InputShowsTheFieldFillInsideAStyledScrollArea) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        for (const bool oneLine : {true, false}) {
            SCOPED_TRACE(std::string(mode == ThemeMode::light ? "light" : "dark") + (oneLine ? " one line" : " lines"));
            fresh();
            Theme::instance().setMode(mode);
            auto* scroll = new QScrollArea(window.get());
            scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
            scroll->setGeometry(0, 0, 400, 200);
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            // A limit of 1 gives the single-line input, and no limit gives the one that takes
            // several lines.
            auto* f = new LumenTextField(nullptr, {.decoration = {.maxLines = oneLine ? std::optional<int>(1) : std::nullopt}});
            column->addWidget(f);
            column->addStretch();
            scroll->setWidgetResizable(true);
            // The scroll area takes ownership of the page and belongs to the window itself, so the
            // next fresh() frees them all.
            scroll->setWidget(page);
            show();
            QWidget* input = f->editor();
            // The field is empty, so its centre shows bare fill. The tolerance is 3 instead of 30,
            // because a base that differs by a few shades of grey has to fail.
            const QColor inside = pixel(input, input->rect().center());
            EXPECT_TRUE(near(inside, f->fillColor(), 3)) << inside.name().toStdString();
        }
    }
}

TEST_F(TextFieldTest, BoxHeightAndErrorTextFollowSize) {
    struct Case {
        WidgetSize size;
        bool properties;
        qreal padY;
        int errorPx;
    };
    // The small property look is 30 high, as every other control of a property row.
    for (const Case& k : {Case{WidgetSize::small, false, 12.5, 12}, Case{WidgetSize::small, true, 6, 12},
                          Case{WidgetSize::medium, false, 16.5, 12}, Case{WidgetSize::large, false, 16.5, 14}}) {
        SCOPED_TRACE(toString(k.size).toStdString());
        LumenTextField f(&text, {.validator = [] { return std::optional<QString>("Too short"); },
                                 .decoration = {.size = k.size},
                                 .properties = k.properties});
        // The expected height is the padding above and below plus one text line rounded up. The
        // small property look fixes that line at 18, as 2 * 6 + 18 = 30, so the plain small field
        // comes to 2 * 12.5 + 18 = 43.
        const qreal line = std::ceil(QFontMetricsF(textStyle(k.size, &f).font).lineSpacing());
        EXPECT_EQ(f.heightForWidth(200), int(std::round(2 * k.padY + line)));
        if (k.properties && k.size == WidgetSize::small) {
            EXPECT_EQ(f.heightForWidth(200), 30);
        }
        // validate() returns false when the validator gives a message, and keeps that message for
        // errorText() and the label.
        EXPECT_FALSE(f.validate());
        EXPECT_EQ(f.errorText(), QString("Too short"));
        EXPECT_EQ(f.errorLabel()->font().pixelSize(), k.errorPx);
        EXPECT_EQ(f.errorLabel()->palette().color(QPalette::WindowText), Lumen::lightTheme().basic.red);
        // errorPx is a font size, and a line of text plus its gap takes more than that, so the
        // growth is only checked from below.
        EXPECT_GT(f.heightForWidth(200), int(std::round(2 * k.padY + line)) + k.errorPx);
    }
}

TEST_F(TextFieldTest, ErrorIsPaintedInRedBelowTheBox) {
    auto* f = place(new LumenTextField(&text, {.validator = [] { return std::optional<QString>("Enter a name"); },
                                               .decoration = {.size = WidgetSize::large},
                                               .autovalidate = true}));
    show();
    ASSERT_TRUE(f->errorText());  // before any typing
    // The height is asked for again once the error is known to be there, so that the strip
    // searched below has its full size.
    f->resize(240, f->heightForWidth(240));
    // bottom() is the last row inside the box, so adding 2 skips one row and keeps the outline out
    // of the search.
    const QRect below(f->mapTo(window.get(), QPoint(0, f->boxRect().bottom() + 2)), QSize(240, f->height() - f->boxRect().height() - 2));
    EXPECT_TRUE(near(strongestInk(grab(), window->palette().color(QPalette::Window), below), Lumen::lightTheme().basic.red, 60));
}

TEST_F(TextFieldTest, TypingWritesTheControllerAndReportsChangeSubmitAndFocusLoss) {
    int changes = 0, submits = 0;
    std::vector<bool> focus;
    auto* f = place(new LumenTextField(&text, {.onChanged = [&] { ++changes; },
                                               .onFocusChange = [&](bool on) { focus.push_back(on); },
                                               .onFieldSubmitted = [&] { ++submits; }}));
    show();
    clickInto(f);
    ASSERT_TRUE(f->isEditing());
    EXPECT_TRUE(focus.empty());  // gaining focus is not reported
    // The click may leave the cursor anywhere in the text. Moving it to the end, without
    // selecting, makes the two typed letters turn "Ada" into "Adaba", with one change reported for
    // each.
    f->lineEdit()->end(false);
    QTest::keyClicks(f->lineEdit(), "ba");
    EXPECT_EQ(text.text(), "Adaba");
    EXPECT_EQ(changes, 2);
    QTest::keyClick(f->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    // The owner's own change is shown, and is no user edit.
    text.setText("Grace");
    EXPECT_EQ(f->lineEdit()->text(), "Grace");
    EXPECT_EQ(changes, 2);
    click(other, {5, 5});
    // The list holds a single false: the loss is reported once, and the gain from the first click
    // left no entry.
    EXPECT_EQ(focus, std::vector<bool>{false});
}

TEST_F(TextFieldTest, InputFormattersDecideWhatIsEntered) {
    TextController number;
    auto* f = place(new LumenTextField(&number, {.inputFormatters = {input_formatters::digitsOnly(),
                                                                     input_formatters::lengthLimit(4)}}));
    show();
    clickInto(f);
    // The letters and the dash are turned away and 1, 2, 3 and 4 are taken; the last 5 would be a
    // fifth character, so the length limit refuses it.
    QTest::keyClicks(f->lineEdit(), "1a2-3b45");
    EXPECT_EQ(number.text(), "1234");
    EXPECT_EQ(f->lineEdit()->text(), "1234");
    // Refused keys must not move the cursor, which stays behind the fourth digit.
    EXPECT_EQ(f->lineEdit()->cursorPosition(), 4);
}

TEST_F(TextFieldTest, AFieldWithoutLineLimitGrowsLineByLine) {
    TextController notes("one");
    auto* f = place(new LumenTextField(&notes, {.decoration = {.size = WidgetSize::small, .maxLines = std::nullopt}}));
    // Both fields share one controller, so what is typed into the first also reaches the capped
    // one.
    auto* capped = place(new LumenTextField(&notes, {.decoration = {.size = WidgetSize::small, .maxLines = 2}}), {20, 120});
    show();
    const int oneLine = f->heightForWidth(240);
    ASSERT_NE(f->textEdit(), nullptr);
    f->textEdit()->setFocus();
    // The cursor has to stand behind "one", or the first Return would break the text at another
    // place.
    f->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(f->textEdit(), Qt::Key_Return);  // a new line, not a submit
    QTest::keyClicks(f->textEdit(), "two");
    QTest::keyClick(f->textEdit(), Qt::Key_Return);
    QTest::keyClicks(f->textEdit(), "three");
    EXPECT_EQ(notes.text(), "one\ntwo\nthree");
    const qreal line = std::ceil(QFontMetricsF(textStyle(WidgetSize::small, f).font).lineSpacing());
    EXPECT_EQ(f->lineCount(), 3);
    // Three lines add two line heights to the one-line field. The capped field stops at two lines
    // and so adds one, although its text has three.
    EXPECT_EQ(f->heightForWidth(240), oneLine + int(2 * line));
    EXPECT_EQ(capped->lineCount(), 2);
    EXPECT_EQ(capped->heightForWidth(240), oneLine + int(line));
}

TEST_F(TextFieldTest, CursorIsDrawnInThePrimaryColour) {
    TextController empty;
    auto* f = place(new LumenTextField(&empty, {.validator = [] { return std::optional<QString>("Required"); },
                                                .decoration = {.size = WidgetSize::large}}));
    // The field is put in error first, so a cursor that took the error's red would fail the check.
    f->validate();
    show();
    clickInto(f);
    ASSERT_TRUE(f->isEditing());
    // The outline of a focused field is primary as well, so the scan is kept to the input's own
    // rect. With no text in it, the first 12 columns can only show the cursor there.
    const QRect editor(f->lineEdit()->mapTo(window.get(), QPoint(0, 0)), f->lineEdit()->size());
    const QImage image = grab();
    int primary = 0;
    for (int x = editor.left(); x < editor.left() + 12; ++x)
        for (int y = editor.top(); y <= editor.bottom(); ++y)
            if (near(image.pixelColor(x, y), Lumen::lightTheme().primary.base, 12)) ++primary;
    EXPECT_GE(primary, 8);  // a vertical bar of the primary colour at the start of the empty input
}

TEST_F(TextFieldTest, ThemeChangeRecoloursTheInput) {
    auto* f = place(new LumenTextField(&text));
    show();
    // No events are processed between this call and the checks, so the new colours must be in
    // place when setMode returns.
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(f->lineEdit()->palette().color(QPalette::Active, QPalette::Text), Lumen::darkTheme().text.primary);
    EXPECT_EQ(f->fillColor(), Lumen::darkTheme().background);
}

TEST_F(TextFieldTest, TabMovesFromFieldToField) {
    TextController second;
    auto* a = place(new LumenTextField(&text));
    auto* b = place(new LumenTextField(&second), {20, 120});
    show();
    clickInto(a);
    ASSERT_TRUE(a->isEditing());
    // Keys go to the widget that really has the focus, which is the input inside the field and not
    // the field itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(b->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(a->isEditing());
}

TEST_F(TextFieldTest, AFieldDisabledWhileFocusedTakesTheFocusBackWhenEnabledUnlessItMovedOn) {
    auto* f = place(new LumenTextField(&text));
    show();
    clickInto(f);
    ASSERT_TRUE(f->isEditing());
    // Qt takes the focus away from a widget that is disabled and does not give it back, so the
    // field itself has to remember that it had it.
    f->setEnabled(false);  // a request under way
    EXPECT_FALSE(f->isEditing());
    f->setEnabled(true);
    EXPECT_TRUE(f->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), f->lineEdit());

    // A whole form disabled around it, and the user moves on meanwhile.
    window->setEnabled(false);
    window->setEnabled(true);
    EXPECT_TRUE(f->isEditing());
    f->setEnabled(false);
    click(other, {5, 5});
    ASSERT_TRUE(other->hasFocus());
    // The focus was lost by disabling here too, but the click gave it to the other input since,
    // and enabling must not pull it back.
    f->setEnabled(true);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(f->isEditing());
}

TEST_F(TextFieldTest, CompactDecorationKeepsAllButSizeAndFill) {
    const LumenFieldDecoration d{.size = WidgetSize::large, .radius = LumenRadius::lXS(), .maxLines = std::nullopt,
                                 .hint = "Hint", .keyboardType = KeyboardType::emailAddress, .suffix = "px", .filled = false};
    // copyWith() without arguments does not give an equal copy: the size becomes small and filled
    // becomes true, while the radius, hint, suffix and the rest carry over.
    LumenFieldDecoration expected = d;
    expected.size = WidgetSize::small;
    expected.filled = true;
    EXPECT_EQ(d.copyWith(), expected);
}

TEST_F(TextFieldTest, RenameCommitsOnceOnEnterOrFocusLoss) {
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "enter" : "focus loss");
        fresh();
        TextController name("Home");
        int commits = 0;
        QString committed;
        // The callback copies the controller's text as it runs, which shows that the new name is
        // already written when the commit is reported.
        auto* r = place(new RenameTextField(&name, [&] { ++commits; committed = name.text(); }));
        r->resize(200, r->sizeHint().height());
        // The other input must not be given the focus here, as that would take it from the rename
        // field and commit before anything is typed.
        show(false);
        ASSERT_TRUE(r->lineEdit()->hasFocus());  // asks for focus when shown
        EXPECT_EQ(r->lineEdit()->text(), "Home");
        QTest::keyClicks(r->lineEdit(), "Start");  // replaces the selected name
        if (enter) QTest::keyClick(r->lineEdit(), Qt::Key_Return);
        // This click happens in both rounds. After Enter it checks that the loss of focus does not
        // commit a second time; in the other round it is what commits.
        click(other, {5, 5});
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(committed, "Start");
        EXPECT_EQ(r->lineEdit()->palette().color(QPalette::Text), Lumen::lightTheme().text.primary);
        EXPECT_EQ(r->lineEdit()->font().pixelSize(), 12);
    }
}

}  // namespace
