/*
 * Paints a paragraph of text runs in which the emphasised ones stand out by weight and colour.
 * Measuring and painting both build a fresh document through fillRuns and wrap it at the given
 * width, so the height promised to a layout is the one the text takes when drawn. No document is
 * kept between calls, so nothing has to be invalidated when the runs change.
 */
#include "atrium/forms/emphasis_text.hpp"

#include "lumen/lumen.hpp"

#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace atrium {

namespace {

// The document of the runs: each inserted as text with its own format.
void fillRuns(QTextDocument& doc, const EmphasisText& text, bool centred) {
    // Qt's default margin would inset the text and add to its height.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(text.fontOf({}));
    QTextCursor cursor(&doc);
    if (centred) {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        // Set before any text goes in; blocks that line breaks in a run start take over the
        // alignment.
        cursor.setBlockFormat(block);
    }
    const lumen::LumenColors& c = lumen::Lumen::colors(&text);
    for (const auto& run : text.runs()) {
        QTextCharFormat format;
        format.setFont(text.fontOf(run));
        format.setForeground(run.emphasised ? c.text.primary : c.text.secondary);
        cursor.insertText(run.text, format);
    }
}

}  // namespace

EmphasisText::EmphasisText(std::vector<Run> runs, QWidget* parent) : EmphasisText(std::move(runs), Look{}, parent) {}

EmphasisText::EmphasisText(std::vector<Run> runs, Look look, QWidget* parent)
    : QWidget(parent), runs_(std::move(runs)), look_(look) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth and would keep the height hinted for
    // 200 pixels.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString EmphasisText::plainText() const {
    QString out;
    for (const auto& r : runs_) out += r.text;
    return out;
}

void EmphasisText::setRuns(std::vector<Run> runs) {
    runs_ = std::move(runs);
    // The new text may wrap to another height, so the layout has to ask again; a repaint alone
    // would keep the old size.
    updateGeometry();
    update();
}

QFont EmphasisText::fontOf(const Run& run) const {
    return lumen::lumenFont(look_.pixelSize, run.emphasised ? 500 : 400);
}

int EmphasisText::heightForWidth(int width) const {
    QTextDocument doc;
    fillRuns(doc, *this, look_.centred);
    doc.setTextWidth(width);
    // Rounded up, so a height of 33.2 gives 34 and the last line is not cut.
    return int(std::ceil(doc.size().height()));
}

QSize EmphasisText::sizeHint() const { return {200, heightForWidth(200)}; }

void EmphasisText::paintEvent(QPaintEvent*) {
    QTextDocument doc;
    fillRuns(doc, *this, look_.centred);
    doc.setTextWidth(width());
    QPainter p(this);
    doc.drawContents(&p);
}

}  // namespace atrium
