/*
 * Shows one animation element and turns taps and field edits into saves. Both view models report
 * to follow, which copies the element and its actions into the panel, finds the selection again
 * and refreshes the action rows, the timeline and the key column. An edit builds a new set of
 * actions from that copy and hands it to save; the widgets are not changed to match there, but
 * when the form reports the new element and follow runs again. Callbacks hold a QPointer to the
 * panel and read its current state when they run, so they do not depend on what was shown when
 * they were made.
 */
#include "atrium/panels/animation_panel.hpp"

#include "atrium/editor/editor_panels.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/color_field.hpp"
#include "atrium/fields/field_context.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/panels/animation_edits.hpp"

#include "keystone/elements/units.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include "sprig/text/recase.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace atrium {

using keystone::Action;
using keystone::AnimationKey;
using keystone::AnimationProperties;
using keystone::AnimationValueType;
using lumen::LumenContextMenuItem;

namespace {

constexpr char32_t kNumberIcon = 59467;
constexpr char32_t kColorIcon = 59449;
constexpr char32_t kAddIcon = 59394;
constexpr char32_t kAddKeyIcon = 59444;
constexpr int kColumnWidth = 260;

char32_t typeIcon(AnimationValueType type) { return type == AnimationValueType::color ? kColorIcon : kNumberIcon; }

// Null when the element is of another kind. The result points into the node, so it may be used
// only as long as the node lives; follow copies from it for that reason.
const AnimationProperties* animationOf(const keystone::ElementTree& node) {
    const auto* core = std::get_if<keystone::AnimationElementProperties>(&node.element->properties.core);
    return core ? &core->record() : nullptr;
}

// The viewport does not fill its background, so the surface colour painted by the panel shows
// through.
QScrollArea* bareScroll(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    lumen::makeScrollTransparent(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

// ---- AnimationActionRow ----

AnimationActionRow::AnimationActionRow(Action action, bool canEdit, std::function<void(Action)> onChange,
                                       std::function<void()> onDelete, std::function<void()> onAddKey, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), onChange_(std::move(onChange)) {
    // The same height as a timeline row, so that an action and its keys stay level across the two
    // columns.
    setFixedHeight(kTimelineRowHeight);
    auto* row = new QHBoxLayout(this);
    // The left margin of 52 is kept free for the type icon, which paintEvent draws from 28 to 44
    // with 8 pixels before the name. The same sum appears there and must change with this one.
    row->setContentsMargins(8 + 20 + 16 + 8, 0, 8, 0);
    row->setSpacing(0);
    text_ = new lumen::TextController(QString::fromStdString(action_.name), this);
    // An empty widget that holds the name's place in the layout; the name itself is painted by the
    // row. It lets mouse events through, so the menu beneath it still gets them.
    face_ = new QWidget(this);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(face_, 1);
    addKey_ = new plinth::NoFocusButton(this);
    addKey_->setFixedSize(16, 16);
    addKey_->setAccessibleName(QStringLiteral("Add Key"));
    addKey_->setOnTap(std::move(onAddKey));
    addKey_->setEnabled(canEdit);  // a change the member may not make is not offered
    row->addWidget(addKey_);
    if (canEdit) {
        // The menu's callbacks can run after follow has replaced this row, so they hold it weakly.
        QPointer<AnimationActionRow> self(this);
        // The menu takes secondary taps anywhere on the row.
        auto* menu = new lumen::LumenContextMenu(
            {LumenContextMenuItem::single(QStringLiteral("Rename"),
                                          [self] {
                                              // Once the menu has gone, so the field keeps the focus.
                                              QTimer::singleShot(0, self, [self] {
                                                  if (self) self->startRenaming();
                                              });
                                          }),
             LumenContextMenuItem::single(QStringLiteral("Delete"), std::move(onDelete))},
            nullptr, {.width = 160}, this);
        menu->setGeometry(rect());
        // Below its siblings, or the menu, which covers the whole row, would take the taps meant
        // for the add button.
        menu->lower();
        menu->setObjectName(QStringLiteral("action_menu"));
    }
}

void AnimationActionRow::startRenaming() {
    // A second request keeps the open field and what has been typed in it.
    if (rename_) return;
    // The controller outlives each rename field, so it may still hold text from an earlier rename
    // that was dropped for being blank.
    text_->setText(QString::fromStdString(action_.name));
    rename_ = new lumen::RenameTextField(text_, [this] { submitRename(); }, lumen::WidgetSize::small, this);
    // The field takes the first place with the same stretch as the face, which is hidden
    // meanwhile, so the add button does not move.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, rename_, 1);
    face_->hide();
    rename_->show();
    rename_->setFocus();
}

// Ends the renaming and reports the new name. The row's own action keeps the old name; the new one
// appears when the change comes back through follow, which builds a new row.
void AnimationActionRow::submitRename() {
    const QString typed = text_->text();
    auto* field = rename_;
    rename_ = nullptr;
    // Deleted later because this runs inside the field's own submit callback. The pointer is
    // cleared first, so that isRenaming and paintEvent already treat the row as closed.
    if (field) field->deleteLater();
    face_->show();
    // A blank name is dropped and the old one stays. Trimming serves only this test.
    if (!typed.trimmed().isEmpty() && onChange_) {
        Action renamed = action_;
        renamed.name = typed.toStdString();  // as typed, spaces included
        onChange_(renamed);
    }
}

void AnimationActionRow::paintEvent(QPaintEvent*) {
    // The constructor sized the menu before the layout had given the row its width, so it is
    // fitted again here and keeps covering the row after a resize.
    for (auto* menu : findChildren<lumen::LumenContextMenu*>(Qt::FindDirectChildrenOnly)) menu->setGeometry(rect());
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0;
    lumen::paintIcon(p, QRectF(8 + 20, mid - 8, 16, 16), typeIcon(action_.type), c.text.primary);
    // While renaming, the text field stands where the name would be painted.
    if (!rename_) {
        const auto style = lumen::Lumen::text(this).textSmall;
        p.setFont(style.font);
        p.setPen(c.text.primary);
        // From the end of the left margin to 4 pixels before the add button, which is 16 wide with
        // 8 to its right. A row of 260 pixels leaves 260 - 52 - 28 = 180 for the name, and a
        // longer one is elided.
        const QRectF nameRect(8 + 20 + 16 + 8, 0, width() - (8 + 20 + 16 + 8) - 8 - 16 - 4, height());
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(style.font).elidedText(QString::fromStdString(action_.name), Qt::ElideRight,
                                                       int(nameRect.width())));
    }
    // Drawn at the button's own geometry, so the icon follows the layout.
    lumen::paintIcon(p, QRectF(addKey_->geometry()), kAddKeyIcon, QColor::fromRgba(0xFF999999));
}

// ---- AnimationTimeline ----

AnimationTimeline::AnimationTimeline(std::function<void(std::string, std::string)> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over a marker.
    setMouseTracking(true);
}

// Replaces all that is drawn. The explicit update matters when only the selection or a key's time
// has changed: the size can then stay the same, and setting it would cause no repaint.
void AnimationTimeline::setRows(std::vector<Row> rows, std::int64_t lengthMs, std::optional<std::string> selectedKey) {
    rows_ = std::move(rows);
    length_ = lengthMs;
    selected_ = std::move(selectedKey);
    setFixedSize(sizeHint());
    update();
}

// The width is kept, so a later setRows sizes the timeline against the same space.
void AnimationTimeline::setAvailableWidth(double width) {
    available_ = width;
    setFixedSize(sizeHint());
}

QSize AnimationTimeline::sizeHint() const {
    // Two rows and 1000 ms in 300 available pixels give 516 by 49 + 2 * 34 = 117. Rounding up
    // keeps a fraction of a pixel from cutting the last marker.
    return {int(std::ceil(timelineWidth(available_, length_))), kTimelineTop + int(rows_.size()) * kTimelineRowHeight};
}

// Painting and hit testing both use this place, so they agree. It spans the full row height, which
// makes the tap target taller than the diamond. Only the key id is looked up and the first match
// wins, so ids must differ across all actions. A key at 1000 ms in the second row gets x 500, y
// 83, 16 wide and 34 high.
QRectF AnimationTimeline::markerRect(const std::string& keyId) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (const auto& [id, ms] : rows_[r].keys)
            if (id == keyId)
                return QRectF(markerLeft(ms), kTimelineTop + double(r) * kTimelineRowHeight, kMarkerSize,
                              kTimelineRowHeight);
    return {};
}

void AnimationTimeline::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const qreal top = kTimelineTop + qreal(r) * kTimelineRowHeight;
        // One pixel high and centred on the middle of the row, where the markers are centred too.
        p.fillRect(QRectF(0, top + kTimelineRowHeight / 2.0 - 0.5, width(), 1), c.border.base);
        for (const auto& [id, ms] : rows_[r].keys) {
            const QRectF place = markerRect(id);
            // A rounded square turned by 45 degrees and narrowed by 1/sqrt(2).
            p.save();
            // The painter applies the last transform first: the square is turned, then narrowed,
            // then moved to its place. Scaling before turning in effect would give a slanted shape
            // instead of an upright diamond.
            p.translate(place.center());
            p.scale(1 / std::sqrt(2.0), 1);
            p.rotate(45);
            QPainterPath diamond;
            // A side of 14 has a diagonal of about 19.8; narrowed, the diamond is about 14 wide
            // and 19.8 high before its corners are rounded. The pixel left on each side makes room
            // for the outline.
            const QRectF square(-kMarkerSize / 2 + 1, -kMarkerSize / 2 + 1, kMarkerSize - 2, kMarkerSize - 2);
            diamond.addRoundedRect(square, 2, 2);
            p.fillPath(diamond, c.border.base);
            // Selection shows only in the outline. An empty selection equals no id, so then no
            // marker is highlighted.
            p.setPen(QPen(selected_ == id ? c.primary.base : c.border.base, 2));
            p.drawPath(diamond);
            p.restore();
        }
    }
}

