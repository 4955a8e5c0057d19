#pragma once
// An unstyled row of tabs selecting one value: the caller owns the value and
// is told of a new choice through onChanged. Left and right arrows (while the
// focus is anywhere in the row) select the previous and next tab, wrapping at
// the ends. An indicator, an underline or a filled box, slides under the
// selected tab.

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVariantAnimation;

namespace plinth {

struct TabsDecoration {
    enum class Kind { Underline, Background };
    Kind kind = Kind::Underline;
    QMargins padding;
    int spacing = 0;
    QColor color;
    int thickness = 2;  // of the underline
    int radius = 0;     // of the indicator (the row is clipped to it for the background kind)
};

class Tabs : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        // Makes the tab's widget; `tap` selects it (a plinth Button's onTap).
        std::function<QWidget*(std::function<void()> tap)> build;
        // Told when the tab becomes selected or not; optional.
        std::function<void(QWidget* tab, bool selected)> setSelected;
    };

    explicit Tabs(QWidget* parent = nullptr);

    // Builds the tabs anew (also when their number changes).
    void setItems(std::vector<Item> items);
    void setValue(const QVariant& value);
    QVariant value() const { return value_; }
    void setOnChanged(std::function<void(const QVariant&)> fn) { onChanged_ = std::move(fn); }
    void setDecoration(TabsDecoration decoration);
    void setDuration(int ms) { durationMs_ = ms; }

    QWidget* tab(int index) const;
    int count() const { return int(tabs_.size()); }
    // Where the indicator is drawn, in this widget; empty before the first measure.
    std::optional<QRect> indicator() const { return indicator_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(const QVariant& value) const;
    void select(const QVariant& value);
    void measure(bool animate);
    void applySelection();

    std::vector<Item> items_;
    std::vector<QPointer<QWidget>> tabs_;
    QVariant value_;
    std::function<void(const QVariant&)> onChanged_;
    TabsDecoration decoration_;
    int durationMs_ = 200;
    QHBoxLayout* row_ = nullptr;
    std::optional<QRect> indicator_;
    QPointer<QVariantAnimation> slide_;
};

}  // namespace plinth
