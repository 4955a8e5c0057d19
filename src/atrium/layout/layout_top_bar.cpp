/*
 * Draws the bar above a layout's pages and the panel that tells how an export goes. setState is
 * the bar's input: it refreshes names and picture, and on the presentation tab it reads the
 * details model, whose changes run followDetails to build and update the centre controls. Those
 * controls write the user's choice to the model, and the bar follows the model's next state. The
 * export button runs startExport, which starts the shared exporter and opens a popup whose builder
 * makes a new ExportPanel. That panel follows the same exporter and rebuilds its rows at each
 * state.
 */
#include "atrium/layout/layout_top_bar.hpp"

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/layout/layout_export.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/select.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "plinth/popup_menu.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace atrium {

namespace {

// Used for both the popup and the panel inside it, so the two widths stay equal.
constexpr int kTopBarPanelWidth = 380;

// The size is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A canvas size on offer in the device select. The size is width by height in the usual
// orientation: upright for mobile, lying for tablet and desktop.
struct Device {
    const char* breakpoint;
    const char* name;
    QSizeF size;
};

// The order of the table is the order in the select. The breakpoint strings must match the values
// of the breakpoint tabs, since devicesOf compares them as text.
const std::vector<Device>& devices() {
    static const std::vector<Device> table{
        {"mobile", "iPhone 16 Pro Max", {430, 932}}, {"mobile", "iPhone 16 Pro", {393, 852}},
        {"mobile", "iPhone 16", {390, 844}},         {"mobile", "iPhone 16 Plus", {428, 926}},
        {"mobile", "iPhone 13 Mini", {375, 812}},    {"tablet", "iPad Pro 12.9", {1366, 1024}},
        {"tablet", "iPad Pro 11", {1194, 834}},      {"tablet", "iPad Mini 8.3", {1133, 744}},
        {"desktop", "MacBook Pro 16", {1728, 1117}}, {"desktop", "MacBook Pro 14", {1512, 982}},
        {"desktop", "MacBook Air", {1280, 832}},
    };
    return table;
}

// Keeps the table's order. "tablet" gives three items, from 1366 by 1024 down to 1133 by 744; a
// breakpoint that is not in the table gives an empty list.
std::vector<lumen::LumenSelectItem<QSizeF>> devicesOf(const std::string& breakpoint) {
    std::vector<lumen::LumenSelectItem<QSizeF>> out;
    for (const Device& d : devices())
        if (breakpoint == d.breakpoint) out.push_back(lumen::LumenSelectItem<QSizeF>::single(d.name, d.size));
    return out;
}

// A state without a "breakpoint" entry counts as "mobile", so the tabs and the device list have a
// value to start from.
std::string breakpointOf(const PresentationDetailsState& state) {
    auto it = state.uiState.find("breakpoint");
    return it == state.uiState.end() ? std::string("mobile") : it->second;
}

// The style is a function of the widget instead of a fixed value, so font and colour come from the
// theme that applies to that widget. Plain text keeps a name such as "<b>x</b>" from being read as
// markup.
lumen::LumenText* text(const QString& value, QWidget* parent, bool secondary = false) {
    auto* label = new lumen::LumenText(
        value,
        [secondary](const QWidget* w) {
            lumen::TextStyle style = lumen::Lumen::text(w).textSmall;
            if (secondary) style.color = lumen::Lumen::colors(w).text.secondary;
            return style;
        },
        parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// --- ExportPanel ---

ExportPanel::ExportPanel(std::shared_ptr<LayoutExport> exporter, QWidget* parent)
    : QWidget(parent), exporter_(std::move(exporter)) {
    setObjectName(QStringLiteral("exportPanel"));
    setFixedWidth(kTopBarPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);
    output_ = new QPlainTextEdit(this);
    output_->setObjectName(QStringLiteral("exportOutput"));
    output_->setReadOnly(true);
    output_->setFixedHeight(140);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    output_->hide();
    column->addWidget(output_);
    // The callback holds a QPointer, so a state that arrives once the panel is gone is ignored.
    QPointer<ExportPanel> self(this);
    sub_ = exporter_->changes().subscribe([self](const ExportState& state) {
        if (self) self->follow(state);
    });
}

QStringList ExportPanel::lines() const {
    QStringList out;
    for (const auto& label : labels_)
        if (label) out << label->text();
    // isHidden tells whether the output itself was hidden, not whether it is on screen, so the
    // text is listed even while the panel's window is not shown.
    if (!output_->isHidden()) out << output_->toPlainText();
    return out;
}

// Rebuilds the rows from the whole state instead of adding to them: a heading, one row per step,
// then the outcome. Running the same state twice therefore gives the same rows.
void ExportPanel::follow(const ExportState& state) {
    // The old labels live on until the event loop deletes them, so their pointers are not null
    // yet. Clearing the list at once keeps lines() from returning old rows beside the new ones.
    for (auto& label : labels_)
        if (label) label->deleteLater();
    labels_.clear();
    // Adds one row and records it in labels_, which lines() and the next rebuild depend on. Strong
    // picks the heavier label style, error the red colour.
    auto add = [&](const QString& value, bool strong = false, bool error = false) {
        auto* label = new lumen::LumenText(
            value,
            [strong, error](const QWidget* w) {
                lumen::TextStyle style = strong ? lumen::Lumen::text(w).labelMedium : lumen::Lumen::text(w).textSmall;
                if (error) style.color = lumen::Lumen::colors(w).basic.red;
                return style;
            },
            this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows_->addWidget(label);
        labels_.emplace_back(label);
    };

    add(state.layoutName.empty() ? QStringLiteral("Export") : "Export of \"" + qs(state.layoutName) + "\"", true);
    // The result has three cases: absent while there is no outcome, a path on success, an
    // ExportFailure otherwise. Only the last one counts as failed.
    const bool failed = state.result && !state.result->has_value();
    for (std::size_t i = 0; i < state.steps.size(); ++i) {
        const bool last = i + 1 == state.steps.size();
        const QString title = qs(keystone::exportStepTitle(state.steps[i]));
        // A step counts as done unless it is the last one. With steps A, B and C, a running export
        // shows "✓ A", "✓ B", "… C"; if C then fails, its row turns into a red "✗ C".
        QString mark = QStringLiteral("✓ ");
        if (last && state.running) mark = QStringLiteral("… ");
        if (last && failed && state.result->error().step == state.steps[i]) mark = QStringLiteral("✗ ");
        add(mark + title, false, mark.startsWith(QStringLiteral("✗")));
    }
    // Hidden first, so that the tool output of an earlier failure does not stay under a new run.
    // It is shown again only for a failure that brings output.
    output_->hide();
    if (state.result && state.result->has_value()) {
        add(QStringLiteral("Exported to ") + QString::fromStdString(state.result->value().string()), true);
    } else if (failed) {
        const keystone::ExportFailure& f = state.result->error();
        // The failure can name a step that is not in the list. No row above carries the cross
        // then, so the step gets one of its own before the message.
        if (std::ranges::find(state.steps, f.step) == state.steps.end())
            add(QStringLiteral("✗ ") + qs(keystone::exportStepTitle(f.step)), false, true);
        add(qs(keystone::exportStepTitle(f.step)) + " failed: " + QString::fromStdString(f.message), true, true);
        if (!f.output.empty()) {
            output_->setPlainText(QString::fromStdString(f.output));
            output_->show();
        }
    } else if (!state.running) {
        add(QStringLiteral("No export has run yet"));
    }
    // The number of rows has changed, so the panel is resized first and then the widget around it,
    // which takes its size from the panel.
    adjustSize();
    if (auto* w = parentWidget()) w->adjustSize();
}

void ExportPanel::paintEvent(QPaintEvent*) {
    lumen::Lumen::paintPanel(this);
}

// --- LayoutTopBar ---

LayoutTopBar::LayoutTopBar(ProviderContainer& container, std::shared_ptr<LayoutExport> exporter, QWidget* parent)
    : QWidget(parent), container_(container), exporter_(std::move(exporter)) {
    setObjectName(QStringLiteral("layoutTopBar"));
    setFixedHeight(60);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(12, 8, 8, 8);
    row_->setSpacing(8);
    // The picture gets a box of fixed size with its own layout, so setState can replace the image
    // without moving the names beside it.
    avatarBox_ = new QWidget(this);
    avatarBox_->setFixedSize(28, 28);
    new QHBoxLayout(avatarBox_);
    avatarBox_->layout()->setContentsMargins(0, 0, 0, 0);
    row_->addWidget(avatarBox_);
    project_ = text({}, this);
    row_->addWidget(project_);
    auto* slash = new lumen::LumenText(
        QStringLiteral("/"),
        [](const QWidget* w) {
            lumen::TextStyle style = lumen::Lumen::text(w).textSmall;
            style.color = lumen::Lumen::colors(w).border.medium;
            return style;
        },
        this);
    row_->addWidget(slash);
    layout_ = text({}, this);
    row_->addWidget(layout_);
    row_->addStretch(1);
    auto* preview = lumen::LumenButton::iconOutline(lumen::icons::preview, [] {});
    preview->setObjectName(QStringLiteral("previewButton"));
    row_->addWidget(preview);
    export_ = lumen::LumenButton::iconOutline(lumen::icons::exportLayout, [this] { startExport(); });
    export_->setObjectName(QStringLiteral("exportButton"));
    row_->addWidget(export_);

    panel_ = new plinth::PopupMenu(export_);
    panel_->setAlign(plinth::MenuAlign::bottomLeft);
    panel_->setOffset(QPointF(0, 8));
    panel_->setEdgeMargin(16);
    panel_->setWidth(kTopBarPanelWidth);
    // It shows a result: a click elsewhere closes it and still does what it was for.
    panel_->setPassThrough(true);
    std::shared_ptr<LayoutExport> shared = exporter_;
    QPointer<LayoutTopBar> self(this);
    // Each call makes a new panel on the shared exporter. The builder captures the exporter itself
    // and only a QPointer to the bar, so it does not rely on the bar to make the panel.
    panel_->setMenuBuilder([self, shared](plinth::PopupMenu::Toggle) -> QWidget* {
        auto* panel = new ExportPanel(shared);
        if (self) self->openPanel_ = panel;
        return panel;
    });

    // The centre is a child of the bar but not part of row_, so long names do not push it aside.
    // placeCentre sets its position by hand.
    centre_ = new QWidget(this);
    centre_->setObjectName(QStringLiteral("canvasControls"));
    centreRow_ = new QHBoxLayout(centre_);
    centreRow_->setContentsMargins(0, 0, 0, 0);
    centreRow_->setSpacing(8);
    centre_->hide();
}

LayoutTopBar::~LayoutTopBar() = default;

// openPanel_ can still point to a panel after the menu has closed, so the menu's own state
// decides.
ExportPanel* LayoutTopBar::exportPanel() const { return panel_->isOpen() ? openPanel_.data() : nullptr; }

QString LayoutTopBar::projectName() const { return project_->text(); }
QString LayoutTopBar::layoutName() const { return layout_->text(); }

void LayoutTopBar::setState(const LayoutViewState& state, LayoutTab tab) {
    // Compared before state_ is overwritten. The picture is rebuilt only for a new name or image,
    // or on the first call, and not at each change of the layout.
    const bool projectChanged = !state_ || state_->project.name != state.project.name ||
                                state_->project.image != state.project.image;
    state_ = state;
    if (projectChanged) {
        // On the first call the pointer is null and the delete does nothing. Later, deleting the
        // widget also takes it out of the box's layout.
        delete avatar_;
        avatar_ = new lumen::ProfileImage(QString::fromStdString(state.project.name),
                                          state.project.image ? std::optional(QString::fromStdString(*state.project.image))
                                                              : std::nullopt,
                                          false, nullptr, avatarBox_);
        avatarBox_->layout()->addWidget(avatar_);
        project_->setText(QString::fromStdString(state.project.name));
    }
    layout_->setText(QString::fromStdString(state.layout.name));

    const bool editor = tab == LayoutTab::presentation;
    // Acts only on entering or leaving the editor. Further states on the same tab keep the model,
    // the subscription and the controls as they are.
    if (editor && !details_) {
        details_ = container_.read(presentationDetailsModelProvider);
        QPointer<LayoutTopBar> self(this);
        detailsSub_ = details_->changes().subscribe([self](const PresentationDetailsState&) {
            if (self) self->followDetails();
        });
    } else if (!editor && details_) {
        // The subscription goes first, so no change can rebuild controls during the clean-up.
        // takeAt hands over the layout item but not its widget, so both are deleted. The empty row
        // then makes followDetails build new controls for the model read on the next visit.
        detailsSub_.reset();
        details_.reset();
        while (auto* item = centreRow_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    centre_->setVisible(editor);
    placeCentre();
}

// Builds the controls at the first state and afterwards only updates them, which keeps an open
// select or a focused tab from being replaced at each change.
void LayoutTopBar::followDetails() {
    if (!details_) return;
    const PresentationDetailsState& s = details_->state();
    const std::string breakpoint = breakpointOf(s);
    // The controls' callbacks hold this reference, so they keep working on the model they were
    // built for without going through the bar.
    std::shared_ptr<PresentationDetailsModel> details = details_;
    if (centreRow_->count() == 0) {
        auto* tabs = lumen::LumenTabs::filled(
            {lumen::LumenTabItem::icon(QStringLiteral("mobile"), lumen::icons::mobile),
             lumen::LumenTabItem::icon(QStringLiteral("tablet"), 59482),
             lumen::LumenTabItem::icon(QStringLiteral("desktop"), lumen::icons::desktop)},
            [details](const QVariant& v) { details->updateUiState("breakpoint", v.toString().toStdString()); },
            QString::fromStdString(breakpoint), {.properties = true});
        tabs->setObjectName(QStringLiteral("breakpointTabs"));
        tabs->setFixedSize(120, 30);
        centreRow_->addWidget(tabs);
        auto* select = new lumen::LumenSelect<QSizeF>({
            .items = devicesOf(breakpoint),
            .value = s.pageSize,
            .onChanged = [details](const QSizeF& size) { details->updatePageSize(size); },
            .size = lumen::WidgetSize::small,
            .properties = true,
        });
        select->setObjectName(QStringLiteral("deviceSelect"));
        select->setFixedWidth(160);
        centreRow_->addWidget(select);
    }
    // The casts rely on the order of building: the tabs are item 0 and the select is item 1. A
    // control added to the row must come after them, or these indexes must change.
    static_cast<lumen::LumenTabs*>(centreRow_->itemAt(0)->widget())->setValue(QString::fromStdString(breakpoint));
    auto* select = static_cast<lumen::LumenSelect<QSizeF>*>(centreRow_->itemAt(1)->widget());
    // The items are replaced before the value, so that the page size is set against the devices of
    // the current breakpoint.
    select->setItems(devicesOf(breakpoint));
    select->setValue(s.pageSize);
    placeCentre();
}

// Centres on the whole bar using the size hint. The tabs (120), the gap (8) and the select (160)
// make 288, so a bar 1000 wide puts the left edge at (1000 - 288) / 2 = 356. The controls are
// raised to stay above the row where they overlap.
void LayoutTopBar::placeCentre() {
    const QSize s = centre_->sizeHint();
    centre_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    centre_->raise();
}

void LayoutTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCentre();
}

// Does nothing before the first setState, as there is no layout to export yet. The menu is toggled
// only while closed, because toggling an open one would close it.
void LayoutTopBar::startExport() {
    if (!state_) return;
    exporter_->start(state_->layout);
    if (!panel_->isOpen()) panel_->toggle();
}

void LayoutTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).surface);
}

}  // namespace atrium
