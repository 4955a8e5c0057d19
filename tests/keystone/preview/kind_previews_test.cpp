// The previews of the content, layout and form kinds, through the element
// renderer: the geometry and the choices each kind makes, the colours where
// colour is the point, and a hostile page that still renders.
#include "element_test_support.hpp"
#include "fake_image_loader.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/preview/animation_states.hpp"
#include "keystone/preview/image_cache.hpp"
#include "keystone/preview/kinds/content_nodes.hpp"
#include "keystone/preview/kinds/content_previews.hpp"
#include "keystone/preview/kinds/form_controls.hpp"
#include "keystone/preview/kinds/repeater_nodes.hpp"
#include "keystone/preview/kinds/text_field_control.hpp"
#include "keystone/preview/preview_resources.hpp"
#include "keystone/preview/text_node.hpp"

#include <QPainter>

namespace {

using namespace fwtest::preview;
using namespace keystone::preview;

// Loose constraints let a view take any size up to 400 by 800. An element of fixed or default size
// keeps that size at the root, and one that fills both ways comes out at 400 by 800.
const BoxConstraints kPage = BoxConstraints::loose({400, 800});

// Finds the node of type T that a test expects to be alone in the tree. The pointer refers into
// the tree under root, so the tree has to stay alive for as long as the pointer is used.
template <typename T>
const T* findOne(const RenderNode& root) {
    // A wrong count is recorded as a failure, but the test goes on. With several matches the first
    // is returned, with none null, so a test that wants to stop cleanly asserts on the result
    // before using it.
    const auto all = findAll<T>(root);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all.front();
}

// Paints a laid-out node as it is.
QImage snapshot(const RenderNode& node, QSize size, double scale = 1, QColor background = Qt::white) {
    // The image is scaled and so is the painter, so nodes paint in their own logical units at any
    // scale. A size of 390 by 1100 at scale 2 gives an image of 780 by 2200 pixels.
    QImage image(size * scale, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this fill the pixels that the node
    // leaves unpainted would be random.
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    node.paint(painter);
    return image;
}

// Collects the shown strings in the order in which findAll meets the text nodes. Tests compare the
// whole vector, so a missing, extra or misplaced text fails them.
std::vector<QString> texts(const RenderNode& root) {
    std::vector<QString> result;
    for (const TextNode* node : findAll<TextNode>(root)) result.push_back(node->text());
    return result;
}

// Fonts from the system, pictures from a cache over the fake loader.
class Resources final : public PreviewResources {
public:
    Resources() : cache(loader) {}
    // The family goes back unchanged and the second argument is ignored, so no font file has to be
    // loaded for a test.
    QString fontFamily(const QString& family, int) override { return family; }
    QImage image(const QString& url) override { return cache.image(url); }
    // The order of these two members matters. Members are constructed in the order they are
    // declared, so the loader exists when the constructor hands it to the cache, and it is
    // destroyed after the cache.
    FakeImageLoader loader;
    ImageCache cache;
};

// Keeps a view together with the renderer that made it, so that a test can read the failures after
// rendering. Nodes found in the view belong to it, so a test that holds a node pointer over
// several statements keeps the Rendered in a named variable.
struct Rendered {
    std::unique_ptr<ElementRenderer> renderer;
    NodePtr view;
    const RenderNode& operator*() const { return *view; }
};

// Renders and lays out the design; the renderer's failures are the caller's to check.
Rendered renderFailing(const Design& d, PreviewOptions options = {}, const Scope& scope = {}) {
    Rendered r{std::make_unique<ElementRenderer>(d.layout, std::move(options)), nullptr};
    // The result can be null, as for an element that fits its content and has none. The view then
    // stays null and must not be dereferenced through operator*.
    r.view = r.renderer->render(d.tree(scope));
    // Sizes, offsets and painting mean something only after layout, so it is done here once for
    // the tests that use these helpers.
    if (r.view) r.view->layout(kPage);
    return r;
}

// The strict form of renderFailing, in which any listed failure also fails the test. Tests that
// provoke a failure call renderFailing instead.
Rendered render(const Design& d, PreviewOptions options = {}, const Scope& scope = {}) {
    Rendered r = renderFailing(d, std::move(options), scope);
    // The message after << is evaluated only when the expectation fails. That is why front() is
    // not called on an empty list when all went well.
    EXPECT_TRUE(r.renderer->failures().empty()) << r.renderer->failures().front().message;
    return r;
}

// Gives write access to the properties that belong to one kind of element. Variant has to match
// the element's kind, or std::get throws std::bad_variant_access. The short helpers below each fix
// one pair of types.
template <typename Properties, typename Variant>
Properties& core(Element& e) {
    return std::get<Variant>(e.properties.core).mutableRecord();
}
IconProperties& icon(Element& e) { return core<IconProperties, IconElementProperties>(e); }
ListViewProperties& listView(Element& e) { return core<ListViewProperties, ListViewElementProperties>(e); }
GridProperties& grid(Element& e) { return core<GridProperties, GridElementProperties>(e); }
PageViewProperties& pageView(Element& e) { return core<PageViewProperties, PageViewElementProperties>(e); }
ConditionProperties& condition(Element& e) { return core<ConditionProperties, ConditionElementProperties>(e); }
BreakpointProperties& breakpoint(Element& e) { return core<BreakpointProperties, BreakpointElementProperties>(e); }
SliderProperties& slider(Element& e) { return core<SliderProperties, SliderElementProperties>(e); }
SwitchProperties& toggle(Element& e) { return core<SwitchProperties, SwitchElementProperties>(e); }

// Wraps each string as a literal and then the whole vector as one list value. An empty vector
// gives an empty list, which is a different case from a property that is bound to nothing.
Unit stringList(std::vector<std::string> items) {
    std::vector<Unit> units;
    for (auto& item : items) units.push_back(toUnit(std::move(item)));
    return toUnit(std::move(units));
}
// Refers to a variable by its id. Tests pass an id that no scope holds, such as "missing", to see
// what a preview falls back to when a binding leads nowhere.
Unit stringVar(std::string id) { return Unit::ofVariable(std::move(id), {}, ValueKind::string); }

// A text that shows the value of the variable `id`.
Element& boundText(Design& d, std::string id, std::string parent, std::string variable) {
    Element& e = d.add(std::move(id), std::move(parent), ElementType::text);
    text(e).content = stringVar(std::move(variable));
    return e;
}

// Icons.

TEST(IconPreview, CatalogueGlyphsTakeTheirSizeFromTheElement) {
    Design d;
    Element& e = d.add("icon", std::nullopt, ElementType::icon);
    {
        const auto r = render(d);
        const GlyphNode* glyph = findOne<GlyphNode>(*r);
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->glyphSize(), GlyphNode::kDefaultSize);
        EXPECT_EQ(glyph->color(), QColor(0xFF000000));
        // The expected family is looked up through iconGlyph from the icon's own data, so the test
        // holds whichever icon a new element starts with.
        EXPECT_EQ(glyph->fontFamily().toStdString(), iconGlyph(icon(e).iconData)->fontFamily);
        EXPECT_EQ(r.view->size(), QSizeF(24, 24));
    }
    struct Case {
        ElementLength width, height;
        double glyph;
        QSizeF box;
    };
    // With sides of 40 and 24 the glyph takes 24 and the box keeps both sides. With a width of 40
    // and a fitted height the glyph is 40 and the box becomes square. With both sides filling
    // there is no fixed side to go by, so the glyph has its default size in a box of 400 by 800.
    for (const Case& c : {Case{fixed(40), fixed(24), 24, {40, 24}}, Case{fixed(40), fit(), 40, {40, 40}},
                          Case{fill(), fill(), GlyphNode::kDefaultSize, {400, 800}}}) {
        // The same element is edited in place for each case. Each render starts with a new
        // renderer and a new tree, so no case sees the result of the one before.
        size(e).width = c.width;
        size(e).height = c.height;
        const auto r = render(d);
        EXPECT_EQ(findOne<GlyphNode>(*r)->glyphSize(), c.glyph);
        EXPECT_EQ(r.view->size(), c.box);
    }
}

// The alert mark of an icon that cannot be shown, and its listed failure.
void expectAlertMark(const Rendered& r, const std::string& message) {
    EXPECT_TRUE(findAll<GlyphNode>(*r).empty()) << message;
    EXPECT_EQ(findAll<AlertMarkNode>(*r).size(), 1u) << message;
    // This guards the indexing below. ASSERT in a helper returns from the helper alone, so the
    // calling test carries on with its next case.
    ASSERT_EQ(r.renderer->failures().size(), 1u) << message;
    // The id is fixed here, so each test that uses this helper has to name its element "icon".
    EXPECT_EQ(r.renderer->failures()[0].elementId, "icon");
    EXPECT_EQ(r.renderer->failures()[0].message, message);
}

TEST(IconPreview, NamesThatNoTableHoldsDrawTheMarkAndAreListedAsFailures) {
    Design d;
    Element& e = d.add("icon", std::nullopt, ElementType::icon);
    IconDataProperties& data = icon(e).iconData;
    data.family = IconFamily::cupertino;
    data.type = IconType::filled;
    data.icon = toUnit("share_solid");
    // First the name is shown to exist among the filled cupertino icons. The failures below then
    // come from the family, type or name that each case changes.
    EXPECT_TRUE(findOne<GlyphNode>(*render(d)));

    // The first two cases look for a name that exists, but under the wrong type. The last gives
    // the filled type a name that ends in "_outlined": the type alone decides which table is
    // searched, and the name's ending does not redirect the search.
    for (auto [family, type, name] : {std::tuple{IconFamily::cupertino, IconType::outlined, "share_solid"},
                                      std::tuple{IconFamily::cupertino, IconType::rounded, "share_solid"},
                                      std::tuple{IconFamily::material, IconType::outlined, "no_such_icon"},
                                      std::tuple{IconFamily::material, IconType::filled, "home_outlined"}}) {
        data.family = family;
        data.type = type;
        data.icon = toUnit(name);
        // render would report the expected failure as an error of the test, so renderFailing is
        // used here.
        const auto r = renderFailing(d);
        // The text is put together from the same name tables as the enums. The last case reads: No
        // icon "home_outlined" among the material filled icons.
        expectAlertMark(r, "No icon \"" + std::string(name) + "\" among the " +
                               std::string(kIconFamilyNames.name(family)) + " " +
                               std::string(kIconTypeNames.name(type)) + " icons");
        // The mark takes the colour of the icon it stands for, here the black of a new icon.
        EXPECT_EQ(findOne<AlertMarkNode>(*r)->color(), QColor(0xFF000000));
    }
    // The family and type are still those of the last case above, which is why the message speaks
    // of the material filled icons.
    data.icon = stringVar("missing");  // not a literal
    expectAlertMark(renderFailing(d),
                    "The icon's name is no fixed text, so none of the material filled icons can be shown");
}

TEST(IconPreview, PicturesAreLoadedFittedAndTinted) {
    Resources resources;
    const QString url = "https://example.com/mark.svg";
    // An entry in immediate is answered as soon as it is asked for, so the picture is there in the
    // first render. It is 20 wide and 10 high, so that the fitting below can be told apart from
    // stretching.
    resources.loader.immediate[url] = svgBytes(20, 10);
    Design d;
    // An icon of the asset family holds an asset's id, not an address. The id is looked up among
    // the layout's assets, and the path found there is what gets loaded.
    d.layout.assets.push_back(Asset{.id = "asset_1", .name = "mark", .path = url.toStdString(), .layoutId = "layout_1"});
    Element& e = d.add("icon", std::nullopt, ElementType::icon);
    size(e).width = fixed(40);
    size(e).height = fixed(40);
    IconProperties& p = icon(e);
    p.iconData.family = IconFamily::asset;
    p.iconData.icon = toUnit("asset_1");
    p.color = colour(0xFF0000FF);
    PreviewOptions options;
    // The options hold a plain pointer, so the resources have to outlive each render that is given
    // these options.
    options.resources = &resources;
    {
        const auto r = render(d, options);
        const TintedPictureNode* picture = findOne<TintedPictureNode>(*r);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->tint(), QColor(0xFF0000FF));
        // The 20 by 10 picture grows by 2 to span the width of 40, which makes it 20 high. The 20
        // left over are split evenly, so it starts at 10.
        EXPECT_EQ(picture->pictureRect(), QRectF(0, 10, 40, 20));
        const QImage image = snapshot(*r.view, QSize(40, 40));
        // The middle of the box lies within the picture, so the tint shows there in place of the
        // picture's own colour.
        EXPECT_EQ(image.pixel(20, 20), 0xFF0000FF);
    }
    // A network picture whose colour is bound to nothing is tinted red; a
    // deleted asset shows the mark.
    p.iconData.family = IconFamily::network;
    // The network family takes the address itself, with no asset in between.
    p.iconData.icon = toUnit(url.toStdString());
    p.color = Unit::ofVariable("missing", {}, ValueKind::color);
    EXPECT_EQ(findOne<TintedPictureNode>(*render(d, options))->tint(), QColor(kPlaceholderIconColor));
    p.iconData.family = IconFamily::asset;
    // No asset in the layout has this id, so there is no address to load and the failure says that
    // the icon has no picture at all.
    p.iconData.icon = toUnit("asset_gone");
    expectAlertMark(renderFailing(d, options), "The icon has no picture");
    // A picture that cannot be fetched, once the fetch has failed.
    const QString broken = "https://example.com/broken.png";
    p.iconData.family = IconFamily::network;
    p.iconData.icon = toUnit(broken.toStdString());
    // This address is not among the immediate ones, so the request stays open. An open request
    // still draws a picture node, because a picture that is merely late must not be listed as a
    // failure.
    EXPECT_TRUE(findOne<TintedPictureNode>(*render(d, options)));  // still loading: no failure
    // The error settles the open request. The next render of the unchanged design finds the failed
    // fetch and draws the mark.
    ASSERT_TRUE(resources.loader.answer(broken, std::unexpected(QString("404"))));
    expectAlertMark(renderFailing(d, options), "The icon's picture cannot be shown");
}