// A press on a marker reports it with the id of its action, since the panel needs both to find the
// key. Anything else goes to the base class, which leaves the event to the parent.
void AnimationTimeline::mousePressEvent(QMouseEvent* event) {
    for (const auto& row : rows_)
        for (const auto& [id, ms] : row.keys)
            if (markerRect(id).contains(event->position()) && onTap_) {
                onTap_(row.actionId, id);
                return;
            }
    QWidget::mousePressEvent(event);
}

void AnimationTimeline::mouseMoveEvent(QMouseEvent* event) {
    bool over = false;
    for (const auto& row : rows_)
        for (const auto& [id, ms] : row.keys) over = over || markerRect(id).contains(event->position());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- AnimationPanel ----

AnimationPanel::AnimationPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), ids_(std::move(ids)), view_(container.read(presentationViewModelProvider, ids_)),
      form_(container.read(presentationFormViewModelProvider, ids_)), context_(new FieldContext(this)) {
    // The fields of the key column are all made with this one context, which is tied to the editor
    // before any of them is built.
    context_->bindToEditor(container, ids_, this);
    setFixedHeight(300);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Actions column.
    actionsScroll_ = bareScroll(this);
    actionsScroll_->setFixedWidth(kColumnWidth);
    actionsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar of its own: the timeline beside it may show one, and the connections below keep the
    // two in step.
    actionsScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* actions = new QWidget(actionsScroll_);
    auto* actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(0);
    auto* header = new QWidget(actions);
    // As high as the space above the timeline's first row, so the first action starts level with
    // its keys.
    header->setFixedHeight(kTimelineTop);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 8, 0);
    headerRow->addWidget(new lumen::LumenText(
        QStringLiteral("Actions"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, header));
    headerRow->addStretch(1);
    QPointer<AnimationPanel> self(this);
    // Makes the menu callback for one value type. It appends an empty action to a copy of the
    // current ones and commits; without an animation element it does nothing.
    auto add = [self](AnimationValueType type) {
        return [self, type] {
            if (!self || !self->properties_) return;
            AnimationProperties next = *self->properties_;
            next.actions.push_back(Action::empty(type));
            self->save(std::move(next), true);
        };
    };
    addMenu_ = new lumen::LumenPopupMenu(
        {LumenContextMenuItem::single(QStringLiteral("Double"), add(AnimationValueType::double_), {.icon = kNumberIcon}),
         LumenContextMenuItem::single(QStringLiteral("Integer"), add(AnimationValueType::integer), {.icon = kNumberIcon}),
         LumenContextMenuItem::single(QStringLiteral("Color"), add(AnimationValueType::color), {.icon = kColorIcon})},
        kAddIcon, {.align = plinth::MenuAlign::bottomRight, .size = lumen::WidgetSize::small, .width = 160});
    addMenu_->setParent(header);
    headerRow->addWidget(addMenu_);
    actionsColumn->addWidget(header);
    // The rows have a layout of their own, so follow can empty it without touching the header
    // above or the stretch below.
    actionRows_ = new QVBoxLayout;
    actionRows_->setSpacing(0);
    actionsColumn->addLayout(actionRows_);
    actionsColumn->addStretch(1);
    actionsScroll_->setWidget(actions);
    row->addWidget(actionsScroll_);
    row->addWidget(new PanelDivider(Qt::Vertical, this));

    // Timeline.
    timelineScroll_ = bareScroll(this);
    // The timeline sets its own fixed size and may be wider than the view, so the scroll area must
    // not fit it to the viewport as bareScroll arranges.
    timelineScroll_->setWidgetResizable(false);
    timeline_ = new AnimationTimeline([self](std::string actionId, std::string keyId) {
        if (self) self->select(std::move(actionId), std::move(keyId));
    });
    // The scroll area takes ownership of the timeline, which was made without a parent.
    timelineScroll_->setWidget(timeline_);
    // The space it has changes with the key column and the scroll bars too.
    timelineScroll_->viewport()->installEventFilter(this);
    row->addWidget(timelineScroll_, 1);
    // The two columns scroll together.
    connect(actionsScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (timelineScroll_->verticalScrollBar()->value() != v) timelineScroll_->verticalScrollBar()->setValue(v);
    });
    connect(timelineScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (actionsScroll_->verticalScrollBar()->value() != v) actionsScroll_->verticalScrollBar()->setValue(v);
    });

    // Key details.
    keyDivider_ = new PanelDivider(Qt::Vertical, this);
    row->addWidget(keyDivider_);
    keyColumn_ = new QWidget(this);
    keyColumn_->setFixedWidth(kColumnWidth);
    keyFields_ = new QVBoxLayout(keyColumn_);
    keyFields_->setContentsMargins(12, 12, 12, 12);
    keyFields_->setSpacing(12);
    row->addWidget(keyColumn_);

    // The view model supplies the right to edit and the layout, the form the element; a change in
    // either can alter what is shown, so both lead to follow.
    viewSub_ = view_->changes().subscribe([self](const auto&) {
        if (self) self->follow();
    });
    formSub_ = form_->changes().subscribe([self](const auto&) {
        if (self) self->follow();
    });
    // The first fill, which has to wait until the widgets that follow touches exist.
    follow();
}

