#pragma once
// The frame around every routed page: a 40-pixel bar (home button, the strip of
// open workspace tabs, the window's drag area) over the page, the toasts in the
// window's overlay layer, and the stored theme applied to the whole program (the
// old look fading out over 200 ms while animations are on).
//
// The home button and the strip show only while a session exists, so the
// sign-in screens show the drag area alone. Native window decorations stay;
// the bar is drawn below them.

#include "atrium/shell/tabs.hpp"

#include "lumen/theme.hpp"
#include "plinth/button.hpp"
#include "sprig/stream.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;

namespace keystone {
class Toasts;
}
namespace lumen {
class LumenToast;
}

namespace atrium {

class CurrentSession;
class PreferencesLocalRepository;

// The icon of a tab's type on its chip.
char32_t tabIcon(TabType type);

// One chip of the strip: the type icon, the name cut with an ellipsis, and
// the close button, which reacts only while the chip is selected or hovered.
class TabChip : public plinth::NoFocusButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 40;

    TabChip(Tab tab, int index, std::shared_ptr<Tabs> tabs, QWidget* parent = nullptr);

    const Tab& tab() const { return tab_; }
    // Shows another state of the tab at this place, keeping the chip (and a
    // drag it may be in).
    void setTab(Tab tab);
    int index() const { return index_; }
    plinth::NoFocusButton* closeButton() const { return close_; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Tab tab_;
    int index_;
    std::shared_ptr<Tabs> tabs_;
    plinth::NoFocusButton* close_;
};

// The strip of chips in the order of the tabs state; a chip dragged within the
// strip reorders the tabs.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    TabStrip(std::shared_ptr<Tabs> tabs, QWidget* parent = nullptr);

    std::vector<TabChip*> chips() const;
    // Where a chip dropped at `x` goes, counted in the list before the move.
    int dropIndex(qreal x) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(const std::vector<Tab>& tabs);

    std::shared_ptr<Tabs> tabs_;
    QHBoxLayout* row_;
    std::vector<Tab> shown_;
    sprig::Subscription sub_;
};

class WindowBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    WindowBar(std::shared_ptr<Tabs> tabs, std::shared_ptr<CurrentSession> session, QWidget* parent = nullptr);

    plinth::NoFocusButton* homeButton() const { return home_; }
    TabStrip* strip() const { return strip_; }
    QWidget* dragArea() const { return dragArea_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Tabs> tabs_;
    plinth::NoFocusButton* home_;
    TabStrip* strip_;
    QWidget* dragArea_;
    bool tabSelected_ = false;
    sprig::Subscription sessionSub_;
    sprig::Subscription tabsSub_;
};

// The frame as the window first shows it, while the composition root is still
// being built: in the stored theme, the bar bare (as with no session) over the
// splash page.
QWidget* splashFrame(QWidget* parent = nullptr);

class WindowFrame : public QWidget {
    Q_OBJECT

public:
    // `page` is the routed content; it fills the frame below the bar.
    WindowFrame(std::shared_ptr<Tabs> tabs, std::shared_ptr<CurrentSession> session,
                std::shared_ptr<keystone::Toasts> toasts, std::shared_ptr<PreferencesLocalRepository> preferences,
                QWidget* page, QWidget* parent = nullptr);
    ~WindowFrame() override;

    WindowBar* bar() const { return bar_; }
    lumen::LumenToast* toasts() const { return toastView_; }
    // The old look fading out over a theme change, while it runs (animations on).
    QWidget* themeFade() const { return fade_; }

    static constexpr int kThemeFadeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Switches the theme; while animations are on the window's old look
    // fades out over it, linearly.
    void applyTheme(lumen::ThemeMode mode);

    WindowBar* bar_;
    QPointer<QWidget> fade_;
    std::shared_ptr<keystone::Toasts> toasts_;
    lumen::LumenToast* toastView_;
    sprig::Subscription themeSub_;
};

}  // namespace atrium
