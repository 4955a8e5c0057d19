#pragma once
// The assets tab of the files panel: the sections "Components" (empty) and
// "Styles", each opened and closed by its header. "Styles" holds the text
// style tree ("Text") and the colour style tree ("Color"): folders and
// styles, renamed in place, moved by drag, created and deleted from the rows'
// menus (a style or folder in use cannot be deleted), and a popup beside the
// tree that edits the style tapped, or makes a new colour style.

#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/layout/folder_tree_file.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace lumen {
class LumenPopupMenu;
}

namespace atrium {

class ColorStyleMenu;
class FieldContext;
class NewColorStyleMenu;
class PanelOperations;
class TextStyleModule;

class StylesTree : public QWidget {
public:
    enum class Kind { text, color };
    StylesTree(ProviderContainer& container, PresentationIds ids, Kind kind, QWidget* parent = nullptr);
    ~StylesTree() override;

    Kind kind() const { return kind_; }
    FolderRows* rows() const { return rows_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    const std::optional<std::string>& selectedId() const { return selected_; }
    // The row of a style or folder (by id, "null" for the top node), or null.
    QWidget* row(const QString& id) const;
    // What the open popup shows: the selected text style's rows, the
    // selected colour style's editor, or the form of a new colour style.
    TextStyleModule* textModule() const;
    ColorStyleMenu* colorMenu() const;
    NewColorStyleMenu* newColorMenu() const;

private:
    void follow(const PresentationViewModel::State& state);
    void rebuild();
    void open();
    void select(const std::string& id);
    QWidget* editor(std::function<void()> close);
    // Builds the popup's content again for the selection, or hands the open
    // editor the style as stored now.
    void fillEditor();
    bool showsSelected() const;
    template <typename T>
    FolderTreeFileOptions<T> options(const keystone::FolderTree<T>& tree);

    PresentationIds ids_;
    Kind kind_;
    std::shared_ptr<PanelOperations> ops_;
    ProviderContainer& container_;
    FieldContext* fields_ = nullptr;
    sprig::Subscription sub_;
    lumen::LumenPopupMenu* popup_ = nullptr;
    FolderRows* rows_ = nullptr;
    std::function<void()> toggle_;
    std::shared_ptr<const PresentationViewState> shown_;
    std::optional<std::string> selected_;
    std::optional<std::string> newColorFolder_;  // where "Create" files the next colour style
    QPointer<QWidget> holder_;                    // the popup's content while open
    std::function<void()> close_;
    std::optional<std::string> filledFor_;  // the style the content was built for
    QPointer<TextStyleModule> module_;
    QPointer<ColorStyleMenu> colorMenu_;
    QPointer<NewColorStyleMenu> newColor_;
};

class AssetsPanel : public QWidget {
public:
    AssetsPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);

    QWidget* componentsHeader() const { return componentsHeader_; }
    QWidget* stylesHeader() const { return stylesHeader_; }
    // Null while the styles section is closed.
    StylesTree* textStyles() const { return text_; }
    StylesTree* colorStyles() const { return colors_; }

private:
    void setStylesOpen(bool open);

    ProviderContainer& container_;
    PresentationIds ids_;
    QWidget* componentsHeader_ = nullptr;
    QWidget* stylesHeader_ = nullptr;
    QWidget* components_ = nullptr;
    QVBoxLayout* styles_ = nullptr;
    bool componentsOpen_ = true;
    StylesTree* text_ = nullptr;
    StylesTree* colors_ = nullptr;
};

}  // namespace atrium