AnimationPanel::~AnimationPanel() = default;

// Read from the layout, so the order is that of the actions, and replaced rows that still await
// deletion are left out.
std::vector<AnimationActionRow*> AnimationPanel::rows() const {
    std::vector<AnimationActionRow*> out;
    for (int i = 0; i < actionRows_->count(); ++i)
        if (auto* r = dynamic_cast<AnimationActionRow*>(actionRows_->itemAt(i)->widget())) out.push_back(r);
    return out;
}

// Finds a field by the object name that buildKeyColumn gave it, which is the same text as its
// label; null while no such field has been built.
QWidget* AnimationPanel::keyField(const QString& label) const {
    for (auto* f : keyColumn_->findChildren<PropertyField*>())
        if (f->objectName() == label) return f;
    return nullptr;
}

// The pointer leads into properties_ and is valid only until follow assigns that again.
const Action* AnimationPanel::selectedAction() const {
    if (!properties_ || !selectedAction_) return nullptr;
    for (const Action& a : properties_->actions)
        if (a.id == *selectedAction_) return &a;
    return nullptr;
}

// Looks only inside the selected action, so a key id without its action finds nothing.
const AnimationKey* AnimationPanel::selectedKeyRecord() const {
    const Action* action = selectedAction();
    if (!action || !selectedKey_) return nullptr;
    for (const AnimationKey& k : action->keys)
        if (k.id == *selectedKey_) return &k;
    return nullptr;
}

