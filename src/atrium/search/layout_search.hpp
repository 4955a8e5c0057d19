#pragma once
// The search palette of the layout page (Ctrl+K, Cmd+K on macOS, and the side
// bar's search entry): a helper dialog (at most 760 by 480, above the centre,
// nothing dimmed behind it), closed by a click outside or Escape. The typed query filters the
// workspace search's entries (tabs, then layouts, then projects); Up and Down
// move the highlight, the pointer moves it too, and Enter or a click opens
// the highlighted entry after the palette has closed.

#include "atrium/search/search.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumen {
class LumenShortcut;
class LumenText;
class LumenTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class Dialog;
class SearchRow;

class LayoutSearch : public QWidget {
    Q_OBJECT

public:
    // Opens the palette over the window of `anchor`.
    static LayoutSearch* open(QWidget* anchor, ProviderContainer& container);
    ~LayoutSearch() override;

    // Closes its dialog.
    void close();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // What it shows now.
    int highlight() const { return highlight_; }
    QStringList shownNames() const;
    QString footerAction() const;  // empty when the footer is empty
    bool showsNoResults() const;
    lumen::LumenTextField* field() const { return field_; }
    SearchRow* row(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit LayoutSearch(ProviderContainer& container);
    // Stops following keys and the search's entries.
    void detach();
    void refilter();
    void rebuildRows();
    void setHighlight(int index);
    void openEntry(int index);

    QPointer<Dialog> dialog_;
    std::shared_ptr<Search> search_;
    lumen::TextController* query_;
    lumen::LumenTextField* field_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    lumen::LumenText* empty_;
    lumen::LumenText* action_;
    lumen::LumenShortcut* enter_;
    std::vector<std::size_t> shown_;  // indexes into the search's list, in display order
    std::vector<SearchRow*> rows_;
    int highlight_ = 0;
    sprig::Subscription sub_;
};

// One entry of the palette: its badge, its name and its kind.
class SearchRow : public QWidget {
    Q_OBJECT

public:
    SearchRow(const SearchElement& element, QWidget* parent = nullptr);
    void setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }
    const QString& name() const { return name_; }
    std::function<void()> onTap;
    std::function<void()> onHover;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString name_;
    QString kind_;
    char32_t glyph_ = 0;
    int group_ = 0;
    bool highlighted_ = false;
};

}  // namespace atrium