// Images.

TEST(ImagePreview, KeepsItsBoxWhileLoadingAndRepaintsWhenThePictureArrives) {
    Resources resources;
    PreviewOptions options;
    options.resources = &resources;
    Design d;
    d.add("image", std::nullopt, ElementType::image);  // 100 by 100, the placeholder photograph
    int arrivals = 0;
    // The cache announces each picture that settles. Counting those calls shows that a listener
    // would learn when to repaint.
    const auto subscription = resources.cache.settled().subscribe([&](const QString&) { ++arrivals; });

    auto r = render(d, options);
    EXPECT_EQ(r.view->size(), QSizeF(100, 100));
    ASSERT_EQ(resources.loader.asked.size(), 1u);
    EXPECT_EQ(resources.loader.asked[0].toStdString(), kPlaceholderImageUrl);
    // While the request is open the node exists with a null image, and the box above already has
    // its full 100 by 100. The layout therefore does not jump when the picture arrives.
    EXPECT_TRUE(findOne<ImageNode>(*r)->fill().image.isNull());

    resources.loader.answer(resources.loader.asked[0], pngBytes(200, 100, 0xFF00AA00));
    // The count is already 1 straight after the answer, so listeners are called during answer and
    // no event loop has to run.
    EXPECT_EQ(arrivals, 1);
    // The picture reaches the preview through a new render. Assigning to r destroys the old view,
    // so nodes found in it before must not be used any more.
    r = render(d, options);
    const ImageNode* image = findOne<ImageNode>(*r);
    EXPECT_EQ(image->fill().fit, ImageFit::cover);
    EXPECT_EQ(image->fill().alignment, QPointF(0.5, 0.5));
    // To cover 100 by 100, a picture of 200 by 100 keeps its scale and loses 50 on each side. The
    // centre pixel therefore comes from the picture.
    EXPECT_EQ(snapshot(*r.view, QSize(100, 100)).pixel(50, 50), 0xFF00AA00);
}

