#pragma once
// The design system's icons ("LumenIcons"), addressed by code point from
// 59392 (U+E800) up to 59511. Each code point stands for one notion across
// the screens; its glyph is drawn from the bundled Material icon fonts
// through one table (icons.cpp), so a control only ever names a code point:
//
//     lumen::paintIcon(painter, QRectF(0, 0, 16, 16), lumen::icons::close, color);

#include "keystone/icons/icon_glyph.hpp"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <span>
#include <string_view>

class QPainter;

namespace lumen {

struct LumenColors;

namespace icons {
inline constexpr char32_t windowMinimize = 59392;
inline constexpr char32_t insert = 59393;  // insert tool; asset placeholder
inline constexpr char32_t add = 59394;
inline constexpr char32_t sortAscending = 59395;
inline constexpr char32_t sortDescending = 59396;
inline constexpr char32_t close = 59397;
inline constexpr char32_t copy = 59398;  // also the layered-stack tab
inline constexpr char32_t minus = 59399;
inline constexpr char32_t sessions = 59400;
inline constexpr char32_t dropdown = 59401;  // select and zoom menus
inline constexpr char32_t variable = 59402;
inline constexpr char32_t unlink = 59403;
inline constexpr char32_t warning = 59404;
inline constexpr char32_t likes = 59405;
inline constexpr char32_t feedback = 59406;  // feedbacks, comments
inline constexpr char32_t folderOpen = 59407;
inline constexpr char32_t folder = 59408;
inline constexpr char32_t info = 59409;
inline constexpr char32_t dividerHorizontal = 59410;
inline constexpr char32_t upload = 59411;
inline constexpr char32_t invitationsPending = 59412;
inline constexpr char32_t invitationsNone = 59413;
inline constexpr char32_t back = 59414;  // also previous month or year
inline constexpr char32_t productMark = 59415;
inline constexpr char32_t signOut = 59416;
inline constexpr char32_t more = 59417;  // row and card menus
inline constexpr char32_t next = 59418;
inline constexpr char32_t search = 59419;
inline constexpr char32_t treeOpen = 59420;
inline constexpr char32_t treeClosed = 59421;
inline constexpr char32_t status = 59422;
inline constexpr char32_t check = 59423;  // also the per-side safe-area toggle
inline constexpr char32_t switcher = 59424;
inline constexpr char32_t dividerVertical = 59425;
inline constexpr char32_t profile = 59426;
inline constexpr char32_t android = 59427;
inline constexpr char32_t ios = 59428;
inline constexpr char32_t chrome = 59429;
inline constexpr char32_t edge = 59430;
inline constexpr char32_t firefox = 59431;
inline constexpr char32_t linuxOs = 59432;
inline constexpr char32_t macos = 59433;
inline constexpr char32_t opera = 59434;
inline constexpr char32_t safari = 59435;
inline constexpr char32_t windows = 59436;
inline constexpr char32_t alignBottom = 59437;   // a row's children at the end
inline constexpr char32_t alignMiddle = 59438;   // a column's children centred
inline constexpr char32_t alignLeft = 59439;     // a column's children at the start
inline constexpr char32_t alignRight = 59440;    // a column's children at the end
inline constexpr char32_t alignTop = 59441;      // a row's children at the start
inline constexpr char32_t alignCenterV = 59442;  // a row's children centred
inline constexpr char32_t animation = 59443;
inline constexpr char32_t addKey = 59444;
inline constexpr char32_t preview = 59445;
inline constexpr char32_t strokeCapButt = 59446;
inline constexpr char32_t strokeCapRound = 59447;
inline constexpr char32_t eyeDropper = 59448;
inline constexpr char32_t color = 59449;
inline constexpr char32_t stackVertical = 59450;
inline constexpr char32_t strokeCapSquare = 59451;
inline constexpr char32_t condition = 59452;
inline constexpr char32_t container = 59453;  // also the stack-less tab
inline constexpr char32_t selectTool = 59454;
inline constexpr char32_t desktop = 59456;
inline constexpr char32_t divider = 59457;
inline constexpr char32_t enumType = 59458;
inline constexpr char32_t form = 59459;
inline constexpr char32_t grid = 59460;
inline constexpr char32_t handTool = 59461;
inline constexpr char32_t icon = 59462;
inline constexpr char32_t image = 59463;  // also app assets
inline constexpr char32_t listView = 59464;
inline constexpr char32_t loading = 59465;
inline constexpr char32_t number = 59467;
inline constexpr char32_t pageView = 59468;
inline constexpr char32_t page = 59469;  // pages, files, features
inline constexpr char32_t mobile = 59470;
inline constexpr char32_t exportLayout = 59471;
inline constexpr char32_t stackHorizontal = 59475;
inline constexpr char32_t perSide = 59477;
inline constexpr char32_t perCorner = 59478;
inline constexpr char32_t tablet = 59482;
inline constexpr char32_t textField = 59483;
inline constexpr char32_t text = 59484;  // text element, string values
inline constexpr char32_t textAlignLeft = 59485;
inline constexpr char32_t textAlignCenter = 59486;
inline constexpr char32_t textAlignRight = 59487;
inline constexpr char32_t textJustify = 59488;
inline constexpr char32_t dateTime = 59489;
inline constexpr char32_t boolean = 59490;
inline constexpr char32_t github = 59494;
inline constexpr char32_t google = 59495;
inline constexpr char32_t apis = 59497;
inline constexpr char32_t code = 59498;
inline constexpr char32_t functions = 59499;
inline constexpr char32_t home = 59500;
inline constexpr char32_t layouts = 59501;  // layouts, the visual editor
inline constexpr char32_t localization = 59502;
inline constexpr char32_t settings = 59503;
inline constexpr char32_t recordType = 59504;  // data types, structures
inline constexpr char32_t darkMode = 59505;
inline constexpr char32_t lightMode = 59506;
inline constexpr char32_t systemMode = 59507;
inline constexpr char32_t clear = 59508;  // also the window's close button
inline constexpr char32_t windowMaximize = 59509;
inline constexpr char32_t windowRestore = 59510;
inline constexpr char32_t breakpoint = 59511;
}  // namespace icons

// One row of the table: a code point, what it stands for, and the Material
// glyph that draws it.
struct IconRole {
    char32_t codePoint;
    std::string_view role;
    keystone::IconTable table;     // materialFilled or materialOutlined
    std::string_view glyphName;    // key in that table
};

std::span<const IconRole> iconRoles();
const IconRole* findIconRole(char32_t codePoint);

// The Material glyph of a code point, or null for a code point with no role.
const keystone::IconGlyph* iconGlyph(char32_t codePoint);

// The font and the text that draw a code point at `pixelSize`; font merging is
// off, so a missing glyph shows as nothing rather than as another font's.
QFont iconFont(char32_t codePoint, int pixelSize);
QString iconText(char32_t codePoint);

// Draws the icon centred in `rect` at the size of its shorter side. A code
// point without a role draws nothing.
void paintIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color);

// A square icon view: fixed size, coloured by a choice from the colour set of
// its brightness (text.primary unless told), so it follows the theme.
class LumenIcon : public QWidget {
public:
    using ColorRole = std::function<QColor(const LumenColors&)>;

    LumenIcon(char32_t codePoint, int size, QWidget* parent = nullptr);

    char32_t codePoint() const { return codePoint_; }
    void setCodePoint(char32_t codePoint);
    void setColorRole(ColorRole role);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t codePoint_;
    int size_;
    ColorRole colorRole_;
};

}  // namespace lumen
