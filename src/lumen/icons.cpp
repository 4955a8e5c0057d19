#include "lumen/icons.hpp"

#include "lumen/lumen.hpp"

#include "platform/web_fonts.hpp"

#include <QPainter>

#include <algorithm>

namespace lumen {

namespace {

using keystone::IconTable;
constexpr IconTable F = IconTable::materialFilled;
constexpr IconTable O = IconTable::materialOutlined;

// Sorted by code point. Code points between the ones the screens name by
// number hold the icons they name only by role (minus, variable, unlink,
// warning, divider directions, stroke caps).
constexpr IconRole kRoles[] = {
    {59392, "window minimise", F, "minimize"},
    {59393, "insert tool, asset placeholder", O, "add_box_outlined"},
    {59394, "add", F, "add"},
    {59395, "sort ascending", F, "arrow_upward"},
    {59396, "sort descending", F, "arrow_downward"},
    {59397, "close", F, "close"},
    {59398, "copy, layered stack", O, "content_copy_outlined"},
    {59399, "minus", F, "remove"},
    {59400, "sessions", O, "devices_outlined"},
    {59401, "dropdown", F, "expand_more"},
    {59402, "variable", F, "data_array"},
    {59403, "unlink", F, "link_off"},
    {59404, "warning", F, "warning_amber"},
    {59405, "likes", O, "thumb_up_outlined"},
    {59406, "feedback, comments", F, "chat_bubble_outline"},
    {59407, "folder open", O, "folder_open_outlined"},
    {59408, "folder", O, "folder_outlined"},
    {59409, "info", O, "info_outlined"},
    {59410, "divider horizontal", O, "horizontal_split_outlined"},
    {59411, "upload", F, "upload"},
    {59412, "invitations pending", O, "notifications_active_outlined"},
    {59413, "no invitations", O, "notifications_none_outlined"},
    {59414, "back, previous", F, "chevron_left"},
    {59415, "product mark", F, "widgets"},
    {59416, "sign out", F, "logout"},
    {59417, "more actions", F, "more_horiz"},
    {59418, "next", F, "chevron_right"},
    {59419, "search", F, "search"},
    {59420, "tree open", F, "keyboard_arrow_down"},
    {59421, "tree closed", F, "keyboard_arrow_right"},
    {59422, "status", O, "flag_outlined"},
    {59423, "check, safe-area side", F, "check"},
    {59424, "switcher", F, "unfold_more"},
    {59425, "divider vertical", O, "vertical_split_outlined"},
    {59426, "profile", O, "person_outlined"},
    {59427, "Android", F, "android"},
    {59428, "iOS", F, "phone_iphone"},
    {59429, "Chrome, other browsers", F, "language"},
    {59430, "Edge", F, "waves"},
    {59431, "Firefox", F, "local_fire_department"},
    {59432, "Linux", F, "terminal"},
    {59433, "macOS", F, "apple"},
    {59434, "Opera", F, "panorama_fish_eye"},
    {59435, "Safari", O, "explore_outlined"},
    {59436, "Windows", F, "window"},
    {59437, "align row bottom", F, "align_vertical_bottom"},
    {59438, "align column centre", F, "align_horizontal_center"},
    {59439, "align column left", F, "align_horizontal_left"},
    {59440, "align column right", F, "align_horizontal_right"},
    {59441, "align row top", F, "align_vertical_top"},
    {59442, "align row centre", F, "align_vertical_center"},
    {59443, "animation", F, "animation"},
    {59444, "add key", O, "add_circle_outlined"},
    {59445, "preview", O, "play_arrow_outlined"},
    {59446, "stroke cap butt", F, "horizontal_rule"},
    {59447, "stroke cap round", F, "circle"},
    {59448, "eye dropper", O, "colorize_outlined"},
    {59449, "colour", O, "palette_outlined"},
    {59450, "stack vertical", O, "view_agenda_outlined"},
    {59451, "stroke cap square", F, "stop"},
    {59452, "condition", F, "alt_route"},
    {59453, "container, no stack", F, "crop_square"},
    {59454, "select tool", O, "near_me_outlined"},
    {59456, "desktop", O, "desktop_windows_outlined"},
    {59457, "divider", F, "horizontal_rule"},
    {59458, "enum", F, "format_list_bulleted"},
    {59459, "form", O, "dynamic_form_outlined"},
    {59460, "grid", O, "grid_view_outlined"},
    {59461, "hand tool", O, "pan_tool_outlined"},
    {59462, "icon", O, "emoji_emotions_outlined"},
    {59463, "image, assets", O, "image_outlined"},
    {59464, "list view", F, "view_list"},
    {59465, "loading", F, "hourglass_empty"},
    {59467, "number", F, "tag"},
    {59468, "page view", O, "view_carousel_outlined"},
    {59469, "page, file, feature", O, "description_outlined"},
    {59470, "mobile", O, "smartphone_outlined"},
    {59471, "export", F, "download"},
    {59475, "stack horizontal", O, "view_week_outlined"},
    {59477, "per side", F, "padding"},
    {59478, "per corner", F, "rounded_corner"},
    {59482, "tablet", O, "tablet_mac_outlined"},
    {59483, "text field", F, "input"},
    {59484, "text", F, "text_fields"},
    {59485, "text align left", F, "format_align_left"},
    {59486, "text align centre", F, "format_align_center"},
    {59487, "text align right", F, "format_align_right"},
    {59488, "text justify", F, "format_align_justify"},
    {59489, "date and time", F, "schedule"},
    {59490, "boolean", O, "toggle_on_outlined"},
    {59494, "GitHub", F, "hub"},
    {59495, "Google", F, "g_mobiledata"},
    {59497, "APIs", F, "api"},
    {59498, "code", F, "code"},
    {59499, "functions", F, "functions"},
    {59500, "home", O, "home_outlined"},
    {59501, "layouts", O, "dashboard_outlined"},
    {59502, "localization", F, "translate"},
    {59503, "settings", O, "settings_outlined"},
    {59504, "record type", F, "data_object"},
    {59505, "dark mode", O, "dark_mode_outlined"},
    {59506, "light mode", O, "light_mode_outlined"},
    {59507, "system mode", F, "contrast"},
    {59508, "clear, window close", F, "clear"},
    {59509, "window maximise", F, "check_box_outline_blank"},
    {59510, "window restore", F, "filter_none"},
    {59511, "breakpoint", O, "devices_other_outlined"},
};

static_assert(std::ranges::is_sorted(kRoles, {}, &IconRole::codePoint));

}  // namespace

std::span<const IconRole> iconRoles() { return kRoles; }

const IconRole* findIconRole(char32_t codePoint) {
    const auto it = std::ranges::lower_bound(kRoles, codePoint, {}, &IconRole::codePoint);
    return it != std::end(kRoles) && it->codePoint == codePoint ? &*it : nullptr;
}

const keystone::IconGlyph* iconGlyph(char32_t codePoint) {
    const IconRole* role = findIconRole(codePoint);
    return role ? keystone::findIconGlyph(role->table, role->glyphName) : nullptr;
}

QFont iconFont(char32_t codePoint, int pixelSize) {
    const keystone::IconGlyph* glyph = iconGlyph(codePoint);
    if (glyph) platform::registerBundledFont(glyph->fontFamily);
    QFont font(glyph ? QString::fromUtf8(glyph->fontFamily.data(), qsizetype(glyph->fontFamily.size())) : QString());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString iconText(char32_t codePoint) {
    const keystone::IconGlyph* glyph = iconGlyph(codePoint);
    if (!glyph) return {};
    const char32_t glyphPoint = glyph->codePoint;
    return QString::fromUcs4(&glyphPoint, 1);
}

void paintIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color) {
    const QString text = iconText(codePoint);
    if (text.isEmpty() || rect.isEmpty()) return;
    const int size = qRound(std::min(rect.width(), rect.height()));
    painter.save();
    painter.setFont(iconFont(codePoint, size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

LumenIcon::LumenIcon(char32_t codePoint, int size, QWidget* parent)
    : QWidget(parent), codePoint_(codePoint), size_(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LumenIcon::setCodePoint(char32_t codePoint) {
    if (codePoint == codePoint_) return;
    codePoint_ = codePoint;
    update();
}

void LumenIcon::setColorRole(ColorRole role) {
    colorRole_ = std::move(role);
    update();
}

QColor LumenIcon::color() const {
    const LumenColors& colors = Lumen::colors(this);
    return colorRole_ ? colorRole_(colors) : colors.text.primary;
}

QSize LumenIcon::sizeHint() const { return {size_, size_}; }

void LumenIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIcon(painter, rect(), codePoint_, isEnabled() ? color() : Lumen::colors(this).text.tertiary);
}

}  // namespace lumen