// Brings the panel in line with both view models. It is also the way a new selection is shown, so
// it must work when nothing but the selection has changed.
void AnimationPanel::follow() {
    const auto& value = view_->state().value;
    const auto& element = form_->state().value.element;
    canEdit_ = value && value->authMember.canEdit();
    addMenu_->setVisible(canEdit_);
    const AnimationProperties* animation = element ? animationOf(*element) : nullptr;
    if (!value || !animation) {
        // With properties_ empty, select only rebuilds the key column and does not call back into
        // this method. The reset also makes the comparison of actions fail next time, so rows left
        // from before are replaced.
        node_.reset();
        properties_.reset();
        select(std::nullopt, std::nullopt);
        return;
    }
    // Compared before properties_ is overwritten, or the two would be equal on every call.
    const bool sameActions = properties_ && properties_->actions == animation->actions;
    node_ = *element;
    properties_ = *animation;
    const keystone::Scope& scope = node_->variables();
    const keystone::Layout& layout = *value->layout;

    // The selection is found again by id; what is gone is cleared.
    std::optional<std::string> actionId, keyId;
    for (const Action& a : properties_->actions) {
        if (selectedAction_ == a.id) actionId = a.id;
        for (const AnimationKey& k : a.keys)
            if (selectedKey_ == k.id) keyId = k.id;
    }
    selectedAction_ = actionId;
    selectedKey_ = keyId;

    // Rows are rebuilt only when the actions differ. A tap on a marker also comes through here,
    // and a rebuild then would throw away an open rename field.
    if (!sameActions || rows().empty()) {
        while (QLayoutItem* item = actionRows_->takeAt(0)) {
            // A row's own callback may have led here, so the widget is deleted only once control
            // is back in the event loop.
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        QPointer<AnimationPanel> self(this);
        for (const Action& action : properties_->actions) {
            // The handlers keep the id and not the action, and apply it to the properties held at
            // the time they are called.
            const std::string id = action.id;
            auto* r = new AnimationActionRow(
                action, canEdit_,
                [self](Action changed) {
                    if (self && self->properties_) self->save(replaceAction(*self->properties_, changed), true);
                },
                [self, id] {
                    if (self && self->properties_) self->save(atrium::removeAction(*self->properties_, id), true);
                },
                [self, id] {
                    if (!self || !self->properties_ || !self->node_) return;
                    const auto& v = self->view_->state().value;
                    if (!v) return;
                    for (const Action& a : self->properties_->actions)
                        if (a.id == id)
                            self->save(replaceAction(*self->properties_,
                                                     withNewKey(a, *v->layout, self->node_->variables())),
                                       true);
                });
            actionRows_->addWidget(r);
        }
    }
    std::vector<AnimationTimeline::Row> rows;
    for (const Action& a : properties_->actions) {
        AnimationTimeline::Row r{a.id, {}};
        // Key times are units that may depend on the layout and the element's scope; the timeline
        // itself gets plain milliseconds.
        for (const AnimationKey& k : a.keys) r.keys.emplace_back(k.id, k.offset(layout, scope));
        rows.push_back(std::move(r));
    }
    timeline_->setAvailableWidth(timelineScroll_->viewport()->width());
    timeline_->setRows(std::move(rows), properties_->length(layout, scope), selectedKey_);
    buildKeyColumn();
}

// Sets the selection and refreshes what shows it. With an element present that is the work of
// follow, which also drops ids that no longer exist; without one only the key column has to close.
void AnimationPanel::select(std::optional<std::string> actionId, std::optional<std::string> keyId) {
    selectedAction_ = std::move(actionId);
    selectedKey_ = std::move(keyId);
    if (timeline_ && properties_) follow();
    else buildKeyColumn();
}

// Sends the actions to the form. A commit of false marks a step of an edit still going on, true
// its end.
void AnimationPanel::save(AnimationProperties next, bool commit) {
    if (!node_) return;
    auto edit = [next = std::move(next)](keystone::ElementProperties& p) {
        if (std::holds_alternative<keystone::AnimationElementProperties>(p.core)) {
            std::get<keystone::AnimationElementProperties>(p.core).mutableRecord().actions = next.actions;  // the start control is never changed here
        }
    };
    // The lambda captures nothing and takes what it needs as parameters: those are kept in the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension. The shared pointer also keeps the form alive until the save is done, even if the
    // panel has gone.
    [](std::shared_ptr<PresentationFormViewModel> form, std::string id,
       std::function<void(keystone::ElementProperties&)> edit, bool commit) -> QCoro::Task<void> {
        co_await form->saveElementProperties(std::move(id), std::move(edit), commit);
    }(form_, node_->element->id, std::move(edit), commit);
}

// Applies a change to a copy of the selected key and saves through updateKey, so a new time
// re-sorts the keys and a new default clears the others. A key having been found means that both
// selected ids are set, which the dereferences below rely on.
void AnimationPanel::changeKey(const std::function<void(AnimationKey&)>& change, bool commit) {
    const AnimationKey* key = selectedKeyRecord();
    const auto& value = view_->state().value;
    if (!key || !properties_ || !node_ || !value) return;
    AnimationKey next = *key;
    change(next);
    save(updateKey(*properties_, *selectedAction_, *selectedKey_, next, *value->layout, node_->variables()), commit);
}

// Shows the fields of the selected key, or hides the column without one. Fields are built once per
// key and then updated, with builtFor_ telling the two cases apart.
void AnimationPanel::buildKeyColumn() {
    const Action* action = selectedAction();
    const AnimationKey* key = selectedKeyRecord();
    keyColumn_->setVisible(key != nullptr);
    keyDivider_->setVisible(key != nullptr);
    if (!key) {
        // Forgotten, so that selecting the same key again builds its fields afresh.
        builtFor_.reset();
        return;
    }
    // The action's id belongs to the pair because the action's type decides which kind of value
    // field is built.
    const auto id = std::pair{action->id, key->id};
    if (builtFor_ == id) {
        // The same key: its fields follow in place, so typing is not interrupted.
        for (auto* f : keyColumn_->findChildren<UnitField*>()) {
            if (f->objectName() == "Time") f->setValue(key->time);
            else if (f->objectName() == "Value") f->setValue(key->value);
            else if (f->objectName() == "Default") f->setValue(keystone::units::boolValue(key->defaultValue));
        }
        // The colour field is looked up by its own type, apart from the unit fields above.
        if (auto* colour = keyColumn_->findChild<ColorField*>(QStringLiteral("Value"))) colour->setValue(key->value);
        if (remove_) remove_->setEnabled(canEdit_ && !key->defaultValue);
        return;
    }
    builtFor_ = id;
    while (QLayoutItem* item = keyFields_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old button has just been given up for deletion, so the pointer must not outlast it.
    remove_ = nullptr;
    QPointer<AnimationPanel> self(this);
    // The object name is what keyField and the in-place update above search for, so a renamed
    // field must be renamed there as well.
    auto field = [&](QWidget* w, const QString& name) {
        w->setObjectName(name);
        keyFields_->addWidget(w);
    };
    keyFields_->addWidget(new lumen::LumenText(
        QStringLiteral("Key"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, keyColumn_));
    field(new DurationField(
              context_, QStringLiteral("Time"), key->time,
              [self](const keystone::Unit& u, bool done) {
                  if (self) self->changeKey([&](AnimationKey& k) { k.time = u; }, done);
              },
              true, {}, keyColumn_),
          QStringLiteral("Time"));
    auto onValue = [self](const keystone::Unit& u, bool done) {
        if (self) self->changeKey([&](AnimationKey& k) { k.value = u; }, done);
    };
    // The type belongs to the action, so the keys of one action share the same kind of value
    // field, and all kinds report through onValue.
    switch (action->type) {
    case AnimationValueType::double_:
        field(new DoubleField(context_, QStringLiteral("Value"), key->value, onValue, true,
                              {.max = 1000, .negative = true}, keyColumn_),
              QStringLiteral("Value"));
        break;
    case AnimationValueType::integer:
        field(new IntegerField(context_, QStringLiteral("Value"), key->value, onValue, true, {.negative = true},
                               keyColumn_),
              QStringLiteral("Value"));
        break;
    case AnimationValueType::color:
        field(new ColorField(context_, QStringLiteral("Value"), key->value, onValue, {}, keyColumn_),
              QStringLiteral("Value"));
        break;
    }
    std::vector<lumen::LumenSelectItem<keystone::AnimationCurvePresets>> curves;
    for (std::size_t i = 0; i < keystone::kAnimationCurvePresetsNames.names.size(); ++i) {
        // The position in the table of names is taken as the enum value, so the table must follow
        // the order of the enumerators, starting at 0.
        const auto preset = keystone::AnimationCurvePresets(i);
        curves.push_back(lumen::LumenSelectItem<keystone::AnimationCurvePresets>::single(
            QString::fromStdString(sprig::StringRecase::titleCase(std::string(keystone::kAnimationCurvePresetsNames.names[i]))),
            preset));
    }
    // A curve that is not a preset is shown as linear. The key keeps its own curve until a choice
    // is made here, which replaces it with a preset.
    const auto* preset = std::get_if<keystone::PresetAnimationCurve>(&key->curve);
    field(new SelectField<keystone::AnimationCurvePresets>(
              context_, QStringLiteral("Curve"), preset ? preset->preset : keystone::AnimationCurvePresets::linear,
              curves,
              [self](const keystone::AnimationCurvePresets& p, bool done) {
                  if (self) self->changeKey([&](AnimationKey& k) { k.curve = keystone::PresetAnimationCurve{p}; }, done);
              },
              {}, keyColumn_),
          QStringLiteral("Curve"));
    field(new BooleanField(
              context_, QStringLiteral("Default"), keystone::units::boolValue(key->defaultValue),
              [self](const keystone::Unit& u, bool done) {
                  // A unit without a value, or with one that is not boolean, counts as off.
                  const auto* v = u.valueUnit() && u.valueUnit()->value
                                      ? std::get_if<keystone::BooleanValue>(&u.valueUnit()->value->variant())
                                      : nullptr;
                  const bool on = v && v->value;
                  // Switching the mark off hands it to the earliest key: with keys at 0 and 500 ms
                  // and the second default, the first becomes default. If the earliest key is the
                  // one switched off, it gets the mark back.
                  if (self) self->changeKey([&](AnimationKey& k) { k.defaultValue = on; }, done);
              },
              false, {.hint = QStringLiteral("If default then this value will be used in the UI viewer.")},
              keyColumn_),
          QStringLiteral("Default"));
    keyFields_->addSpacing(4);
    remove_ = new lumen::LumenButton(
        QStringLiteral("Remove"),
        {.enabled = canEdit_ && !key->defaultValue,
         .onTap =
             [self] {
                 if (!self || !self->properties_ || !self->node_) return;
                 const auto& v = self->view_->state().value;
                 if (!v) return;
                 // An empty key tells updateKey to remove the selected one. When the result comes
                 // back, follow no longer finds its id and the column closes.
                 self->save(updateKey(*self->properties_, *self->selectedAction_, *self->selectedKey_, std::nullopt,
                                      *v->layout, self->node_->variables()),
                            true);
             },
         .size = lumen::WidgetSize::small,
         .expand = true,
         .type = lumen::ButtonType::danger},
        keyColumn_);
    keyFields_->addWidget(remove_);
    keyFields_->addStretch(1);
}

void AnimationPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    timeline_->setAvailableWidth(timelineScroll_->viewport()->width());
}

bool AnimationPanel::eventFilter(QObject* watched, QEvent* event) {
    // Showing or hiding the key column changes the viewport's width but not the panel's, so
    // resizeEvent alone would miss it.
    if (watched == timelineScroll_->viewport() && event->type() == QEvent::Resize)
        timeline_->setAvailableWidth(timelineScroll_->viewport()->width());
    // The event is only observed; passing it on lets the scroll area handle its resize as usual.
    return QWidget::eventFilter(watched, event);
}

void AnimationPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).surface);
}

}  // namespace atrium
