// The element renderer as a whole: failing elements, components (also ones
// that contain themselves), the wrapper and hit tests, text, and a page of
// the content fixture.
#include "element_test_support.hpp"

#include "keystone/elements/page_tree.hpp"
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/preview/kinds/text_preview.hpp"
#include "keystone/preview/preview_resources.hpp"
#include "keystone/preview/snapshot.hpp"
#include "keystone/preview/text_node.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

using namespace fwtest::preview;
using namespace keystone::preview;


// The column holds a good text, two elements that fail in different ways and another good text, so
// the checks can tell a failure kept to one element from one that spoils its siblings or its
// parent.
TEST(ElementFailureTest, FailingElementDrawsAPlaceholderAndTheRestRenders) {
    Design d;
    Element& column = d.add("column", std::nullopt, ElementType::container);
    container(column).stack.type = StackType::vertical;
    size(column).height = fit();
    d.add("before", "column", ElementType::text);
    // A text whose content is a number, and a gap that holds a colour.
    Element& bad = d.add("bad", "column", ElementType::text);
    // An integer unit where the content of a text is expected is what makes this element fail; its
    // fixed 60 by 20 size stays valid and is checked further down.
    text(bad).content = units::integerValue(5);
    size(bad).width = fixed(60);
    size(bad).height = fixed(20);
    Element& badGap = d.add("badGap", "column", ElementType::container);
    container(badGap).stack.gap.main = units::colorValue(0xFF000000);
    d.add("after", "column", ElementType::text);

    // The renderer is held here instead of using renderTree, because renderTree destroys its
    // renderer on return and the failure list would go with it.
    ElementRenderer renderer(d.layout, {});
    NodePtr view = renderer.render(d.tree());
    ASSERT_TRUE(view);
    view->layout(kLoose);
    // Two failures are expected in the order of the siblings: the text with the number first, then
    // the container with the colour as its gap.
    ASSERT_EQ(renderer.failures().size(), 2u);
    EXPECT_EQ(renderer.failures()[0].elementId, "bad");
    EXPECT_EQ(renderer.failures()[1].elementId, "badGap");
    EXPECT_FALSE(renderer.failures()[0].message.empty());

    // The failing element keeps its own box; its neighbours render as usual.
    EXPECT_EQ(boundsOf(*view, "bad")->size(), QSizeF(60, 20));
    EXPECT_EQ(findAll<PlaceholderNode>(*findElement(*view, "bad")).size(), 1u);
    EXPECT_EQ(findAll<PlaceholderNode>(*findElement(*view, "badGap")).size(), 1u);
    // The two are "before" and "after". The failed text leaves a placeholder in place of a
    // TextNode, so a count of three would mean it was drawn after all.
    EXPECT_EQ(findAll<TextNode>(*view).size(), 2u);
    EXPECT_TRUE(findElement(*view, "after"));
}

// An exception from the caller's own wrapper is handled like a failing element: render still
// returns a view, and the damage stays at the element whose wrapping threw.
TEST(ElementFailureTest, AWrapperThatFailsLeavesAPlaceholder) {
    Design d;
    d.add("box", std::nullopt, ElementType::container);
    d.add("kid", "box", ElementType::text);
    int calls = 0;
    PreviewOptions options;
    options.wrapper = [&](const ElementTree& node, NodePtr view) -> NodePtr {
        // Counted before the throw, so the call that fails for "kid" is included in the total.
        ++calls;
        if (node.element->id == "kid") throw std::runtime_error("no");
        return view;
    };
    ElementRenderer renderer(d.layout, options);
    NodePtr view = renderer.render(d.tree());
    ASSERT_TRUE(view);
    EXPECT_EQ(findAll<PlaceholderNode>(*view).size(), 1u);
    // At least one call for "kid" and one for "box": the box is still wrapped after its child
    // failed. The check is a lower bound, so further calls would not break it.
    EXPECT_GE(calls, 2);
}

