#pragma once
// The pieces every properties panel is made of. A panel is a column of
// sections; a section is built for the shape its model has now (which rows
// show, which header button) and is built again only when that shape
// changes. Otherwise each row takes the new value in place, so an input the
// user is typing in is never replaced under their hands.
//
// Edits go down the edit road by element id and are applied to the element
// as the store holds it when they run (or as the editor last wrote it, while
// the store has not shown that back): two quick edits of different fields
// both land, whatever the panel showed when it was built.

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/fields/color_field.hpp"
#include "atrium/fields/element_edit.hpp"
#include "atrium/fields/field_context.hpp"

#include "sprig/stream.hpp"

#include <QFont>
#include <QUrl>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumen {
class LumenButton;
}

namespace atrium {

// What a panel reads of the editor around it.
struct PanelEnv {
    ProviderContainer* container = nullptr;
    PresentationIds ids;
    FieldContext* fields = nullptr;
    std::shared_ptr<PresentationViewModel> view;
    std::shared_ptr<PresentationFormViewModel> form;
    std::shared_ptr<PresentationDetailsModel> details;
    // What the program around the editor lends: shared, so a panel built
    // before they are set uses them too.
    struct Hooks {
        // A font family at a weight, for the font list; the system's when unset.
        std::function<QFont(const QString& family, int weight)> fonts;
        // The families whose files arrived since they were asked for: what
        // was drawn in a stand-in font is drawn again.
        sprig::Subject<QString> fontArrived;
        // Opens an address in the system browser; nothing happens when unset.
        std::function<void(const QUrl& url)> openUrl;
    };
    std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();

    // The open layout; null until the editor's state is derived.
    const keystone::Layout* layout() const;
    // The member's edit right as the fields follow it.
    bool canEdit() const { return fields && fields->canEdit(); }
};

// A section heading in the small label style, 16 above and below, with an
// optional button at the right end of its line.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(QString text, QWidget* button = nullptr, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QWidget* button() const { return button_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    QWidget* button_;
};

// A small add or remove button of a section heading, pressable while the
// member may edit.
lumen::LumenButton* headerButton(FieldContext* fields, bool remove, std::function<void()> onTap);

// The body of one section over a model `M`.
template <typename M>
class Section : public QWidget {
public:
    using Shape = std::function<std::string(const M&)>;
    using Build = std::function<void(Section&, const M&)>;

    Section(Shape shape, Build build, QWidget* parent = nullptr)
        : QWidget(parent), shape_(std::move(shape)), build_(std::move(build)) {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(12, 0, 12, 0);
        column_->setSpacing(0);
    }

    // Builds on the first call and when the shape changed; pushes otherwise.
    void follow(const M& model) {
        const std::string shape = shape_ ? shape_(model) : std::string();
        if (built_ && shape == shownShape_) {
            for (auto& push : pushes_) push(model);
            return;
        }
        built_ = true;
        shownShape_ = shape;
        ++builds_;
        clear();
        build_(*this, model);
        if (rows_ > 0) column_->addSpacing(4);
        setVisible(column_->count() > 0);
    }
    int builds() const { return builds_; }

    // Building: the heading, then rows 12 apart.
    SectionTitle* title(QString text, QWidget* button = nullptr) {
        auto* t = new SectionTitle(std::move(text), button, this);
        column_->addWidget(t);
        if (isVisible()) t->show();
        return t;
    }
    template <typename W>
    W* row(W* widget, std::function<void(W*, const M&)> push = {}) {
        if (rows_ > 0) column_->addSpacing(12);
        ++rows_;
        widget->setParent(this);
        column_->addWidget(widget);
        if (isVisible()) widget->show();
        if (push) {
            QPointer<W> at(widget);
            pushes_.push_back([at, push = std::move(push)](const M& m) {
                if (at) push(at.data(), m);
            });
        }
        return widget;
    }
    // A push with no row of its own (a whole-section follower).
    void onFollow(std::function<void(const M&)> push) { pushes_.push_back(std::move(push)); }
    void gap(int height) { column_->addSpacing(height); }

private:
    void clear() {
        pushes_.clear();
        rows_ = 0;
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* w = item->widget()) discard(w);
            delete item;
        }
    }

    Shape shape_;
    Build build_;
    QVBoxLayout* column_;
    std::vector<std::function<void(const M&)>> pushes_;
    std::string shownShape_;
    bool built_ = false;
    int rows_ = 0;
    int builds_ = 0;
};

