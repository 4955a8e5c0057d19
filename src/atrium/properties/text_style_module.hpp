#pragma once
// The rows that edit a text style's own data: font, size, weight and italic
// always, letter, word and line spacing, overflow and decoration while the
// data holds them. The module reports changes, never whole copies: its owner
// applies each to the style as stored, so edits of two rows never undo each
// other. The font row opens the font list.

#include "atrium/properties/panel_kit.hpp"

#include "keystone/elements/text_style.hpp"

#include "plinth/button.hpp"

#include <QPointer>

namespace lumen {
class LumenTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class EditorRow;

using StyleChange = std::function<void(keystone::TextElementStyleData&)>;
using OnStyleChanged = std::function<void(const StyleChange& change, bool done)>;

// The font row's button: the family's name in title case; a tap opens the list.
class FontButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    FontButton(PanelEnv env, keystone::Font font, std::function<void(keystone::Font)> onPick,
               QWidget* parent = nullptr);
    keystone::Font font() const { return font_; }
    void setFont(keystone::Font font);
    QString text() const;
    // The list opened last, while it is open.
    QWidget* dialogContent() const { return content_; }
    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    PanelEnv env_;
    keystone::Font font_;
    std::function<void(keystone::Font)> onPick_;
    QPointer<QWidget> content_;
};

// The font list of the dialog: a search, at most four families whose name
// begins with it (each in its own typeface), and the catalogue's address.
class FontList : public QWidget {
    Q_OBJECT
public:
    FontList(PanelEnv env, std::function<void(keystone::Font)> onPick, QWidget* parent = nullptr);
    lumen::LumenTextField* search() const { return search_; }
    // The families listed now, by name in title case.
    std::vector<QString> listed() const;
    QWidget* entry(int index) const;
    // The typeface entry `index` draws its sentence in.
    QFont sample(int index) const;
    QWidget* link() const { return link_; }
    QSize sizeHint() const override { return {760, 500}; }

private:
    void relist();

    PanelEnv env_;
    std::function<void(keystone::Font)> onPick_;
    lumen::TextController* text_;
    lumen::LumenTextField* search_;
    QWidget* list_;
    QWidget* link_;
    std::vector<QWidget*> entries_;
    std::vector<keystone::Font> fonts_;  // of the entries, in order
    sprig::Subscription arrivals_;
};

// The address the font list's footer names.
inline constexpr char kFontCatalogueUrl[] = "https://fonts.google.com";

class TextStyleModule : public QWidget {
    Q_OBJECT
public:
    TextStyleModule(PanelEnv env, keystone::TextElementStyleData data, OnStyleChanged onChanged, bool allowVariable,
                    QWidget* parent = nullptr);

    // The data as stored now: rows come and go one by one, the others take
    // the new values in place.
    void setData(const keystone::TextElementStyleData& data);
    const keystone::TextElementStyleData& data() const { return data_; }
    FontButton* fontButton() const { return font_; }

private:
    struct Row {
        std::function<bool(const keystone::TextElementStyleData&)> shown;
        std::function<QWidget*()> make;
        std::function<void(QWidget*, const keystone::TextElementStyleData&)> push;
        QPointer<QWidget> widget;
    };
    void sync();

    PanelEnv env_;
    keystone::TextElementStyleData data_;
    OnStyleChanged onChanged_;
    bool allowVariable_;
    std::vector<Row> rows_;
    QPointer<FontButton> font_;
};

}  // namespace atrium
