// The border, shadow, fill and text-style fields against the recording
// harness.

#include "atrium/fields/background_field.hpp"
#include "atrium/fields/text_style_field.hpp"

#include "field_harness.hpp"

#include "keystone/values/unit.hpp"
#include "lumen/components/popup_menu.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::toUnit;

class DecorationFieldTest : public FieldTest {
protected:
    template <typename F, typename V>
    F* echoing(F* field, Recorder<V>& rec) {
        QPointer<F> at(field);
        rec.echo = [at](const V& v) { if (at) at->setValue(v); };
        return place(field);
    }
};

TEST(GradientStops, ANewStopGoesBeforeTheLastStopBeyondIt) {
    const auto base = keystone::ContainerGradient::empty(colorLiteral(0xFF0000FF));
    struct Case {
        double at;
        std::vector<double> order;
    };
    auto three = base;
    three.colors.insert(three.colors.begin() + 1, {"grad_mid", colorLiteral(0xFF00FF00), keystone::Value(keystone::DoubleValue{0.25})});
    const Case cases[] = {{0.5, {0.0, 0.25, 0.5, 1.0}}, {0.1, {0.0, 0.25, 0.1, 1.0}}, {1.0, {0.0, 0.25, 1.0, 1.0}}};
    for (const auto& c : cases) {
        std::string id;
        const auto next = withNewStop(three, c.at, &id);
        std::vector<double> order;
        for (const auto& s : next.colors) order.push_back(stopOf(s));
        EXPECT_EQ(order, c.order) << c.at;
        EXPECT_TRUE(id.starts_with("grad_"));
    }
    EXPECT_EQ(stopPositionAt(-5, 200), 0);
    EXPECT_EQ(stopPositionAt(100, 200), 0.5);
    EXPECT_EQ(stopPositionAt(300, 200), 1);
}

TEST_F(DecorationFieldTest, BorderWidthsOpenPerSideAndTheAllSidesInputWritesFour) {
    auto& rec = recorder<BorderField::Value>();
    auto border = keystone::ElementBorder::empty();
    border.right = toUnit(2.0);
    border.left = toUnit(2.0);
    auto* field = echoing(new BorderField(context, border, rec.sink()), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(field->button());
    ASSERT_NE(field->stroke(), nullptr);
    auto* stroke = field->stroke();
    EXPECT_TRUE(stroke->perPart()) << "unequal widths open per side";
    auto* all = static_cast<DoubleInput*>(stroke->combinedSlot(0)->literalEditor());
    EXPECT_FALSE(all->field()->isEnabled());
    click(stroke->modeSelector());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().second);
    EXPECT_TRUE(rec.last().first->same()) << "back to all sides takes the top width";
    click(all->field()->lineEdit());
    all->field()->lineEdit()->selectAll();
    type("4");
    key(Qt::Key_Return);
    ASSERT_TRUE(rec.last().second);
    const auto& b = *rec.last().first;
    EXPECT_EQ(b.top, toUnit(4.0));
    EXPECT_EQ(b.left, toUnit(4.0));
    EXPECT_EQ(b.color, border.color) << "the colour stays";

    // The colour row opens the picker; choosing a colour style returns to the menu.
    context->setColorStyles({{"color_x", "Ink", std::nullopt, keystone::Color::fromArgb32(0xFF111111), keystone::Color::fromArgb32(0xFFEEEEEE)}});
    click(field->colorRow()->button());
    ASSERT_NE(field->picker(), nullptr);
    click(field->picker()->styles()->rows().front());
    EXPECT_EQ(rec.last().first->color, colorStyleRef("color_x"));
    EXPECT_TRUE(rec.last().second);
    QCoreApplication::processEvents();
    EXPECT_NE(field->stroke(), nullptr) << "back on the border menu";
    click(outside);
    click(field->button()->removeButton());
    EXPECT_FALSE(rec.last().first.has_value());
    EXPECT_EQ(field->button()->text(), QStringLiteral("Add..."));
}

TEST_F(DecorationFieldTest, ShadowsAreAddedWithTheirEditorsAndRemovedByPosition) {
    auto& rec = recorder<ShadowField::Value>();
    auto* field = echoing(new ShadowField(context, {}, rec.sink()), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_EQ(field->rows().size(), 1u);
    click(field->rows().back());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first, ShadowField::Value{keystone::ContainerShadow::empty()});
    EXPECT_TRUE(rec.last().second);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->popup()->isOpen());
    ASSERT_NE(field->blur(), nullptr);
    EXPECT_EQ(field->blur()->input()->text(), QStringLiteral("100")) << "above the slider's 20, shown as it is";

    auto a = keystone::ContainerShadow::empty(), b = a, c = a;
    b.blur = toUnit(2.0);
    c.blur = toUnit(3.0);
    click(outside);
    field->setValue({a, b, c});
    ASSERT_EQ(field->rows().size(), 4u);
    click(field->rows()[1]->removeButton());
    EXPECT_EQ(rec.last().first, (ShadowField::Value{a, c}));
}