TEST(ElementRendererTest, WrapperAndHitTestsSeeEveryElementButThoseInsideAComponent) {
    Design d;
    Component card;
    card.id = "cmp_card";
    card.name = "Card";
    card.layoutId = "layout_1";
    d.layout.components.push_back(card);
    // Design::add stamps new elements with the current owner and Design::tree collects just that
    // owner's elements. Switching the owner puts the card's elements in the component; it must be
    // back on the page before tree() is called.
    d.owner = "cmp_card";
    d.add("card_root", std::nullopt, ElementType::container);
    d.add("card_text", "card_root", ElementType::text);
    d.owner = "page_1";
    Element& root = d.add("root", std::nullopt, ElementType::container);
    size(root).width = fixed(300);
    size(root).height = fixed(300);
    d.add("instance", "root", ElementType::component).componentId = "cmp_card";

    std::vector<std::string> wrapped;
    PreviewOptions options;
    // The wrapper hands the view back unchanged and records the id, which gives both the set of
    // wrapped elements and their order.
    options.wrapper = [&](const ElementTree& node, NodePtr view) {
        wrapped.push_back(node.element->id);
        return view;
    };
    NodePtr view = renderTree(d.layout, d.tree(), options);
    view->layout(kLoose);
    // Children come before their parent, since a parent's view is built around finished child
    // views. The card's root and text are absent although they are drawn.
    EXPECT_EQ(wrapped, (std::vector<std::string>{"instance", "root"}));
    // The instance's inner text lies at its top-left; a hit there finds the instance.
    EXPECT_EQ(view->hitTest({5, 5}), "instance");
    // The instance covers 100 by 100 at the top left, so (200, 200) misses it but still lies
    // within the 300 by 300 root.
    EXPECT_EQ(view->hitTest({200, 200}), "root");
    // Shows that the component's text really was drawn, so its absence from the wrapped ids is not
    // just a missing render.
    EXPECT_EQ(findAll<TextNode>(*view).size(), 1u);
}

// Components `from` whose root holds an instance of `to`.
void addComponent(Design& d, const std::string& from, const std::string& to) {
    Component component;
    component.id = from;
    component.name = from;
    component.layoutId = "layout_1";
    d.layout.components.push_back(component);
    // The caller's owner is saved and put back, so elements added after this call land on the page
    // again and not in the component.
    const std::string owner = d.owner;
    d.owner = from;
    d.add(from + "_root", std::nullopt, ElementType::container);
    // The target is stored as an id alone, so it may name a component that is added later, as
    // cmp_a does with cmp_b, or the component itself.
    d.add(from + "_to_" + to, from + "_root", ElementType::component).componentId = to;
    d.owner = owner;
}

TEST(ElementRendererTest, ComponentThatContainsItselfShowsAnEmptyBoxAtTheRepeat) {
    Design d;
    addComponent(d, "cmp_self", "cmp_self");
    addComponent(d, "cmp_a", "cmp_b");
    addComponent(d, "cmp_b", "cmp_a");
    // The number is how many component roots get drawn before the repeat. For cmp_self it is 1:
    // its root, then the nested instance repeats. For cmp_a it is 2: the root of cmp_a, the root
    // of cmp_b, then cmp_a again.
    for (const auto& [componentId, roots] :
         std::vector<std::pair<std::string, std::size_t>>{{"cmp_self", 1}, {"cmp_a", 2}}) {
        // Each round works on its own copy, otherwise the second instance would join the first as
        // another parentless element of the page.
        Design page = d;
        page.add("instance", std::nullopt, ElementType::component).componentId = componentId;
        ElementRenderer renderer(page.layout, {});
        NodePtr view = renderer.render(page.tree());
        ASSERT_TRUE(view) << componentId;
        EXPECT_EQ(view->layout(kLoose), QSizeF(100, 100));
        // Each component's root is drawn once; the repeat is an empty box.
        EXPECT_EQ(findAll<DecoratedBoxNode>(*view).size(), roots) << componentId;
        // A repeat is an expected case with a defined result, so it must not show up in the
        // failure list.
        EXPECT_TRUE(renderer.failures().empty());

        // Rendering the component itself stops at its first repeat.
        NodePtr own = renderer.renderComponent(componentId);
        ASSERT_TRUE(own);
        EXPECT_EQ(findAll<DecoratedBoxNode>(*own).size(), roots) << componentId;
    }

    // A missing component is an empty box inside the instance's own box.
    Design missing = d;
    missing.add("instance", std::nullopt, ElementType::component).componentId = "cmp_gone";
    NodePtr view = renderTree(missing.layout, missing.tree());
    EXPECT_EQ(view->layout(kLoose), QSizeF(100, 100));
    EXPECT_TRUE(findAll<DecoratedBoxNode>(*view).empty());
}