TEST(ImagePreview, FillsTheParentsWidthAndShowsThePlaceholderForWhatCannotBeShown) {
    Resources resources;
    PreviewOptions options;
    options.resources = &resources;
    Design d;
    Element& column = d.add("column", std::nullopt, ElementType::container);
    container(column).stack.type = StackType::vertical;
    size(column).width = fixed(300);
    size(column).height = fixed(500);
    Element& e = d.add("image", "column", ElementType::image);
    size(e).width = fill();
    size(e).height = fixed(80);
    auto& source = core<ImageProperties, ImageElementProperties>(e).imageData;
    // A local file address is refused before anything is loaded. The placeholder takes its place,
    // the loader is never asked, and render confirms that no failure is listed.
    source.image = toUnit("file:///etc/passwd");
    const auto r = render(d, options);
    // The width comes from the column's 300 and the height from the image's own 80. Showing the
    // placeholder does not change the box.
    EXPECT_EQ(boundsOf(*r, "image")->size(), QSizeF(300, 80));
    EXPECT_EQ(findOne<ImageNode>(*r)->fill().image, ImageCache::placeholder());
    EXPECT_TRUE(resources.loader.asked.empty());
}

// Dividers and indicators.

TEST(DividerAndLoadingPreview, NewElementsAndTheirFallbacks) {
    Design d;
    Element& column = d.add("column", std::nullopt, ElementType::container);
    container(column).stack.type = StackType::vertical;
    size(column).width = fixed(200);
    size(column).height = fit();
    Element& rule = d.add("rule", "column", ElementType::divider);
    d.add("ring", "column", ElementType::loading);
    {
        const auto r = render(d);
        const DividerNode* divider = findOne<DividerNode>(*r);
        EXPECT_FALSE(divider->vertical());
        EXPECT_EQ(divider->thickness(), 1);
        EXPECT_EQ(divider->color(), QColor(0xFF9E9E9E));
        // The line is 1 thick but the element is 16 high, so the divider keeps room around its
        // line. Its width is the column's 200.
        EXPECT_EQ(boundsOf(*r, "rule")->size(), QSizeF(200, 16));
        const CircularProgressNode* ring = findOne<CircularProgressNode>(*r);
        EXPECT_EQ(ring->look().color, QColor(0xFF000000));
        EXPECT_EQ(ring->look().strokeWidth, 4);
        EXPECT_EQ(ring->look().cap, StrokeCap::butt);
        // No value means that the indicator runs without end. A value of 0 would be a different
        // thing, an indicator with no progress yet.
        EXPECT_FALSE(ring->look().value);
        EXPECT_FALSE(ring->look().trackColor);
    }
    auto& divider = core<DividerProperties, DividerElementProperties>(rule);
    // A colour bound to nothing becomes fully transparent and a thickness of null becomes 1. The
    // box stays 200 by 16, so what follows in the column does not move.
    divider.color = Unit::ofVariable("missing", {}, ValueKind::color);
    divider.thickness = units::doubleValue(std::nullopt);
    const auto r = render(d);
    EXPECT_EQ(findOne<DividerNode>(*r)->color().alpha(), 0);  // invisible, but in its place
    EXPECT_EQ(findOne<DividerNode>(*r)->thickness(), 1);
    EXPECT_EQ(boundsOf(*r, "rule")->size(), QSizeF(200, 16));
}

TEST(DividerAndLoadingPreview, EndlessIndicatorsRunOnTheStoresClockAcrossRenders) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    PreviewOptions options;
    // Both renders share this store, which keeps the running animations outside the views. Without
    // it there would be nothing to carry the position from one view to the next.
    options.animations = &states;
    Design d;
    Element& e = d.add("ring", std::nullopt, ElementType::loading);
    const auto first = render(d, options);
    // The arc is copied before the clock moves, because the node works it out anew each time it is
    // asked. Later the first node gives the same arc as the second, and only this copy still holds
    // the old one.
    const auto arc = findOne<CircularProgressNode>(*first)->arc();
    clock.advance(sprig::Millis(500));
    const auto second = render(d, options);
    EXPECT_EQ(findOne<CircularProgressNode>(*second)->arc(), findOne<CircularProgressNode>(*first)->arc());
    EXPECT_NE(findOne<CircularProgressNode>(*second)->arc(), arc);

    auto& p = core<LoadingProperties, LoadingElementProperties>(e);
    // With a value the indicator no longer runs, and 0.5 gives a single segment from 0 to 0.5
    // whatever the clock says.
    p.value = units::doubleValue(0.5);
    p.type = IndicatorType::linear;
    p.strokeCap = IndicatorStrokeCap::round;
    const auto half = render(d, options);
    const LinearProgressNode* bar = findOne<LinearProgressNode>(*half);
    EXPECT_EQ(bar->segments(), (std::vector<std::pair<double, double>>{{0, 0.5}}));
    EXPECT_EQ(bar->look().cap, StrokeCap::round);
}

// List views.

struct ListDesign {
    Design d;
    // Points into d of the same object. A copy of a ListDesign would still point at the original's
    // element, so tests build it in place and do not copy it.
    Element* list;
    ListDesign(std::vector<std::string> items, bool separator) {
        list = &d.add("list", std::nullopt, ElementType::listView);
        size(*list).height = fixed(300);
        listView(*list).list = stringList(std::move(items));
        Element& item = d.add("item", "list", ElementType::container);
        size(item).height = fixed(20);
        // Each item's scope holds entries named after the repeating element's id: value_list for
        // the item itself and index_list for its position. Renaming the list means renaming these
        // bindings too.
        boundText(d, "label", "item", "value_list");
        listView(*list).childId = "item";
        if (separator) {
            Element& line = d.add("line", "list", ElementType::divider);
            size(line).height = fixed(4);
            listView(*list).separatorId = "line";
        }
        // The element is looked up again once the children are in, so the pointer does not depend
        // on the earlier reference still holding after the calls to add.
        list = &d.at("list");
    }
};

