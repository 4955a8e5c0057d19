#include "atrium/projects/feedbacks_page.hpp"

#include "atrium/layout/layout_page.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/button.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace atrium {

namespace {

struct ColumnInfo {
    FeedbackColumn column;
    const char* title;
    char32_t glyph;
    int shares;
};

constexpr ColumnInfo kColumns[] = {
    {FeedbackColumn::feature, "Feature", 59469, 4}, {FeedbackColumn::status, "Status", 59422, 1},
    {FeedbackColumn::by, "By", 59426, 2},           {FeedbackColumn::likes, "Likes", 59405, 1},
    {FeedbackColumn::comments, "Comments", 59406, 1}, {FeedbackColumn::createdOn, "Created On", 59489, 1},
};

lumen::LumenIcon* greyGlyph(char32_t glyph, int size, QWidget* parent) {
    auto* icon = new lumen::LumenIcon(glyph, size, parent);
    icon->setColorRole([](const lumen::LumenColors& c) { return c.text.secondary; });
    return icon;
}

}  // namespace

FeedbacksPage::FeedbacksPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("feedbacksPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(12, 12, 12, 12);
    tools->setSpacing(0);
    // Read by nothing yet: requests have no source.
    auto* text = new lumen::TextController(QString(), this);
    search_ = new lumen::LumenTextField(
        text, {.decoration = {.size = lumen::WidgetSize::small, .hint = QStringLiteral("Search...")}}, this);
    tools->addWidget(search_, 3);
    tools->addSpacing(8);
    tools->addStretch(4);
    create_ = new lumen::LumenButton(QStringLiteral("Create Request"), {.size = lumen::WidgetSize::small}, this);
    tools->addWidget(create_);
    column->addLayout(tools);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    header->setSpacing(0);
    QPointer<FeedbacksPage> self(this);
    for (const ColumnInfo& info : kColumns) {
        auto* cell = new plinth::NoFocusButton(this);
        cell->setObjectName(QStringLiteral("feedbackHeader:") + QString::fromLatin1(info.title));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(8, 12, 8, 12);
        row->setSpacing(0);
        row->addWidget(greyGlyph(info.glyph, 16, cell));
        row->addSpacing(8);
        row->addWidget(new lumen::LumenText(
            QString::fromLatin1(info.title),
            [](const QWidget* w) { return lumen::Lumen::tableHeader(w).withColor(lumen::Lumen::colors(w).text.secondary); },
            cell));
        row->addSpacing(12);
        auto* direction = greyGlyph(lumen::icons::sortDescending, 14, cell);
        row->addWidget(direction);
        row->addStretch(1);
        const FeedbackColumn c = info.column;
        cell->setOnTap([self, c] {
            if (self) self->tap(c);
        });
        header->addWidget(cell, info.shares);
        headers_.push_back(cell);
        glyphs_.push_back(direction);
    }
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, this));
    // The table has no rows: the room under the header says so.
    column->addWidget(emptyPage(lumen::icons::feedback, QStringLiteral("No Requests Yet"),
                                QStringLiteral("Feature requests of this project and their votes will be listed here."),
                                this),
                      1);
    refresh();
}

QWidget* FeedbacksPage::header(FeedbackColumn column) const { return headers_.at(static_cast<std::size_t>(column)); }

lumen::LumenIcon* FeedbacksPage::directionGlyph(FeedbackColumn column) const {
    auto* glyph = glyphs_.at(static_cast<std::size_t>(column));
    return glyph->isVisibleTo(const_cast<FeedbacksPage*>(this)) ? glyph : nullptr;
}

void FeedbacksPage::tap(FeedbackColumn column) {
    if (column == column_) order_ = order_ == FeedbackOrder::desc ? FeedbackOrder::asc : FeedbackOrder::desc;
    else column_ = column;
    refresh();
}

void FeedbacksPage::refresh() {
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        const bool sorted = static_cast<FeedbackColumn>(i) == column_;
        glyphs_[i]->setVisible(sorted);
        glyphs_[i]->setCodePoint(order_ == FeedbackOrder::desc ? lumen::icons::sortDescending : lumen::icons::sortAscending);
    }
}

void FeedbacksPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

}  // namespace atrium