// Two instances of one card differ only in their arguments: one leaves the parameter alone, the
// other binds it to a page variable. The width of the card's root makes the value that arrived
// visible.
TEST(ElementRendererTest, ComponentArgumentsReachTheElementsInside) {
    Design d;
    Component card;
    card.id = "cmp_card";
    card.name = "Card";
    card.layoutId = "layout_1";
    Variable width = Variable::empty("width");
    width.id = "par_width";
    width.type = TypeDetails::empty(ValueType::double_);
    // Used when an instance passes no argument, which gives the 40 expected for "plain".
    width.value = Value(DoubleValue{40.0, std::nullopt});
    card.properties.parameters.push_back(width);
    d.layout.components.push_back(card);
    d.owner = "cmp_card";
    Element& cardRoot = d.add("card_root", std::nullopt, ElementType::container);
    // The fixed width is a binding to the parameter, not a number, so the value is looked up in
    // the scope the component is rendered with.
    size(cardRoot).width = {var("par_width"), SizingMode::fixed};
    size(cardRoot).height = fixed(10);
    d.owner = "page_1";

    Element& root = d.add("root", std::nullopt, ElementType::container);
    container(root).stack.type = StackType::vertical;
    size(root).height = fit();
    d.add("plain", "root", ElementType::component).componentId = "cmp_card";
    Element& bound = d.add("bound", "root", ElementType::component);
    bound.componentId = "cmp_card";
    // Without sides of its own the instance takes the size of the card's root. The default 100 by
    // 100 would cover up the width being measured.
    size(bound) = ElementSize::fromSides(std::nullopt, std::nullopt);
    // The argument is bound to a variable of the page's scope.
    const sprig::Json values = sprig::Json::array({VariableValue{"par_width", var("var_page")}.toJson()});
    auto& record = std::get<ComponentElementElementProperties>(bound.properties.core).mutableRecord();
    // The lambda is generic so that the branch that does not fit the record's type is discarded
    // without being compiled. Either branch stores the same argument, as a VariableValue or as its
    // JSON form.
    auto setValues = [&](auto& r) {
        if constexpr (requires { r.values; }) r.values = {VariableValue{"par_width", var("var_page")}};
        else r.raw["values"] = values;
    };
    setValues(record);
    size(d.at("plain")) = ElementSize::fromSides(std::nullopt, std::nullopt);

    // The binding resolves in two steps for "bound": par_width leads to var_page, which is 70 in
    // the page's scope. "plain" has no argument and never looks at var_page.
    NodePtr view = renderTree(d.layout, d.tree({doubleVariable("var_page", 70)}));
    view->layout(kLoose);
    EXPECT_EQ(boundsOf(*view, "plain")->width(), 40);  // the parameter's own value
    EXPECT_EQ(boundsOf(*view, "bound")->width(), 70);
}

// Stands in for the real resources and logs what the renderer asks for, in call order and with
// repeats, so tests can check the requests as well as the result.
class RecordingResources final : public PreviewResources {
public:
    QString fontFamily(const QString& family, int weight) override {
        asked.emplace_back(family, weight);
        // The prefix makes the returned name differ from the requested one, which lets a test see
        // that the style uses the answer and not the stored family.
        return "Loaded " + family;
    }
    QImage image(const QString& url) override {
        urls.push_back(url);
        QImage image(10, 10, QImage::Format_ARGB32);
        // Opaque red in ARGB order, so a painted pixel can be compared with one exact value.
        image.fill(0xFFFF0000);
        return image;
    }
    std::vector<std::pair<QString, int>> asked;
    std::vector<QString> urls;
};