TEST(ListViewPreview, RepeatsTheTemplateWithSeparatorsBetween) {
    {
        ListDesign l({"a", "b", "c"}, false);
        const auto r = render(l.d);
        EXPECT_EQ(texts(*r), (std::vector<QString>{"a", "b", "c"}));
        // Without a separator child the separators are empty boxes.
        const SequenceNode* sequence = findOne<SequenceNode>(*r);
        // Three items have two gaps between them, and each gap is a child of its own, which makes
        // five. Even indexes are items and odd ones are separators.
        ASSERT_EQ(sequence->children().size(), 5u);
        EXPECT_EQ(sequence->children()[1]->size().height(), 0);
        // Two items of 20 lie above the last one, and the empty separators add nothing.
        EXPECT_EQ(sequence->children()[4]->offset(), QPointF(0, 40));
        EXPECT_EQ(sequence->children()[0]->size(), QSizeF(100, 20));  // the list's whole breadth
    }
    {
        ListDesign l({"a", "b", "c"}, true);
        const auto r = render(l.d);
        const SequenceNode* sequence = findOne<SequenceNode>(*r);
        ASSERT_EQ(sequence->children().size(), 5u);
        EXPECT_EQ(findAll<DividerNode>(*r).size(), 2u);
        // Two items of 20 and two separators of 4 lie above the last item, which gives 48.
        EXPECT_EQ(sequence->children()[4]->offset(), QPointF(0, 48));
    }
    {
        ListDesign l({}, true);
        const auto r = render(l.d);
        // The template and the separator are both set, yet without items neither is drawn.
        EXPECT_TRUE(findOne<SequenceNode>(*r)->children().empty());
    }
    {
        // Reversed: the first item at the bottom of the list's box.
        ListDesign l({"a", "b", "c"}, false);
        listView(*l.list).reverse = units::boolValue(true);
        const auto r = render(l.d);
        // The text of "a" is still the first one found although it is placed last. The order of
        // the nodes therefore does not show the reversal, and the test has to look at the offsets.
        const TextNode* first = findAll<TextNode>(*r)[0];
        EXPECT_EQ(first->text(), "a");
        std::optional<QRectF> where;
        // Looks for the child that holds "a". Separators contain no text, so the check for empty
        // comes before the first text is read.
        for (const auto* item : findOne<SequenceNode>(*r)->children())
            if (const auto inside = texts(*item); !inside.empty() && inside[0] == "a")
                where = QRectF(item->offset(), item->size());
        ASSERT_TRUE(where);
        EXPECT_EQ(where->top(), 40);  // last in the sequence...
        const auto* viewport = findOne<ScrollNode>(*r);
        // The three items are 60 high together, so "a" ends at 60 in the sequence. The viewport
        // has to move the sequence down by 240 for that edge to meet 300.
        EXPECT_EQ(viewport->offset().y() + where->bottom(), 300);  // ...against the bottom edge
    }
}

// What the wrapper saw of the entry `id` in the scope of each rendered node
// whose element is `element`.
struct ScopeProbe {
    std::string element, entry;
    // Grows by one for each matching node whose scope holds the entry, in the order of rendering.
    // A scope without the entry adds nothing, so the size counts the nodes that could see it. An
    // entry without a value is recorded as nullopt.
    std::vector<std::optional<Value>> seen;
    ElementWrapper wrapper() {
        // The function keeps a pointer to this probe, so the probe has to stay in place and
        // outlive the rendering. It hands the view back unchanged and so observes without altering
        // the preview.
        return [this](const ElementTree& node, NodePtr view) {
            if (node.element->id == element)
                for (const VarData& v : node.variables())
                    if (v.id() == entry)
                        if (const auto* e = std::get_if<ElementVariableData>(&v.variant())) seen.push_back(e->variable.value);
            return view;
        };
    }
};

TEST(ListViewPreview, ItemsAndTheirGrandchildrenSeeTheirOwnIndex) {
    ListDesign l({"a", "b", "c"}, true);
    ScopeProbe labels{"label", "index_list", {}};
    ScopeProbe lines{"line", "value_list", {}};
    PreviewOptions options;
    options.wrapper = [&](const ElementTree& node, NodePtr view) {
        // The options have room for one wrapper, so the two probes are nested. wrapper() makes a
        // new function for each node, but each of them writes to the same probe.
        return lines.wrapper()(node, labels.wrapper()(node, std::move(view)));
    };
    // The view is thrown away, since the probes were filled while it was rendered.
    render(l.d, options);
    ASSERT_EQ(labels.seen.size(), 3u);
    // The label sits inside the item's box, one level below the template's root. Seeing 0, 1 and 2
    // shows that the scope is handed down and does not stop at the item.
    for (std::int64_t i = 0; i < 3; ++i) EXPECT_EQ(labels.seen[std::size_t(i)], Value(IntegerValue{i}));
    // The separator after item 1 sees item 1.
    ASSERT_EQ(lines.seen.size(), 2u);
    EXPECT_EQ(lines.seen[1], Value(StringValue{"b"}));

    // Without its template the items are empty boxes of no height.
    listView(*l.list).childId.reset();
    const auto r = render(l.d);
    EXPECT_TRUE(texts(*r).empty());
    EXPECT_EQ(findOne<SequenceNode>(*r)->size(), QSizeF(100, 8));  // the two separators
}

TEST(ListViewPreview, ItemScopesShareTheListInsteadOfCopyingIt) {
    // The list is a page variable: every item's scope holds that entry.
    ListDesign l({}, false);
    // The variable replaces the literal list of the helper, so the three items now come from the
    // page and not from the element.
    listView(*l.list).list = Unit::ofVariable("var_items", {}, ValueKind::unitList);
    Page page;
    page.id = "page_1";
    page.name = "Home";
    page.route = "/";
    page.properties.variables.push_back(StateVariable{"var_items", "items", std::nullopt,
                                                      TypeDetails::listOf(TypeDetails::empty(ValueType::string)),
                                                      stringList({"a", "b", "c"})});
    l.d.layout.pages.push_back(page);

    // Holds the addresses of the entries. Equal addresses mean one shared entry, which comparing
    // values could not show, since copies would be equal as well.
    std::vector<const VarDataVariant*> listEntries;
    PreviewOptions options;
    options.wrapper = [&](const ElementTree& node, NodePtr view) {
        if (node.element->id == "label")
            for (const VarData& v : node.variables())
                if (v.id() == "var_items") listEntries.push_back(&v.variant());
        return view;
    };
    ElementRenderer renderer(l.d.layout, options);
    // Rendered by its id, the page brings its own variables into scope, and var_items is found
    // among them. No layout is done, because the texts and scopes do not depend on it.
    NodePtr view = renderer.renderPage("page_1");
    ASSERT_TRUE(view);
    EXPECT_EQ(texts(*view), (std::vector<QString>{"a", "b", "c"}));
    ASSERT_EQ(listEntries.size(), 3u);
    // If each item had its own copy of the list, a list of n items would cost n times n values.
    EXPECT_EQ(listEntries[1], listEntries[0]);
    EXPECT_EQ(listEntries[2], listEntries[0]);
}

// Grids.

