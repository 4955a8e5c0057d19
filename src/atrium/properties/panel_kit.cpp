#include "atrium/properties/panel_kit.hpp"

#include "atrium/editor/editor_panels.hpp"
#include "atrium/fields/size_field.hpp"

#include "keystone/preview/expansion.hpp"

#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "sprig/text/recase.hpp"

#include <QPainter>

namespace atrium {

const keystone::Layout* PanelEnv::layout() const {
    if (!view) return nullptr;
    const auto& value = view->state().value;
    return value ? value->layout.get() : nullptr;
}

// ---- SectionTitle ----

SectionTitle::SectionTitle(QString text, QWidget* button, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), button_(button) {
    if (button_) button_->setParent(this);
    setAccessibleName(text_);
}

QSize SectionTitle::sizeHint() const {
    const QFontMetrics m(lumen::Lumen::text(this).labelSmall.font);
    return {236, 16 + m.height() + 16};
}

void SectionTitle::resizeEvent(QResizeEvent*) {
    if (!button_) return;
    const QSize s = button_->sizeHint();
    button_->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void SectionTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto style = lumen::Lumen::text(this).labelSmall;
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRect(0, 16, width(), height() - 32), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

lumen::LumenButton* headerButton(FieldContext* fields, bool remove, std::function<void()> onTap) {
    QPointer<FieldContext> context(fields);
    auto* b = lumen::LumenButton::icon(
        remove ? lumen::icons::minus : lumen::icons::add,
        [context, onTap = std::move(onTap)] {
            if (context && context->canEdit() && onTap) onTap();
        },
        {.background = false, .properties = true});
    b->setAccessibleName(remove ? QStringLiteral("Remove") : QStringLiteral("Add"));
    b->setEnabled(fields->canEdit());
    QPointer<lumen::LumenButton> at(b);
    QObject::connect(fields, &FieldContext::canEditChanged, b, [at](bool can) {
        if (at) at->setEnabled(can);
    });
    return b;
}

QWidget* makePanelDivider(QWidget* parent) { return new PanelDivider(Qt::Horizontal, parent); }

QString titleCase(std::string_view name) { return QString::fromStdString(sprig::StringRecase::titleCase(name)); }

// ---- ElementPanel ----

ElementPanel::ElementPanel(PanelEnv env, const Node& node, QWidget* parent)
    : SectionColumn<Node>(parent),
      env_(std::move(env)),
      id_(node.element->id),
      kind_(node.element->type) {
    addSizeModule(*this);
}

// ---- Size module ----

namespace {

SizingModes offeredModes(const PanelEnv& env, const keystone::ElementTree& node, bool height) {
    SizingModes modes{{keystone::SizingMode::fitContent, true}, {keystone::SizingMode::fixed, true}};
    const keystone::Layout* layout = env.layout();
    const bool expands = layout && (height ? keystone::preview::canHeightExpand(node, *layout)
                                           : keystone::preview::canWidthExpand(node, *layout));
    if (expands) modes.emplace_back(keystone::SizingMode::fill, true);
    return modes;
}

}  // namespace

void addSizeModule(ElementPanel& panel) {
    const PanelEnv* env = &panel.env();
    panel.section({}, [env, &panel](Section<keystone::ElementTree>& s, const keystone::ElementTree& node) {
        s.title(QStringLiteral("Size"));
        const auto& size = node.element->properties.general->size;
        for (bool height : {false, true}) {
            auto* field = new SizeField(
                env->fields, height ? QStringLiteral("Height") : QStringLiteral("Width"),
                height ? size.height : size.width, height,
                panel.edit<keystone::ElementLength>(
                    [height](keystone::ElementProperties& p, const keystone::ElementLength& v) {
                        (height ? p.general.mut().size.height : p.general.mut().size.width) = v;
                    }),
                offeredModes(*env, node, height));
            field->setSubject(QString::fromStdString(node.element->id));
            s.row<SizeField>(field, [env, height](SizeField* f, const keystone::ElementTree& n) {
                f->setModes(offeredModes(*env, n, height));
                const auto& sz = n.element->properties.general->size;
                f->setValue(height ? sz.height : sz.width);
            });
        }
    });
}

}  // namespace atrium
