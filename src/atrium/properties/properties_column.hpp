#pragma once
// The properties column beside the canvas (260 wide, scrolling): the panel of
// the selected element's kind, or with nothing selected the open page's
// panel; empty for a kind without a panel, for an open component and until
// the open item is loaded.
//
// A panel stays while it shows the same element (or page): newer states of it
// are pushed into the panel, which rebuilds only the sections whose shape
// changed. Another selection gets a new panel.

#include "atrium/properties/panel_kit.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace atrium {

class ElementPanel;
class PagePropertiesPanel;

class PropertiesColumn : public QWidget {
    Q_OBJECT
public:
    PropertiesColumn(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~PropertiesColumn() override;

    QSize sizeHint() const override { return {260, 400}; }
    FieldContext* fields() const { return fields_; }
    void setFontSource(std::function<QFont(const QString& family, int weight)> fonts) {
        env_.hooks->fonts = std::move(fonts);
    }
    // A family of the font source arrived: lists that show it draw it again.
    void fontArrived(const QString& family) { env_.hooks->fontArrived.add(family); }
    void setUrlOpener(std::function<void(const QUrl& url)> open) { env_.hooks->openUrl = std::move(open); }

    // The panel shown now (an ElementPanel or the page's), null when empty.
    QWidget* panel() const { return panel_; }
    ElementPanel* elementPanel() const;
    PagePropertiesPanel* pagePanel() const;
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void show(QWidget* panel);

    PanelEnv env_;
    FieldContext* fields_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QPointer<QWidget> panel_;
    sprig::Subscription viewSub_, formSub_;
};

}  // namespace atrium