TEST(GridPreview, ChildrenFillRowsOfTheGivenCount) {
    Design d;
    Element& g = d.add("grid", std::nullopt, ElementType::grid);
    size(g).width = fixed(300);
    size(g).height = fixed(400);
    for (int i = 0; i < 5; ++i) d.add("cell" + std::to_string(i), "grid", ElementType::container);
    grid(d.at("grid")).gap.main = num(8);
    {
        const auto r = render(d);
        // The default of three columns divides 300 into cells of 100, and they are square. The
        // fourth cell opens the second row, 100 plus the gap of 8 further down. The gap is set
        // along the main direction alone, so neighbours in a row touch.
        EXPECT_EQ(*boundsOf(*r, "cell3"), QRectF(0, 108, 100, 100));
        EXPECT_EQ(*boundsOf(*r, "cell4"), QRectF(100, 108, 100, 100));
    }
    // Padding sits between the grid's edge and its cells, and nowhere else.
    pad(d.at("grid"), 16);
    {
        const auto r = render(d);
        EXPECT_EQ(r.view->size(), QSizeF(300, 400));
        // The padding takes 16 from each side, so 268 are left for three columns. The cells stay
        // square and get lower as they get narrower.
        EXPECT_EQ(*boundsOf(*r, "cell0"), QRectF(16, 16, 268.0 / 3, 268.0 / 3));
    }
    // Fewer than one column counts as one; an aspect ratio of 0 as square.
    grid(d.at("grid")).crossAxisCount = units::integerValue(0);
    grid(d.at("grid")).childAspectRatio = num(0);
    const auto r = render(d);
    // A single column takes all of the 268. The second cell starts at 292 and ends at 560, beyond
    // the grid's height of 400, so rows are not squeezed to fit the box.
    EXPECT_EQ(*boundsOf(*r, "cell1"), QRectF(16, 16 + 268 + 8, 268, 268));
}

TEST(GridPreview, AListRepeatsTheTemplateWithItsOwnIndex) {
    Design d;
    Element& g = d.add("grid", std::nullopt, ElementType::grid);
    size(g).width = fixed(300);
    // The item type is what makes the grid repeat its template over the list. The end of this test
    // takes it away again while the list stays.
    grid(g).type = TypeDetails::empty(ValueType::string);
    grid(g).list = stringList({"a", "b", "c", "d", "e", "f", "g"});
    d.add("cell", "grid", ElementType::container);
    // The grid's id is "grid", so the item's entries are called value_grid and index_grid.
    boundText(d, "label", "cell", "value_grid");
    grid(d.at("grid")).childId = "cell";
    ScopeProbe indexes{"label", "index_grid", {}};
    PreviewOptions options;
    options.wrapper = indexes.wrapper();
    const auto r = render(d, options);
    EXPECT_EQ(texts(*r), (std::vector<QString>{"a", "b", "c", "d", "e", "f", "g"}));
    const GridNode* cells = findOne<GridNode>(*r);
    ASSERT_EQ(cells->children().size(), 7u);
    EXPECT_EQ(cells->children()[6]->offset(), QPointF(0, 200));  // three rows: 3, 3, 1
    ASSERT_EQ(indexes.seen.size(), 7u);
    // The index counts through the whole list and does not start again with each row.
    EXPECT_EQ(indexes.seen[6], Value(IntegerValue{6}));

    // A list without an item type: the children are the cells.
    grid(d.at("grid")).type.reset();
    EXPECT_EQ(findOne<GridNode>(*render(d))->children().size(), 1u);
}

// Page views, conditions and breakpoints.

TEST(ChoosingPreviews, APageViewShowsTheChosenSlot) {
    Design d;
    d.add("pages", std::nullopt, ElementType::pageView);
    for (const char* id : {"p0", "p1", "p2"}) text(d.add(id, "pages", ElementType::text)).content = toUnit(std::string(id));
    pageView(d.at("pages")).pageChild = {"p0", "p1", "p2"};
    struct Case {
        std::optional<std::string> entry;
        QString shown;
    };
    // The state is text and is read as a position. Without a state, or with one that is too large,
    // negative or no number, the first slot is shown, so a stale choice still leaves a page to
    // look at.
    for (const Case& c : {Case{{}, "p0"}, Case{"2", "p2"}, Case{"7", "p0"}, Case{"page", "p0"}, Case{"-1", "p0"}}) {
        PreviewOptions options;
        // The choice is stored under the id of the page view, so several of them on one page can
        // each show a different slot.
        if (c.entry) options.uiState["pages"] = *c.entry;
        const auto r = render(d, options);
        EXPECT_EQ(texts(*r), std::vector<QString>{c.shown}) << c.entry.value_or("none");
        EXPECT_EQ(r.view->size(), QSizeF(100, 100));  // the page fills the page view
    }
    // A slot naming no child, and no slots at all: an empty page.
    pageView(d.at("pages")).pageChild = {"gone"};
    EXPECT_TRUE(texts(*render(d)).empty());
    pageView(d.at("pages")).pageChild = {};
    EXPECT_TRUE(texts(*render(d)).empty());
}

TEST(ChoosingPreviews, AListBoundPageViewShowsTheFirstItemOrTheLastReversed) {
    Design d;
    Element& pv = d.add("pages", std::nullopt, ElementType::pageView);
    pageView(pv).type = TypeDetails::empty(ValueType::string);
    pageView(pv).list = stringList({"a", "b", "c"});
    boundText(d, "label", "pages", "value_pages");
    pageView(d.at("pages")).childId = "label";
    ScopeProbe indexes{"label", "index_pages", {}};
    PreviewOptions options;
    options.wrapper = indexes.wrapper();
    // The probe runs in both renders. Its two records at the end show that one page is built each
    // time, and not one for each item in the list.
    EXPECT_EQ(texts(*render(d, options)), std::vector<QString>{"a"});
    pageView(d.at("pages")).reverse = units::boolValue(true);
    EXPECT_EQ(texts(*render(d, options)), std::vector<QString>{"c"});
    ASSERT_EQ(indexes.seen.size(), 2u);
    // Reversed, the view shows "c" but its index is 0. The index follows the order in which pages
    // are shown, not the position in the list.
    EXPECT_EQ(indexes.seen[1], Value(IntegerValue{0}));
}

TEST(ChoosingPreviews, AConditionShowsTheSelectedBranchOrItsElseChild) {
    Design d;
    d.add("cond", std::nullopt, ElementType::condition);
    for (const char* id : {"first", "second", "otherwise"}) {
        Element& t = d.add(id, "cond", ElementType::text);
        text(t).content = toUnit(std::string(id));
    }
    condition(d.at("cond")).elseChildId = "otherwise";
    EXPECT_EQ(texts(*render(d)), std::vector<QString>{"otherwise"});  // no branches
    // Conditions are never evaluated: this one would not hold.
    const Conditional never = BasicConditional{ConditionalType::neq, TypeDetails::empty(ValueType::boolean),
                                               units::boolValue(true), units::boolValue(true)};
    // Both operands of the condition are true, so "not equal" would be false. The first branch is
    // shown all the same, which proves that the choice comes from the state alone.
    condition(d.at("cond")).conditions = {{"first", never}, {"second", never}};
    struct Case {
        std::optional<std::string> entry;
        std::vector<QString> shown;
    };
    // Without a state the first branch is shown. A state that names no branch leads to the else
    // child, unlike the page view above, which goes back to its first slot.
    for (const Case& k : {Case{{}, {"first"}}, Case{"1", {"second"}}, Case{"5", {"otherwise"}},
                          Case{"x", {"otherwise"}}, Case{"-1", {"otherwise"}}}) {
        PreviewOptions options;
        if (k.entry) options.uiState["cond"] = *k.entry;
        EXPECT_EQ(texts(*render(d, options)), k.shown) << k.entry.value_or("none");
    }
    // A chosen child that is gone renders nothing, within the element's box.
    condition(d.at("cond")).conditions[0].childId = "gone";
    // No state is set, so the first branch is chosen. Its missing child is not replaced by the
    // else child, because a branch was found and only its content is gone.
    const auto r = render(d);
    EXPECT_TRUE(texts(*r).empty());
    EXPECT_EQ(r.view->size(), QSizeF(100, 100));
}