TEST(TextPreviewTest, NewTextElementAndItsLook) {
    Design d;
    d.add("t", std::nullopt, ElementType::text);
    RecordingResources fonts;
    NodePtr view = renderTree(d.layout, d.tree(), {.resources = &fonts});
    // The cast is applied to the root itself, so it also checks that a plain text element becomes
    // a TextNode with no other node around it.
    const auto* node = dynamic_cast<const TextNode*>(view.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(), "Text");
    EXPECT_EQ(node->style().family, "Loaded Roboto");
    EXPECT_EQ(node->style().weight, 400);
    EXPECT_EQ(node->style().size, 14);
    EXPECT_EQ(node->style().color, QColor(Qt::black));
    EXPECT_EQ(node->style().decoration, TextDecorationLine::none);
    // Exactly one request for a single text, made with the family's stored name and the default
    // weight.
    EXPECT_EQ(fonts.asked, (std::vector<std::pair<QString, int>>{{"Roboto", 400}}));

    TextElementStyleData data = TextElementStyleData::empty();
    data.weight = TextWeight::bold;
    data.italic = true;
    data.size = var("var_size");
    data.height = num(1.5);
    data.letterSpacing = num(1);
    data.wordSpacing = num(3);
    data.decoration = TextElementDecoration::lineThrough;
    data.decorationStyle = TextElementDecorationStyle::wavy;
    data.decorationThickness = num(2);
    data.overflow = TextElementOverflow::ellipsis;
    // toTextLook is called directly, without an element or a render. The size is bound to
    // var_size, which this scope sets to 20; the other lengths are plain numbers.
    const TextLook look = toTextLook(data, d.layout, {doubleVariable("var_size", 20)}, fonts);
    EXPECT_EQ(look.style.weight, 700);
    // The weight is turned into its number before the font is requested, so bold asks for the 700
    // face and not for the regular one.
    EXPECT_EQ(fonts.asked.back(), (std::pair<QString, int>{"Roboto", 700}));
    EXPECT_TRUE(look.style.italic);
    EXPECT_EQ(look.style.size, 20);
    EXPECT_EQ(look.style.height, 1.5);
    EXPECT_EQ(look.style.letterSpacing, 1);
    EXPECT_EQ(look.style.wordSpacing, 3);
    EXPECT_EQ(look.style.decoration, TextDecorationLine::lineThrough);
    EXPECT_EQ(look.style.decorationStyle, TextDecorationStyle::wavy);
    EXPECT_EQ(look.style.decorationThickness, 2);
    EXPECT_EQ(look.overflow, TextOverflow::ellipsis);
    // No colour was set in the data, and the style keeps that as empty instead of filling in
    // black.
    EXPECT_FALSE(look.style.color);

    // Units without a value leave the defaults: size 14, no spacing.
    const TextLook unbound = toTextLook(data, d.layout, {}, fonts);
    EXPECT_EQ(unbound.style.size, 14);
    EXPECT_FALSE(toTextLook(TextElementStyleData::empty(), d.layout, {}, fonts).style.height);
}

TEST(TextPreviewTest, LineLimitAndUnresolvedBindings) {
    Design d;
    Element& t = d.add("t", std::nullopt, ElementType::text);
    text(t).content = units::stringValue("one two three four five six seven eight nine ten");
    // Ten words cannot fit on one line of 60, so a line count of one can only come from the limit.
    size(t).width = fixed(60);
    struct Case {
        Unit maxLines;
        bool limited;
    };
    const Case cases[] = {
        {units::integerValue(1), true},
        {units::integerValue(std::nullopt), false},
        // A binding out of scope means no limit.
        {Unit::ofVariable("var_gone", {}, ValueKind::integer), false},
    };
    for (const Case& c : cases) {
        text(d.at("t")).maxLines = c.maxLines;
        NodePtr view = renderTree(d.layout, d.tree());
        view->layout(kLoose);
        const auto* node = findAll<TextNode>(*view).front();
        // Comparing the two booleans checks both directions: a limited text has exactly one line
        // and an unlimited one must not.
        EXPECT_EQ(node->lineCount() == 1, c.limited);
    }

    // Content bound to a variable out of scope is the empty text; an unbound colour keeps the default.
    text(d.at("t")).content = Unit::ofVariable("var_gone", {}, ValueKind::string);
    text(d.at("t")).color = Unit::ofVariable("var_gone", {}, ValueKind::color);
    NodePtr view = renderTree(d.layout, d.tree());
    const auto* node = findAll<TextNode>(*view).front();
    EXPECT_EQ(node->text(), "");
    EXPECT_FALSE(node->style().color);
}

// The element carries both a named style of size 30 and its own data of size 10, so the size in
// the view tells which of them was used.
TEST(TextPreviewTest, NamedTextStyleWinsUntilItIsGone) {
    Design d;
    Element& t = d.add("t", std::nullopt, ElementType::text);
    text(t).style.textStyleId = "text-sty_title";
    text(t).style.styleData.size = num(10);
    LayoutTextStyle title = LayoutTextStyle::empty();
    title.id = "text-sty_title";
    title.style.size = num(30);
    title.style.weight = TextWeight::black;
    d.layout.properties.textStyles.push_back(title);
    NodePtr view = renderTree(d.layout, d.tree());
    EXPECT_EQ(dynamic_cast<const TextNode&>(*view).style().size, 30);
    EXPECT_EQ(dynamic_cast<const TextNode&>(*view).style().weight, 900);

    // The element still holds the id of the removed style. An id that finds nothing falls back to
    // the element's own data and is not an error.
    d.layout.properties.textStyles.clear();
    view = renderTree(d.layout, d.tree());
    EXPECT_EQ(dynamic_cast<const TextNode&>(*view).style().size, 10);
}

