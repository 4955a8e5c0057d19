#pragma once
// What every property field reads of the editor around it: the member's edit
// right (followed live), the scope its variable chips resolve names in, the
// layout's data types, the selected element's laid-out box (for the size
// field) and the side-sheet forms and dialogs that some fields open.
//
// One context serves all fields of a properties column. The editor binds it to
// its view models (bindToEditor); tests and the gallery set it by hand.

#include "keystone/layout/layout.hpp"
#include "keystone/structure/structure.hpp"
#include "keystone/values/color_style.hpp"
#include "keystone/values/type_details.hpp"
#include "keystone/values/unit.hpp"
#include "keystone/values/var_data.hpp"

#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSizeF>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace atrium {

class EditorCanvas;
}  // namespace atrium
class QWidget;
namespace keystone {
struct ImageDataProperties;
}
namespace atrium {

class ProviderContainer;
struct PresentationIds;

// The forms and dialogs fields open. Each form reports once, when the user
// presses "Update"; a missing opener leaves the field's button without effect.
struct FieldForms {
    // The variables dialog of the label's variable button, at most this wide.
    std::function<void(int maxWidth)> variablesDialog;
    // A list of plain values, items typed `itemType`.
    std::function<void(const keystone::TypeDetails& itemType, std::vector<std::optional<keystone::Value>> items,
                       std::function<void(std::vector<std::optional<keystone::Value>>)> save)>
        listValue;
    // A list whose items are units (literals or variables).
    std::function<void(const keystone::TypeDetails& itemType, std::vector<keystone::Unit> items, bool enabled,
                       std::function<void(std::vector<keystone::Unit>)> save)>
        unitListValue;
    // The fields of a record data type as plain values.
    std::function<void(const std::string& structureId, keystone::FieldMap<std::optional<keystone::Value>> fields,
                       std::function<void(keystone::FieldMap<std::optional<keystone::Value>>)> save)>
        typeValue;
    // The fields of a record data type as units.
    std::function<void(const std::string& structureId, keystone::FieldMap<keystone::Unit> fields,
                       std::function<void(keystone::FieldMap<keystone::Unit>)> save)>
        unitTypeValue;
    struct TypeFlags {
        bool fileAllowed = false;
        bool primitiveOnly = false;
        bool listAllowed = false;
        bool colorAllowed = true;
    };
    // A type, with what the choice offers.
    std::function<void(const keystone::TypeDetails& type, TypeFlags flags,
                       std::function<void(keystone::TypeDetails)> save)>
        typeDetails;
};

class FieldContext : public QObject {
    Q_OBJECT

public:
    explicit FieldContext(QObject* parent = nullptr) : QObject(parent) {}

    // Whether the signed-in member may edit the project; false until told.
    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit);

    // The entries variable chips look names up in.
    const keystone::Scope& scope() const { return scope_; }
    void setScope(keystone::Scope scope);

    const std::vector<keystone::Structure>& structures() const { return structures_; }
    void setStructures(std::vector<keystone::Structure> structures);

    // The selected element's box as laid out on the canvas (logical pixels,
    // before the zoom); none when nothing is selected or laid out.
    std::function<std::optional<QSizeF>()> selectedBox;

    FieldForms forms;

    // The editor of an image taken from the layout's assets (its button opens
    // the asset picker); unset, an asset image shows no editor.
    std::function<QWidget*(const keystone::ImageDataProperties& value,
                           std::function<void(const keystone::ImageDataProperties&)> onPick, bool enabled)>
        assetImage;

    // The layout's colour and text styles, in their stored order.
    const std::vector<keystone::ColorStyle>& colorStyles() const { return colorStyles_; }
    void setColorStyles(std::vector<keystone::ColorStyle> styles);
    const std::vector<keystone::LayoutTextStyle>& textStyles() const { return textStyles_; }
    void setTextStyles(std::vector<keystone::LayoutTextStyle> styles);
    const keystone::ColorStyle* colorStyle(const std::string& id) const;
    // The colour a unit shows in a theme of `dark` brightness: a literal's,
    // a function's preview value, a bound style's light or dark colour; none
    // for no colour and for a style the layout lacks.
    std::optional<std::uint32_t> displayedColor(const keystone::Unit& unit, bool dark) const;
    // Saves a colour style into the layout (committed); true once the server
    // took it. Unset, nothing is saved.
    std::function<QCoro::Task<bool>(keystone::ColorStyle)> saveColorStyle;

    // Follows the editor of `ids`: the member's edit right, the selected
    // element's scope (else the open page's parameters), the data types and
    // the layout's styles; colour styles are saved through its form. With an
    // anchor, the forms open as side sheets over the anchor's window.
    void bindToEditor(ProviderContainer& container, const PresentationIds& ids, QWidget* formsAnchor = nullptr);
    // Takes the selected element's box from this canvas.
    void followCanvas(EditorCanvas* canvas);

signals:
    void canEditChanged(bool canEdit);
    void scopeChanged();
    void structuresChanged();
    void stylesChanged();

private:
    bool canEdit_ = false;
    keystone::Scope scope_;
    std::vector<keystone::Structure> structures_;
    std::vector<keystone::ColorStyle> colorStyles_;
    std::vector<keystone::LayoutTextStyle> textStyles_;
    std::vector<std::shared_ptr<void>> holds_;
    sprig::Subscription viewSub_;
    sprig::Subscription formSub_;
};

}  // namespace atrium