// A column of sections with a divider between each two.
template <typename M>
class SectionColumn : public QWidget {
public:
    explicit SectionColumn(QWidget* parent = nullptr) : QWidget(parent) {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }
    Section<M>* section(typename Section<M>::Shape shape, typename Section<M>::Build build);
    // Dividers stand only between sections that show something.
    void followAll(const M& model) {
        bool above = false;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            sections_[i]->follow(model);
            const bool shows = !sections_[i]->isHidden();
            if (dividers_[i]) dividers_[i]->setVisible(shows && above);
            above = above || shows;
        }
    }
    const std::vector<Section<M>*>& sections() const { return sections_; }

protected:
    QVBoxLayout* column_;
    std::vector<Section<M>*> sections_;
    std::vector<QWidget*> dividers_;
};

QWidget* makePanelDivider(QWidget* parent);

template <typename M>
Section<M>* SectionColumn<M>::section(typename Section<M>::Shape shape, typename Section<M>::Build build) {
    QWidget* divider = sections_.empty() ? nullptr : makePanelDivider(this);
    if (divider) column_->addWidget(divider);
    dividers_.push_back(divider);
    auto* s = new Section<M>(std::move(shape), std::move(build), this);
    column_->addWidget(s);
    sections_.push_back(s);
    return s;
}

// The panel of one selected element: the size module, then its sections.
class ElementPanel : public SectionColumn<keystone::ElementTree> {
public:
    using Node = keystone::ElementTree;
    ElementPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);

    const std::string& elementId() const { return id_; }
    keystone::ElementType kind() const { return kind_; }
    const PanelEnv& env() const { return env_; }
    // The node as stored now: every section takes it.
    void follow(const Node& node) { followAll(node); }

    // A report that changes the element's properties.
    template <typename T>
    OnChanged<T> edit(std::function<void(keystone::ElementProperties&, const T&)> put) const {
        return elementEdit<T>(env_.form, id_, std::move(put));
    }
    // A report that changes the kind's record `K` (the element keeps its kind).
    template <typename K, typename T>
    OnChanged<T> editCore(std::function<void(typename K::Record&, const T&)> put) const {
        return edit<T>([put = std::move(put)](keystone::ElementProperties& p, const T& v) {
            if (std::holds_alternative<K>(p.core)) put(std::get<K>(p.core).mutableRecord(), v);
        });
    }
    // A change of the element's properties: live, or committed when done.
    void apply(std::function<void(keystone::ElementProperties&)> change, bool done) const {
        launchEdit(env_.form->saveElementProperties(id_, std::move(change), done));
    }
    // A change of the kind's record `K`.
    template <typename K>
    void applyCore(std::function<void(typename K::Record&)> change, bool done) const {
        apply(
            [change = std::move(change)](keystone::ElementProperties& p) {
                if (std::holds_alternative<K>(p.core)) change(std::get<K>(p.core).mutableRecord());
            },
            done);
    }
    // One change of the kind's record, always committed.
    template <typename K>
    void commitCore(std::function<void(typename K::Record&)> change) const {
        launchEdit(env_.form->saveElementProperties(
            id_,
            [change = std::move(change)](keystone::ElementProperties& p) {
                if (std::holds_alternative<K>(p.core)) change(std::get<K>(p.core).mutableRecord());
            },
            true));
    }

private:
    PanelEnv env_;
    std::string id_;
    keystone::ElementType kind_;
};

// The kind's record of a node (the panel is only built for nodes of its kind).
template <typename K>
const auto& coreOf(const keystone::ElementTree& node) {
    return std::get<K>(node.element->properties.core).record();
}

// A colour row over one colour unit of the kind's record `K`.
template <typename K>
ColorField* addColorRow(ElementPanel& panel, Section<keystone::ElementTree>& s, const keystone::ElementTree& node,
                        QString label, keystone::Unit K::Record::*member) {
    auto* field = new ColorField(panel.env().fields, std::move(label), coreOf<K>(node).*member,
                                 panel.editCore<K, keystone::Unit>(
                                     [member](typename K::Record& p, const keystone::Unit& v) { p.*member = v; }));
    field->setSubject(QString::fromStdString(node.element->id));
    return s.row(field, std::function([member](ColorField* f, const keystone::ElementTree& m) {
                     f->setValue(coreOf<K>(m).*member);
                 }));
}

// "Title Case" of a camel-case name.
QString titleCase(std::string_view name);

// The "Size" section every element panel begins with: width and height,
// "Fill" offered only on an axis the element may expand along.
void addSizeModule(ElementPanel& panel);

}  // namespace atrium