TEST(ChoosingPreviews, ABreakpointShowsThePreviewedDevicesChildOrAnEmptyBox) {
    Design d;
    d.add("bp", std::nullopt, ElementType::breakpoint);
    for (const char* id : {"phone", "pad"}) {
        Element& t = d.add(id, "bp", ElementType::text);
        text(t).content = toUnit(std::string(id));
    }
    breakpoint(d.at("bp")).mobile = "phone";
    breakpoint(d.at("bp")).tablet = "pad";
    struct Case {
        std::optional<std::string> device;
        std::vector<QString> shown;
    };
    // "desktop" is a known device for which no child is set, so the box stays empty. "watch" is no
    // known device and is treated like a phone, as is a missing state.
    for (const Case& c : {Case{{}, {"phone"}}, Case{"tablet", {"pad"}}, Case{"desktop", {}}, Case{"watch", {"phone"}}}) {
        PreviewOptions options;
        // The key is the fixed word "breakpoint" and not the element's id, so one choice of device
        // holds for all breakpoints of the preview.
        if (c.device) options.uiState["breakpoint"] = *c.device;
        const auto r = render(d, options);
        EXPECT_EQ(texts(*r), c.shown) << c.device.value_or("none");
        EXPECT_EQ(r.view->size(), QSizeF(100, 100));
    }
}

TEST(ChoosingPreviews, AnimationsAndFormsShowTheirFirstChildThatRenders) {
    for (ElementType kind : {ElementType::animation, ElementType::form}) {
        Design d;
        d.add("parent", std::nullopt, kind);
        // With its default size the parent would keep a box even without content, as the condition
        // does above. Fitting both ways makes it depend on its child alone, and the null view at
        // the end relies on that.
        size(d.at("parent")).width = fit();
        size(d.at("parent")).height = fit();
        Element& nothing = d.add("nothing", "parent", ElementType::condition);  // renders nothing
        // The same holds for this child. Without fitting sizes it would render an empty box and be
        // taken as the first child that renders.
        size(nothing).width = fit();
        size(nothing).height = fit();
        for (const char* id : {"second", "third"}) {
            Element& t = d.add(id, "parent", ElementType::text);
            text(t).content = toUnit(std::string(id));
        }
        EXPECT_EQ(texts(*render(d)), std::vector<QString>{"second"});
        Design empty;
        empty.add("parent", std::nullopt, kind);
        size(empty.at("parent")).width = fit();
        size(empty.at("parent")).height = fit();
        ElementRenderer renderer(empty.layout, {});
        // No child and no size of its own leave nothing to draw, and the renderer then returns
        // null in place of an empty box.
        EXPECT_FALSE(renderer.render(empty.tree()));
    }
}

TEST(ChoosingPreviews, ABoundPropertyShowsItsTracksDefaultKeyOrItsFallback) {
    Design d;
    Element& a = d.add("anim", std::nullopt, ElementType::animation);
    size(a).width = fit();
    size(a).height = fit();
    auto& animation = core<AnimationProperties, AnimationElementProperties>(a);
    Action track = Action::empty(AnimationValueType::double_);
    // This id is what the box's width is bound to further down. A track acts like a variable for
    // the elements inside the animation.
    track.id = "act_1";
    AnimationKey second = AnimationKey::empty(AnimationValueType::double_, false);
    second.value = num(40);
    track.keys[0].value = num(10);
    // The default mark moves from the first key, with 10, to the second, with 40. A preview that
    // simply took the first key would give 10 and fail the test.
    track.keys[0].defaultValue = false;
    second.defaultValue = true;
    track.keys.push_back(second);
    // The track is copied into the element, so later changes have to go through the element, as
    // they do below.
    animation.actions = {track};
    Element& box = d.add("box", "anim", ElementType::container);
    size(box).width = {Unit::ofVariable("act_1", {}, ValueKind::double_), SizingMode::fixed};
    size(box).height = fixed(10);
    EXPECT_EQ(render(d).view->size().width(), 40);
    // A track without keyframes gives nothing: the width is what an unbound one gives.
    core<AnimationProperties, AnimationElementProperties>(d.at("anim")).actions[0].keys.clear();
    // The width is compared with that of a box bound to nothing, so the test does not depend on
    // what the fallback number is.
    const double withoutKeys = render(d).view->size().width();
    size(d.at("box")).width = {Unit::ofVariable("missing", {}, ValueKind::double_), SizingMode::fixed};
    EXPECT_EQ(withoutKeys, render(d).view->size().width());
    EXPECT_NE(withoutKeys, 10);
}

// Form inputs.

TEST(FormInputPreview, ANewCheckboxHandsTheControlItsDefaultLook) {
    Design d;
    d.add("check", std::nullopt, ElementType::checkbox);
    const auto r = render(d);
    const CheckboxNode* box = findOne<CheckboxNode>(*r);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->checked());
    const CheckboxDecoration& look = box->decoration();
    EXPECT_EQ(look.checkboxSize, 24);
    EXPECT_EQ(look.borderRadius, (CornerRadii{4, 4, 4, 4}));
    EXPECT_EQ(look.currentActiveColor, QColor(0xFF000000));
    EXPECT_EQ(look.activeColor, QColor(0xFF000000));
    EXPECT_EQ(look.iconColor, QColor(0xFFFFFFFF));
    EXPECT_EQ(look.iconSize, 16);
    EXPECT_FALSE(look.label);
    EXPECT_FALSE(look.helper);
    EXPECT_FALSE(look.border);
    // This point lies inside the corner of radius 4 and outside a 16 wide icon in the middle,
    // which covers 4 to 20. It therefore shows the colour of the box.
    EXPECT_EQ(snapshot(*r.view, QSize(24, 24)).pixel(3, 3), 0xFF000000);

    // Disabled: no current box colour and no current label look.
    PreviewOptions disabled;
    // An input's state is stored under its own id. Disabled takes away the "current" looks and
    // leaves the plain ones in place, so the control can tell the two states apart.
    disabled.uiState["check"] = "disabled";
    const auto off = render(d, disabled);
    EXPECT_FALSE(findOne<CheckboxNode>(*off)->decoration().currentActiveColor);
    EXPECT_FALSE(findOne<CheckboxNode>(*off)->decoration().currentLabelStyle);
    EXPECT_EQ(findOne<CheckboxNode>(*off)->decoration().activeColor, QColor(0xFF000000));

    auto& p = core<CheckboxProperties, CheckboxElementProperties>(d.at("check"));
    // An unbound property does not go back to the value of a new element in each case. The box
    // shrinks from 24 to 8, while the icon stays at 16 and the tick is gone.
    p.checkboxSize = var("missing");
    p.iconSize = var("missing");
    p.value = Unit::ofVariable("missing", {}, ValueKind::boolean);
    const auto unbound = render(d);
    EXPECT_EQ(findOne<CheckboxNode>(*unbound)->decoration().checkboxSize, 8);
    EXPECT_EQ(findOne<CheckboxNode>(*unbound)->decoration().iconSize, 16);
    EXPECT_FALSE(findOne<CheckboxNode>(*unbound)->checked());
}