TEST(ContainerImageFillTest, AssetsNetworkAddressesAndThePlaceholder) {
    Design d;
    Element& box = d.add("box", std::nullopt, ElementType::container);
    ContainerImage image = ContainerImage::empty();
    image.imageData.type = ImageType::asset;
    image.imageData.image = units::stringValue("asset_photo");
    container(box).decoration.background = ContainerImageBackground{image};
    Asset photo;
    photo.id = "asset_photo";
    photo.name = "Photo";
    photo.path = "https://cdn.example/photo.png";
    d.layout.assets.push_back(photo);

    RecordingResources resources;
    NodePtr view = renderTree(d.layout, d.tree(), {.resources = &resources});
    // The image covers the box.
    const QImage painted = renderToImage(*view, kLoose);
    // The picture is 10 by 10 and the box 100 by 100, so red near the far corner shows that the
    // fill reaches beyond the picture's own size.
    EXPECT_EQ(painted.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(painted.pixel(98, 98), 0xFFFF0000u);

    // A deleted asset shows the placeholder image; a network source its address.
    d.layout.assets.clear();
    // The view is dropped on purpose; what matters is the address this render adds to
    // resources.urls.
    renderTree(d.layout, d.tree(), {.resources = &resources});
    auto& fill = std::get<ContainerImageBackground>(*container(d.at("box")).decoration.background).image;
    fill.imageData = {ImageType::network, units::stringValue("https://cdn.example/other.png")};
    renderTree(d.layout, d.tree(), {.resources = &resources});
    // One address per render, in order: the asset's path, the placeholder once the asset is gone,
    // then the network address taken straight from the image data.
    EXPECT_EQ(resources.urls, (std::vector<QString>{"https://cdn.example/photo.png",
                                                    QString::fromUtf8(kPlaceholderImageUrl.data(),
                                                                      qsizetype(kPlaceholderImageUrl.size())),
                                                    "https://cdn.example/other.png"}));
}

Layout loadFixture(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const sprig::Json fixture = sprig::parse(text.str());
    Layout layout;
    for (const auto& j : fixture.at("pages")) layout.pages.push_back(Page::fromJson(j));
    for (const auto& j : fixture.at("components")) layout.components.push_back(Component::fromJson(j));
    for (const auto& j : fixture.at("elements")) layout.elements.push_back(Element::fromJson(j));
    return layout;
}

// The content fixture with every kind, and the preview's own showcase page
// (the one the render tool draws by default).
// A render that takes over the last render's views keeps the nodes of the
// elements that render as before and builds the others, so the page it shows
// is the one a render from scratch shows.
struct ReuseCase {
    const char* name;
    // Applied between the two renders; it may edit the design, the options of the second render,
    // or both.
    std::function<void(Design&, PreviewOptions&)> change;
    // Ids of the elements whose nodes must be taken over, in the order of the test's id list, as
    // the two lists are compared directly.
    std::vector<std::string> kept;
};

// The column holds a, b, c and d, with b1 inside b and d1 inside d. A change in one branch can so
// be told apart from an untouched branch and from plain leaves beside it.
Design reuseDesign() {
    Design d;
    Element& column = d.add("col", std::nullopt, ElementType::container);
    container(column).stack.type = StackType::vertical;
    size(column).height = fit();
    d.add("a", "col", ElementType::text);
    Element& row = d.add("b", "col", ElementType::container);
    container(row).stack.type = StackType::horizontal;
    d.add("b1", "b", ElementType::text);
    d.add("c", "col", ElementType::text);
    Element& other = d.add("d", "col", ElementType::container);
    container(other).stack.type = StackType::vertical;
    d.add("d1", "d", ElementType::text);
    return d;
}

std::vector<QString> textsOf(const RenderNode& root) {
    std::vector<QString> out;
    for (const TextNode* node : findAll<TextNode>(root)) out.push_back(node->text());
    return out;
}

TEST(ElementReuseTest, KeepsTheViewsOfUnchangedElementsAndShowsWhatAFreshRenderShows) {
    // Includes b2, which exists only in the case that adds a leaf; lookups of an id that is not in
    // the tree are skipped or compare as equal empties.
    const std::vector<std::string> ids = {"col", "a", "b", "b1", "b2", "c", "d", "d1"};
    auto drop = [](Design& d, const std::string& id) {
        // The parent's child list is cleaned first, because the parent is found through the
        // element's own record, which the next line removes. It works for elements with a parent
        // only.
        std::erase(d.at(*d.at(id).elementId).children, id);
        std::erase_if(d.layout.elements, [&](const Element& e) { return e.id == id; });
    };
    const ReuseCase cases[] = {
        {"nothing changed", [](Design&, PreviewOptions&) {}, {"col", "a", "b", "b1", "c", "d", "d1"}},
        {"a leaf's text",
         [](Design& d, PreviewOptions&) { text(d.at("a")).content = units::stringValue("edited"); },
         {"b", "b1", "c", "d", "d1"}},
        {"a box's width: its children render again",
         [](Design& d, PreviewOptions&) { size(d.at("b")).width = fixed(50); }, {"a", "c", "d", "d1"}},
        {"a leaf deleted", [&](Design& d, PreviewOptions&) { drop(d, "b1"); }, {"a", "c", "d", "d1"}},
        {"a leaf added", [](Design& d, PreviewOptions&) { d.add("b2", "b", ElementType::text); },
         {"a", "c", "d", "d1"}},
        {"a leaf moved to another box",
         [](Design& d, PreviewOptions&) {
             // The link is stored on both sides, in the parents' child lists and in the child's
             // elementId, so a move has to update all three. Both boxes and the moved leaf are
             // then built again.
             std::erase(d.at("b").children, "b1");
             d.at("d").children.push_back("b1");
             d.at("b1").elementId = "d";
         },
         {"a", "c"}},
        {"an element of a component",
         [](Design& d, PreviewOptions&) {
             // The new element belongs to a component, so the page's own tree is unchanged. Still
             // nothing is kept, as elements outside the page count as a change too.
             d.owner = "cmp_other";
             d.add("other", std::nullopt, ElementType::text);
             d.owner = "page_1";
         },
         {}},
        {"the rest of the layout",
         [](Design& d, PreviewOptions&) {
             Page page;
             page.id = "page_2";
             d.layout.pages.push_back(page);
         },
         {}},
        {"the options", [](Design&, PreviewOptions& o) { o.brightness = Brightness::dark; }, {}},
    };
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Design d = reuseDesign();
        // A copy, because the change below edits d.layout in place and the first render must keep
        // the layout it was made from.
        const Layout before = d.layout;
        const ElementTree beforeTree = d.tree();
        ElementRenderer first(before, {});
        NodePtr old = first.render(beforeTree);
        ASSERT_TRUE(old);
        old->layout(kLoose);
        // Laid out, every element has a size; a node built anew has none until it is laid out.
        for (const std::string& id : ids) {
            if (const RenderNode* node = findElement(*old, id)) {
                ASSERT_FALSE(node->size().isEmpty()) << id;
            }
        }

        PreviewOptions options;
        c.change(d, options);
        const ElementTree tree = d.tree();
        ElementRenderer next(d.layout, options);
        // Must come before render and be given the same tree that is rendered next. The old view
        // is moved in, so it can no longer be used here afterwards.
        next.reuse(first, std::move(old), tree);
        NodePtr view = next.render(tree);
        ASSERT_TRUE(view);
        std::vector<std::string> kept;
        // This has to run before the new view is laid out: a taken-over node still has its old
        // size, while after layout the new ones would have one as well.
        for (const std::string& id : ids)
            if (const RenderNode* node = findElement(*view, id); node && !node->size().isEmpty()) kept.push_back(id);
        EXPECT_EQ(kept, c.kept);

        view->layout(kLoose);
        NodePtr fresh = renderTree(d.layout, tree, options);
        fresh->layout(kLoose);
        // Reuse must not show in the result. The mixed view and one built from scratch have to
        // agree on each element's bounds, and below on the texts and their order.
        for (const std::string& id : ids) EXPECT_EQ(boundsOf(*view, id), boundsOf(*fresh, id)) << id;
        EXPECT_EQ(textsOf(*view), textsOf(*fresh));
    }
}