TEST_F(DecorationFieldTest, AShadowsColourPagesGoBackInPlaceAndASavedStyleBindsThatShadow) {
    std::vector<keystone::ColorStyle> saved;
    context->saveColorStyle = [&](keystone::ColorStyle s) -> QCoro::Task<bool> {
        saved.push_back(s);
        co_return true;
    };
    auto& rec = recorder<ShadowField::Value>();
    auto a = keystone::ContainerShadow::empty(), b = a;
    b.blur = toUnit(2.0);
    auto* field = echoing(new ShadowField(context, {a, b}, rec.sink()), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(field->rows()[1]);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->popup()->isOpen());
    ASSERT_NE(field->colorRow(), nullptr);

    // Each back button returns one page: the form to the picker, the picker to the menu.
    click(field->colorRow()->button());
    ASSERT_NE(field->picker(), nullptr);
    click(field->picker()->newStyleButton());
    QCoreApplication::processEvents();
    ASSERT_NE(field->newStyleMenu(), nullptr);
    click(field->newStyleMenu()->findChild<QWidget*>(QStringLiteral("back")));
    QCoreApplication::processEvents();
    ASSERT_NE(field->picker(), nullptr);
    EXPECT_EQ(field->newStyleMenu(), nullptr);
    click(field->picker()->findChild<QWidget*>(QStringLiteral("back")));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->picker(), nullptr);
    ASSERT_NE(field->blur(), nullptr) << "back on the shadow menu";
    EXPECT_TRUE(rec.reports.empty()) << "moving between pages reports nothing";

    // A created style is saved, then binds the shadow it was made for; the menu shows again.
    click(field->colorRow()->button());
    click(field->picker()->newStyleButton());
    QCoreApplication::processEvents();
    ASSERT_NE(field->newStyleMenu(), nullptr);
    type("Shade");
    click(field->newStyleMenu()->createButton());
    QCoreApplication::processEvents();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(rec.reports.size(), 1u);
    auto bound = b;
    bound.color = colorStyleRef(saved[0].id);
    EXPECT_EQ(rec.last(), std::make_pair(ShadowField::Value{a, bound}, true)) << "the other shadow keeps its colour";
    EXPECT_EQ(field->picker(), nullptr);
    EXPECT_EQ(field->newStyleMenu(), nullptr);
    EXPECT_NE(field->blur(), nullptr) << "back on the shadow menu";
    EXPECT_EQ(field->colorRow()->button()->text(), QStringLiteral("Unknown"))
        << "bound to a style the layout lacks yet";
}

TEST_F(DecorationFieldTest, FillKindsConvertAndTheButtonNamesTheFill) {
    auto& rec = recorder<ContainerBackgroundField::Value>();
    const keystone::ContainerBackground start = keystone::ContainerColorBackground{colorLiteral(0x80336699)};
    auto* field = echoing(new ContainerBackgroundField(context, start, rec.sink()), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(field->buttonText(), QStringLiteral("#336699")) << "no alpha in the text";
    click(field->button());
    ASSERT_NE(field->kinds(), nullptr);
    click(field->kinds()->tab(1));
    ASSERT_EQ(rec.reports.size(), 1u);
    const auto& gradient = std::get<keystone::ContainerGradientBackground>(*rec.last().first).gradient;
    ASSERT_EQ(gradient.colors.size(), 2u);
    EXPECT_EQ(context->displayedColor(gradient.colors[0].color, false), 0x80336699u);
    EXPECT_EQ(field->buttonText(), QStringLiteral("Linear"));
    ASSERT_NE(field->bar(), nullptr);
    EXPECT_EQ(field->bar()->selected(), gradient.colors[0].id);
    click(field->kinds()->tab(0));
    EXPECT_EQ(rec.last().first, std::optional(start)) << "back to the first stop's colour";
    click(field->kinds()->tab(2));
    EXPECT_EQ(field->buttonText(), QStringLiteral("Image"));
    const auto& image = std::get<keystone::ContainerImageBackground>(*rec.last().first).image;
    EXPECT_EQ(image, keystone::ContainerImage::empty());
}

TEST_F(DecorationFieldTest, TextStylesAreSearchedPickedAndDetached) {
    auto style = [](std::string id, std::string name) {
        auto s = keystone::LayoutTextStyle::empty();
        s.id = std::move(id);
        s.name = std::move(name);
        return s;
    };
    context->setTextStyles({style("ts_1", "Heading"), style("ts_2", "Body"), style("ts_3", "Page heading")});
    auto& rec = recorder<keystone::TextElementStyle>();
    auto start = keystone::TextElementStyle::empty();
    auto* field = echoing(new TextStyleField(context, start, rec.sink()), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(field->button()->text(), QStringLiteral("Select..."));
    click(field->button());
    ASSERT_NE(field->menu(), nullptr);
    EXPECT_EQ(field->menu()->rows().size(), 3u);
    click(field->menu()->search()->lineEdit());
    type("HEAD");
    ASSERT_EQ(field->menu()->rows().size(), 2u);
    type("x");
    EXPECT_TRUE(field->menu()->rows().empty());
    field->menu()->search()->lineEdit()->clear();
    type("Head");
    click(field->menu()->rows().front());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first.textStyleId, std::optional<std::string>("ts_1"));
    EXPECT_EQ(rec.last().first.styleData, start.styleData);
    EXPECT_EQ(field->button()->text(), QStringLiteral("Heading"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->popup()->isOpen());
    click(field->button()->detachButton());
    EXPECT_FALSE(rec.last().first.textStyleId);

    context->setTextStyles({});
    auto missing = start;
    missing.textStyleId = "ts_gone";
    field->setValue(missing);
    EXPECT_EQ(field->button()->state(), TextStyleButton::State::missing);
    EXPECT_EQ(field->button()->text(), QStringLiteral("Unknown"));
    EXPECT_FALSE(field->button()->detachButton()->isVisible());
    click(field->button());
    ASSERT_NE(field->menu(), nullptr);
    EXPECT_NE(field->menu()->notice(), nullptr) << "No text styles";
    EXPECT_EQ(field->menu()->search(), nullptr);
    click(outside);

    context->setCanEdit(false);
    QCoreApplication::processEvents();
    click(field->button());
    EXPECT_FALSE(field->popup()->isOpen());
}

}  // namespace
}  // namespace fieldstest