TEST(FormInputPreview, RadioItemsCarryTheirIdsAndLabels) {
    Design d;
    Element& e = d.add("radio", std::nullopt, ElementType::radio);
    auto& p = core<RadioProperties, RadioElementProperties>(e);
    RadioItemProperties second = RadioItemProperties::empty();
    second.label = stringVar("missing");
    // A new radio already has one item, labelled "Hello", so this makes two.
    p.items.push_back(second);
    // The chosen value is the id of an item and not its label. The second item can thus be chosen
    // although its label is bound to nothing and shows as "Unknown".
    p.value = toUnit(second.id);
    const auto r = render(d);
    const RadioNode* radio = findOne<RadioNode>(*r);
    ASSERT_EQ(radio->items().size(), 2u);
    EXPECT_EQ(radio->items()[0].value.toStdString(), p.items[0].id);
    EXPECT_EQ(radio->items()[0].label, "Hello");
    EXPECT_EQ(radio->items()[1].label, "Unknown");
    EXPECT_EQ(radio->value(), QString::fromStdString(second.id));
    EXPECT_EQ(radio->decoration().radioSize, 24);
    EXPECT_EQ(radio->decoration().radioPadding, 4);

    PreviewOptions disabled;
    disabled.uiState["radio"] = "disabled";
    // The result is kept in a variable because off points into its view. A temporary would be
    // destroyed at the end of the statement and leave the pointer dangling.
    const auto offRendered = render(d, disabled);
    const RadioNode* off = findOne<RadioNode>(*offRendered);
    EXPECT_FALSE(off->decoration().currentActiveColor);
    EXPECT_FALSE(off->decoration().currentBorder);
}

TEST(FormInputPreview, SliderValuesComeOntoTheRange) {
    Design d;
    Element& e = d.add("slider", std::nullopt, ElementType::slider);
    size(e).width = fixed(200);
    {
        const auto nodeRendered = render(d);
        const SliderNode* node = findOne<SliderNode>(*nodeRendered);
        EXPECT_EQ(node->value(), 0);
        EXPECT_EQ(node->max(), 10);
        EXPECT_EQ(node->decoration().inactiveTrackColor, QColor(0xFF27272A));
        EXPECT_EQ(node->decoration().activeTrackColor, QColor(0xFFFFFFFF));
        EXPECT_EQ(node->decoration().helperStyle.color, QColor(0xFF9E9E9E));
    }
    struct Case {
        Unit value, min, max;
        double shown;
    };
    // 15 comes down to 10 and -3 comes up to 0. A value bound to nothing ends at the minimum of 2.
    // In the inverted range from 10 to 0 the minimum wins, so 5 becomes 10.
    for (const Case& c : {Case{num(15), num(0), num(10), 10}, Case{num(-3), num(0), num(10), 0},
                          Case{var("missing"), num(2), num(10), 2}, Case{num(5), num(10), num(0), 10}}) {
        slider(d.at("slider")).value = c.value;
        slider(d.at("slider")).min = c.min;
        slider(d.at("slider")).max = c.max;
        EXPECT_EQ(findOne<SliderNode>(*render(d))->value(), c.shown);
    }
    PreviewOptions disabled;
    disabled.uiState["slider"] = "disabled";
    const auto offRendered = render(d, disabled);
    const SliderNode* off = findOne<SliderNode>(*offRendered);
    // The disabled slider loses its current colours, while the plain thumb colour is still handed
    // over for the control to fall back on.
    EXPECT_FALSE(off->decoration().currentActiveTrackColor);
    EXPECT_FALSE(off->decoration().currentInactiveTrackColor);
    EXPECT_FALSE(off->decoration().currentThumbColor);
    EXPECT_EQ(off->decoration().thumbColor, QColor(0xFFFFFFFF));
}

TEST(FormInputPreview, TheSwitchShowsItsLookAndMovesToANewOne) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    PreviewOptions options;
    // The store remembers where the switch stood between renders. The disabled renders at the end
    // have no store.
    options.animations = &states;
    Design d;
    Element& e = d.add("switch", std::nullopt, ElementType::toggle);
    size(e).height = fixed(40);  // 100 by 40
    {
        const auto r = render(d, options);
        const QImage image = snapshot(*r.view, QSize(100, 40));
        // The thumb is as wide as the switch is high, so when on it covers 60 to 100. The point at
        // 30 therefore shows the track and the one at 80 the thumb.
        EXPECT_EQ(image.pixel(30, 20), 0xFF18181B);
        EXPECT_EQ(image.pixel(80, 20), 0xFFFFFFFF);  // on: the thumb at the right end
    }
    toggle(d.at("switch")).value = units::boolValue(false);
    // The new view gets the new value but starts from the position in the store. The node is kept
    // and asked again as the clock moves, so one view shows the whole movement without another
    // render.
    const auto r = render(d, options);
    const SwitchNode* node = findOne<SwitchNode>(*r);
    EXPECT_EQ(node->thumbSquare().left(), 60);  // still where it was
    clock.advance(sprig::Millis(75));
    // The movement lasts 150 milliseconds, so this is halfway in time. The distance covered
    // follows the easing curve and is not simply half of the 60.
    EXPECT_DOUBLE_EQ(node->thumbSquare().left(), 60 * (1 - AnimationStates::switchEase(0.5)));
    clock.advance(sprig::Millis(75));
    EXPECT_EQ(node->thumbSquare().left(), 0);
    EXPECT_EQ(node->look().track, QColor(0xFFE4E4E7));
    EXPECT_EQ(node->look().thumb, QColor(0xFFFFFFFF));  // no off colour: the on thumb's

    // Disabled, on and off tracks are both 0xFF8B8B8D.
    PreviewOptions disabled;
    disabled.uiState["switch"] = "disabled";
    EXPECT_EQ(findOne<SwitchNode>(*render(d, disabled))->look().track, QColor(0xFF8B8B8D));
    // An unbound switch counts as on, whereas the unbound checkbox above counts as unchecked.
    toggle(d.at("switch")).value = Unit::ofVariable("missing", {}, ValueKind::boolean);
    const auto unboundRendered = render(d, disabled);
    const SwitchNode* unbound = findOne<SwitchNode>(*unboundRendered);
    EXPECT_EQ(unbound->look().track, QColor(0xFF8B8B8D));
    EXPECT_EQ(unbound->look().thumbPosition, 1);  // unbound: on
}

TEST(FormInputPreview, ANewTextFieldIsAnEmptyOutlinedInput) {
    Design d;
    Element& e = d.add("field", std::nullopt, ElementType::textField);
    {
        const auto r = render(d);
        const TextFieldNode* field = findOne<TextFieldNode>(*r);
        const TextFieldDecoration& look = field->decoration();
        EXPECT_EQ(look.borderType, TextFieldBorderType::outline);
        EXPECT_EQ(look.borderColor, QColor(0xFF9E9E9E));
        EXPECT_EQ(look.borderWidth, 1);
        EXPECT_EQ(look.radii, (CornerRadii{4, 4, 4, 4}));
        EXPECT_EQ(look.fill, QColor(0xFFFFFFFF));
        EXPECT_EQ(look.style.color, QColor(0xFF000000));
        EXPECT_FALSE(look.label || look.hint || look.helper);
        EXPECT_EQ(field->lines(), 1);
        EXPECT_EQ(r.view->size().width(), 100);
    }
    auto& p = core<TextFieldProperties, TextFieldElementProperties>(e);
    PreviewOptions disabled;
    disabled.uiState["field"] = "disabled";
    // The colour for the disabled state is used in that state alone. Once it is null, the disabled
    // field goes back to the ordinary border colour.
    p.disabledBorderColor = colour(0xFF00FF00);
    EXPECT_EQ(findOne<TextFieldNode>(*render(d, disabled))->decoration().borderColor, QColor(0xFF00FF00));
    EXPECT_EQ(findOne<TextFieldNode>(*render(d))->decoration().borderColor, QColor(0xFF9E9E9E));
    p.disabledBorderColor = units::colorValue(std::nullopt);
    EXPECT_EQ(findOne<TextFieldNode>(*render(d, disabled))->decoration().borderColor, QColor(0xFF9E9E9E));
    // A field whose obscuring is bound to nothing shows its text in the clear, so the initial
    // value can be read in the preview.
    p.obscure = Unit::ofVariable("missing", {}, ValueKind::boolean);
    p.initialValue = toUnit("secret");
    EXPECT_EQ(findOne<TextFieldNode>(*render(d))->shownText(), "secret");
}