TEST(ElementReuseTest, ViewsAreTakenOverFromTheSameResourcesOnlyWhileNothingArrived) {
    class Pictures final : public PreviewResources {
    public:
        QString fontFamily(const QString& family, int) override { return family; }
        QImage image(const QString&) override { return {}; }
        // The renderer can tell from this number whether something arrived since the last render;
        // here the test sets it by hand.
        std::uint64_t revision() const override { return arrivals; }
        std::uint64_t arrivals = 0;
    };
    Pictures pictures, others;
    struct Case {
        const char* name;
        Pictures* next;
        int arrivals;
        bool kept;
    };
    const Case cases[] = {
        {"same resources, nothing arrived", &pictures, 0, true},
        {"same resources, a picture arrived", &pictures, 1, false},
        {"other resources", &others, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same object serves each case, so the count left by the previous one has to be
        // cleared before the first render.
        pictures.arrivals = 0;
        Design d = reuseDesign();
        const ElementTree tree = d.tree();
        ElementRenderer first(d.layout, {.resources = &pictures});
        NodePtr old = first.render(tree);
        old->layout(kLoose);
        // Set after the first render and before the takeover, as if a picture had arrived in
        // between. With the other resources both counts are 0, so only the object differs and that
        // alone must prevent reuse.
        pictures.arrivals = c.arrivals;
        ElementRenderer next(d.layout, {.resources = c.next});
        next.reuse(first, std::move(old), tree);
        NodePtr view = next.render(tree);
        // d1 is an unchanged leaf deep in the tree. It has a size before layout only if its node
        // came from the old view.
        EXPECT_EQ(!findElement(*view, "d1")->size().isEmpty(), c.kept);
    }
}

TEST(ElementReuseTest, AnElementThatFailedRendersAgainAndIsReportedAgain) {
    Design d = reuseDesign();
    text(d.at("a")).content = units::integerValue(5);  // a text that is a number fails
    const ElementTree tree = d.tree();
    ElementRenderer first(d.layout, {});
    NodePtr old = first.render(tree);
    old->layout(kLoose);
    ASSERT_EQ(first.failures().size(), 1u);

    ElementRenderer next(d.layout, {});
    next.reuse(first, std::move(old), tree);
    NodePtr view = next.render(tree);
    // The new renderer has a failure list of its own. Had the old placeholder been taken over
    // without a new attempt, the error would vanish from the list while still being visible on the
    // page.
    ASSERT_EQ(next.failures().size(), 1u);
    EXPECT_EQ(next.failures()[0].elementId, "a");
    EXPECT_TRUE(findElement(*view, "a")->size().isEmpty());  // built again
    EXPECT_FALSE(findElement(*view, "c")->size().isEmpty());  // taken over
}

TEST(ElementRendererTest, FixturePagesRenderWithoutFailures) {
    // __FILE__ may be relative to the build folder; the test run names the source tree.
    const char* root = std::getenv("FW_SOURCE_DIR");
    const auto here = root ? std::filesystem::path(root) / "tests" / "keystone" / "preview"
                           : std::filesystem::path(__FILE__).parent_path();
    for (const auto& path : {here.parent_path() / "elements" / "fixtures" / "content.json",
                             here / "fixtures" / "showcase.json"}) {
        const Layout layout = loadFixture(path);
        // Without pages the loop below would pass without rendering anything.
        ASSERT_FALSE(layout.pages.empty()) << path;
        // The page size matches the bounds used for painting below, so pages are built and drawn
        // for the same 390 by 844 area.
        ElementRenderer renderer(layout, {.pageSize = {390, 844}});
        for (const Page& page : layout.pages) {
            NodePtr view = renderer.renderPage(page.id);
            ASSERT_TRUE(view) << page.id;
            const QImage image = renderToImage(*view, BoxConstraints::loose({390, 844}));
            EXPECT_FALSE(image.isNull());
        }
        for (const ElementFailure& failure : renderer.failures())
            ADD_FAILURE() << failure.elementId << ": " << failure.message;
        for (const Component& component : layout.components) EXPECT_TRUE(renderer.renderComponent(component.id));
        // An unknown page id gives an empty view, which callers have to check for before using it.
        EXPECT_FALSE(renderer.renderPage("page_missing"));
    }
}

}  // namespace
