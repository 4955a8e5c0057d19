// Renders a page or component of a layout to a PNG, to look at the preview
// outside the editor.
//
//   fw_render_page <layout.json> -o <out.png> [--page ID | --component ID]
//                  [--size WIDTHxHEIGHT] [--scale S] [--dark]
//
// The layout file is a layout record, or a JSON object with just "pages",
// "components" and "elements" arrays (and optionally "assets", and
// "properties" with "colors" and "textStyles"). Without --page or
// --component the first page is rendered. Elements that drew a placeholder
// are listed on standard error.
#include "keystone/elements/component.hpp"
#include "keystone/elements/page.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/snapshot.hpp"
#include "keystone/preview/stack_node.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace keystone;
using namespace keystone::preview;

namespace {

// Returns the exit code as well, so main can end with "return usage()". Code 2 marks a wrong
// command line, while 1 marks a run that failed.
int usage() {
    std::cerr << "usage: fw_render_page <layout.json> -o <out.png> [--page ID | --component ID] "
                 "[--size WIDTHxHEIGHT] [--scale S] [--dark]\n";
    return 2;
}

// A missing key gives an empty list, which lets a small hand-written file leave out the lists it
// does not need.
template <typename T>
std::vector<T> readList(const sprig::Json& json, const char* key) {
    std::vector<T> out;
    if (!json.contains(key)) return out;
    for (const sprig::Json& item : json.at(key)) out.push_back(T::fromJson(item));
    return out;
}

// Tells the two accepted shapes apart by the "createdAt" key. With it the whole object goes
// through Layout::fromJson; without it the lists are picked out one by one and the rest of the
// layout keeps its defaults.
Layout readLayout(const std::string& path) {
    std::ifstream in(path);
    // Thrown inside main's try block, which prints the message and ends with code 1.
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    const sprig::Json json = sprig::parse(text.str());
    if (json.contains("createdAt")) return Layout::fromJson(json);
    Layout layout;
    layout.pages = readList<Page>(json, "pages");
    layout.components = readList<Component>(json, "components");
    layout.elements = readList<Element>(json, "elements");
    layout.assets = readList<Asset>(json, "assets");
    if (json.contains("properties")) {
        layout.properties.colors = readList<ColorStyle>(json.at("properties"), "colors");
        layout.properties.textStyles = readList<LayoutTextStyle>(json.at("properties"), "textStyles");
    }
    return layout;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform while the application object is constructed, so this has to come
    // first. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir fonts(QStringLiteral(FW_ICON_FONT_DIR));
    // The font database needs the application object above. A font that fails to load gives an id
    // below 0 and is just reported, so rendering goes on without it.
    for (const QString& file : fonts.entryList({"*.ttf", "*.otf", "*.woff2"}, QDir::Files))
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0) std::cerr << "cannot load font " << file.toStdString() << "\n";

    std::string input, output, pageId, componentId;
    QSizeF pageSize(390, 844);
    double scale = 2;
    Brightness brightness = Brightness::light;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop does not read it as an argument of its own. At the
        // end of the line it gives an empty string: a trailing "-o" leaves output empty and ends
        // in usage().
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "-o") output = next();
        else if (arg == "--page") pageId = next();
        else if (arg == "--component") componentId = next();
        else if (arg == "--scale") scale = std::atof(next().c_str());
        else if (arg == "--dark") brightness = Brightness::dark;
        else if (arg == "--size") {
            // "800x600" splits into 800 and 600, while "800" gives one part and is refused here.
            // Text that is no number becomes 0, which the isEmpty() check after the loop refuses.
            const QStringList parts = QString::fromStdString(next()).split('x');
            if (parts.size() != 2) return usage();
            pageSize = QSizeF(parts[0].toDouble(), parts[1].toDouble());
        } else if (input.empty() && !arg.starts_with("-")) input = arg;
        else return usage();
    }
    if (input.empty() || output.empty() || pageSize.isEmpty()) return usage();

    try {
        const Layout layout = readLayout(input);
        // The first page is the default just when neither id was given. With both given the
        // component is drawn, and the page still supplies the background below.
        if (pageId.empty() && componentId.empty()) {
            if (layout.pages.empty()) throw std::runtime_error("the layout has no page");
            pageId = layout.pages.front().id;
        }
        ElementRenderer renderer(layout, {.pageSize = pageSize, .brightness = brightness});
        NodePtr root = componentId.empty() ? renderer.renderPage(pageId) : renderer.renderComponent(componentId);
        // Not fatal: the picture is still written, with nothing on the background.
        if (!root) std::cerr << "nothing to render for " << (componentId.empty() ? pageId : componentId) << "\n";
        for (const ElementFailure& failure : renderer.failures())
            std::cerr << "placeholder for " << failure.elementId << ": " << failure.message << "\n";

        // The page's fill behind its root element, as on the device.
        QColor background = brightness == Brightness::light ? Qt::white : Qt::black;
        // The layout's colour styles as variables, so that a page fill can be looked up against
        // them.
        Scope colors;
        for (const ColorStyle& style : layout.properties.colors) colors.push_back(VarData::color(style));
        for (const Page& page : layout.pages)
            if (page.id == pageId)
                if (const auto fill = page.properties.fill.getColor(layout, colors, brightness))
                    background = toQColor(*fill);
        std::vector<StackChild> children;
        // The renderer's result is moved into the frame, so root must not be used after this.
        if (root) children.push_back({std::move(root), {}});
        ZStackNode frame(std::move(children));
        // Tight constraints make the frame exactly the page size, whatever size the root would
        // take by itself.
        if (!renderToPng(frame, BoxConstraints::tight(pageSize), QString::fromStdString(output), scale, background)) {
            std::cerr << "cannot write " << output << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    // Placeholders and a missing root were reported above but still count as success; a caller
    // that cares has to look at standard error.
    return 0;
}