// A page that holds every kind, some of them hostile, renders whole.

TEST(KindPreviews, AHostilePageWithEveryKindRenders) {
    Resources resources;
    // Both pictures are answered at once, so no request is open when the page is painted and the
    // images do not depend on timing.
    resources.loader.immediate["https://example.com/photo.png"] = pngBytes(160, 90, 0xFF4A90D9);
    resources.loader.immediate["https://example.com/mark.svg"] = svgBytes(24, 24, "#000000");
    sprig::FakeClock clock;
    AnimationStates states(clock);
    Design d;
    Element& page = d.add("page", std::nullopt, ElementType::container);
    container(page).stack.type = StackType::vertical;
    container(page).stack.gap.main = num(8);
    size(page).width = fill();
    size(page).height = fill();
    pad(page, 12);
    // The return type has to be written out. A lambda without it would return a copy, to which the
    // references below could not be bound.
    const auto add = [&](std::string id, ElementType type, std::string parent = "page") -> Element& {
        return d.add(std::move(id), std::move(parent), type);
    };
    // Content.
    Element& title = add("title", ElementType::text);
    text(title).content = toUnit("Every kind");
    Element& row = add("icons", ElementType::container);
    container(row).stack.type = StackType::horizontal;
    container(row).stack.gap.main = num(8);
    size(row).height = fit();
    add("home", ElementType::icon, "icons");
    Element& unknown = add("unknown", ElementType::icon, "icons");
    icon(unknown).iconData.icon = toUnit("no_such_icon");
    Element& svg = add("svg", ElementType::icon, "icons");
    icon(svg).iconData.family = IconFamily::network;
    icon(svg).iconData.icon = toUnit("https://example.com/mark.svg");
    icon(svg).color = colour(0xFF2E7D32);
    Element& photo = add("photo", ElementType::image);
    core<ImageProperties, ImageElementProperties>(photo).imageData.image = toUnit("https://example.com/photo.png");
    size(photo).width = fill();
    size(photo).height = fixed(60);
    add("rule", ElementType::divider);
    add("ring", ElementType::loading);
    Element& bar = add("bar", ElementType::loading);
    core<LoadingProperties, LoadingElementProperties>(bar).type = IndicatorType::linear;
    core<LoadingProperties, LoadingElementProperties>(bar).value = num(0.6);
    // A component that places itself.
    Component loop;
    loop.id = "comp_loop";
    loop.name = "Loop";
    d.layout.components.push_back(loop);
    // Elements added from here on belong to the component and no longer to the page. The owner has
    // to be set back after its root is added, or the rest of the page would end up inside the
    // component.
    d.owner = "comp_loop";
    Element& inner = d.add("loopRoot", std::nullopt, ElementType::component);
    // The root of the component is an instance of the same component, so following it blindly
    // would never end. That the renderer returns at all shows that it stops the recursion.
    inner.componentId = "comp_loop";
    d.owner = "page_1";
    Element& instance = add("instance", ElementType::component);
    instance.componentId = "comp_loop";
    // The fixed height gives the instance a size that does not depend on its endless content, and
    // the test checks it after layout.
    size(instance).height = fixed(20);
    // Layout kinds, with zero columns.
    Element& cells = add("cells", ElementType::grid);
    grid(cells).crossAxisCount = units::integerValue(0);
    size(cells).height = fixed(40);
    add("cell", ElementType::container, "cells");
    Element& list = add("list", ElementType::listView);
    listView(list).list = stringList({"one", "two"});
    size(list).height = fit();
    boundText(d, "listItem", "list", "value_list");
    listView(d.at("list")).childId = "listItem";
    // These four get no children, so each has to cope with having nothing to choose from.
    add("pages", ElementType::pageView);
    add("cond", ElementType::condition);
    add("bp", ElementType::breakpoint);
    add("anim", ElementType::animation);
    // Form inputs, with an inverted slider range.
    Element& form = add("form", ElementType::form);
    size(form).height = fit();
    Element& column = add("inputs", ElementType::container, "form");
    container(column).stack.type = StackType::vertical;
    container(column).stack.gap.main = num(8);
    size(column).height = fit();
    Element& field = add("field", ElementType::textField, "inputs");
    core<TextFieldProperties, TextFieldElementProperties>(field).label = toUnit("Name");
    core<TextFieldProperties, TextFieldElementProperties>(field).initialValue = toUnit("Ada");
    Element& check = add("check", ElementType::checkbox, "inputs");
    core<CheckboxProperties, CheckboxElementProperties>(check).label = toUnit("Remember me");
    add("radio", ElementType::radio, "inputs");
    Element& range = add("range", ElementType::slider, "inputs");
    // The minimum lies above the maximum. As in the slider test above, the minimum wins and the
    // value comes out at 10.
    slider(range).min = num(10);
    slider(range).max = num(0);
    add("switch", ElementType::toggle, "inputs");

    PreviewOptions options;
    options.resources = &resources;
    options.animations = &states;
    // The renderer is used directly because one failure is expected here, and because the page is
    // laid out at an exact size and not within kPage.
    ElementRenderer renderer(d.layout, options);
    NodePtr view = renderer.render(d.tree());
    ASSERT_TRUE(view);
    // Only the unknown icon fails: it draws the alert mark.
    ASSERT_EQ(renderer.failures().size(), 1u);
    EXPECT_EQ(renderer.failures()[0].elementId, "unknown");
    // Tight constraints force the view to exactly 390 by 1100, the size that snapshot is given
    // below, so the painted page fills the image.
    view->layout(BoxConstraints::tight({390, 1100}));
    EXPECT_EQ(findAll<AlertMarkNode>(*view).size(), 1u);
    EXPECT_EQ(boundsOf(*view, "instance")->height(), 20);
    EXPECT_EQ(findOne<SliderNode>(*view)->value(), 10);
    EXPECT_EQ(findOne<GridNode>(*view)->geometry().crossCount, 1);

    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        const QImage image =
            snapshot(*view, QSize(390, 1100), 2, brightness == Brightness::light ? Qt::white : QColor(0xFF121212));
        // No pixels are compared. What counts is that painting the whole page comes to an end and
        // gives an image.
        EXPECT_FALSE(image.isNull());
        // The images are written only when this variable names a directory, for looking at them by
        // eye. An ordinary run leaves no files behind.
        if (const QByteArray dir = qgetenv("FW_PREVIEW_PNG_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + (brightness == Brightness::light ? "/kinds-light.png" : "/kinds-dark.png"));
        // The first pass paints the view that was laid out above, and only then is the dark one
        // built for the next pass to paint. By that time its renderer has been destroyed, so the
        // nodes must not need their renderer when they paint.
        options.brightness = Brightness::dark;
        ElementRenderer dark(d.layout, options);
        view = dark.render(d.tree());
        view->layout(BoxConstraints::tight({390, 1100}));
    }
}

}  // namespace
