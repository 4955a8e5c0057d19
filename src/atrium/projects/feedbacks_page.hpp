#pragma once
// The frame of the feature-request table: a search field, "Create Request"
// and the sortable header row. It has no data source yet, so the table has
// no rows; the sort state is the page's own.

#include <QWidget>

#include <vector>

namespace lumen {
class LumenButton;
class LumenIcon;
class LumenTextField;
}  // namespace lumen

namespace atrium {

enum class FeedbackColumn { feature, status, by, likes, comments, createdOn };
enum class FeedbackOrder { asc, desc };

class FeedbacksPage : public QWidget {
public:
    explicit FeedbacksPage(QWidget* parent = nullptr);

    FeedbackColumn sortColumn() const { return column_; }
    FeedbackOrder sortOrder() const { return order_; }
    QWidget* header(FeedbackColumn column) const;
    // The direction glyph of a header cell; null in the cells not sorted by.
    lumen::LumenIcon* directionGlyph(FeedbackColumn column) const;
    lumen::LumenTextField* searchField() const { return search_; }
    lumen::LumenButton* createButton() const { return create_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tap(FeedbackColumn column);
    void refresh();

    FeedbackColumn column_ = FeedbackColumn::likes;
    FeedbackOrder order_ = FeedbackOrder::desc;
    std::vector<QWidget*> headers_;
    std::vector<lumen::LumenIcon*> glyphs_;
    lumen::LumenTextField* search_;
    lumen::LumenButton* create_;
};

}  // namespace atrium
