// Text fields: sizes, the property-panel look, affixes, corner shapes, the
// bare and growing forms and the rename field, light and dark.

#include "gallery.hpp"

#include "lumen/components/text_field.hpp"

namespace {

using namespace lumen;
using gallery::State;

// Shows text fields in their sizes, decorations and forms, plus the rename field. Almost every row
// goes through field(), which builds a field with its own controller and sets up the error state;
// the gallery applies the other states afterwards. That is why the factories here pass their state
// on.
const QList<State> kFieldStates = {State::normal, State::hover, State::focus, State::pressed, State::disabled,
                                   State::error};

LumenTextField* field(State state, LumenFieldDecoration decoration, const QString& text = QStringLiteral("Ada Lovelace"),
                      bool properties = false) {
    auto* f = new LumenTextField(new TextController(text), {.decoration = decoration, .properties = properties});
    // The controller has to exist before the field that uses it, so it starts without a parent.
    // Making the field its parent afterwards ties their lifetimes: deleting the field deletes the
    // controller.
    f->controller()->setParent(f);
    // The validator returns a message whatever the text is, and validate() runs it at once, so the
    // error shows without any editing. The validator must be set first.
    if (state == State::error) {
        f->setValidator([] { return std::optional<QString>(QStringLiteral("Enter a name")); });
        f->validate();
    }
    f->setFixedWidth(170);
    return f;
}

FW_GALLERY_PAGE("text-fields", [](gallery::GalleryPage& page) {
    page.section("Sizes");
    for (auto [name, size] : {std::pair{"small", WidgetSize::small}, std::pair{"medium", WidgetSize::medium},
                              std::pair{"large", WidgetSize::large}}) {
        page.addStates(name, [size](State s) { return field(s, {.size = size}); }, kFieldStates);
    }
    // The text is passed as an empty string because the default, Ada Lovelace, would otherwise
    // fill the field and leave no place for the hint.
    page.addStates("hint (empty)", [](State s) {
        return field(s, {.size = WidgetSize::small, .hint = QStringLiteral("Email address")}, QString());
    }, kFieldStates);

    page.section("Property panels");
    page.addStates("small", [](State s) { return field(s, {.size = WidgetSize::small}, QStringLiteral("240"), true); },
                   kFieldStates);
    page.addStates("prefix and suffix", [](State s) {
        return field(s, {.size = WidgetSize::small, .prefix = QStringLiteral("W"), .suffix = QStringLiteral("px")},
                     QStringLiteral("240"), true);
    }, kFieldStates);

    page.section("Shapes and forms (small)");
    page.addStates("left corners", [](State s) {
        return field(s, {.size = WidgetSize::small, .radius = LumenRadius::lXS()}, QStringLiteral("12"));
    }, kFieldStates);
    page.addStates("right corners", [](State s) {
        return field(s, {.size = WidgetSize::small, .radius = LumenRadius::rXS()}, QStringLiteral("12"));
    }, kFieldStates);
    page.addStates("square", [](State s) {
        return field(s, {.size = WidgetSize::small, .radius = CornerRadii{}}, QStringLiteral("12"));
    }, kFieldStates);
    page.addStates("filled, no border", [](State s) {
        return field(s, {.size = WidgetSize::small, .bordered = false});
    }, kFieldStates);
    page.addStates("bare", [](State s) {
        return field(s, {.size = WidgetSize::small, .hint = QStringLiteral("Search"), .filled = false}, QString());
    }, kFieldStates);
    // No value for maxLines means no upper limit, so the field can grow to show all three lines.
    page.addStates("grows (3 lines)", [](State s) {
        return field(s, {.size = WidgetSize::small, .maxLines = std::nullopt},
                     QStringLiteral("First line\nSecond line\nThird line"));
    }, kFieldStates);
    // Three lines of text against a limit of two show what the field does with the excess.
    page.addStates("at most 2 lines", [](State s) {
        return field(s, {.size = WidgetSize::small, .maxLines = 2}, QStringLiteral("One\nTwo\nThree"));
    }, kFieldStates);

    page.section("Rename");
    // The rename field is not built by field(), so its controller is parented here in the same
    // way. Only the normal and focus states are shown.
    page.addStates("small", [](State) {
        auto* name = new TextController(QStringLiteral("Home page"));
        auto* r = new RenameTextField(name, [] {});
        name->setParent(r);
        r->setFixedWidth(150);
        return r;
    }, {State::normal, State::focus});
});

}  // namespace
