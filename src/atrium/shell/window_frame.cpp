#include "atrium/shell/window_frame.hpp"

#include "atrium/account/current_session.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/shell/router_view.hpp"

#include "keystone/core/toasts.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/toast.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "plinth/drag.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace atrium {

namespace {

const QColor kQuiet(0xFF999999);

void line(QPainter& p, QPointF a, QPointF b, const QColor& color) {
    p.setPen(QPen(color, 1));
    p.drawLine(a, b);
}

lumen::ThemeMode toLumen(keystone::ThemeMode mode) {
    switch (mode) {
    case keystone::ThemeMode::light: return lumen::ThemeMode::light;
    case keystone::ThemeMode::dark: return lumen::ThemeMode::dark;
    case keystone::ThemeMode::system: break;
    }
    return lumen::ThemeMode::system;
}

// The rest of the bar: dragging moves the window.
class DragArea : public QWidget {
public:
    explicit DragArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("dragArea")); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle()) pressed_ = true;
        event->ignore();  // a double click still reaches the bar
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pressed_ && (event->buttons() & Qt::LeftButton)) {
            pressed_ = false;
            window()->windowHandle()->startSystemMove();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        line(p, QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5), lumen::Lumen::colors(this).border.base);
    }

private:
    bool pressed_ = false;
};

// The home button: with no tab selected it looks like the selected chip.
class HomeButton : public plinth::NoFocusButton {
public:
    HomeButton(const bool* tabSelected, QWidget* parent) : plinth::NoFocusButton(parent), tabSelected_(tabSelected) {
        setObjectName(QStringLiteral("homeButton"));
        setFixedSize(WindowBar::kHeight, WindowBar::kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.fillRect(rect(), hovered() || !*tabSelected_ ? c.surface : c.background);
        if (*tabSelected_) line(p, QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5), c.border.base);
        lumen::paintIcon(p, QRectF(12, 12, 16, 16), lumen::icons::home, c.text.primary);
    }

private:
    const bool* tabSelected_;
};

}  // namespace

char32_t tabIcon(TabType type) {
    switch (type) {
    case TabType::presentation: return lumen::icons::layouts;
    case TabType::localization: return lumen::icons::localization;
    case TabType::structures: return lumen::icons::recordType;
    case TabType::functions: return lumen::icons::functions;
    case TabType::apis: return lumen::icons::apis;
    case TabType::code: return lumen::icons::code;
    case TabType::settings: return lumen::icons::settings;
    }
    return lumen::icons::layouts;
}

// ---- TabChip

TabChip::TabChip(Tab tab, int index, std::shared_ptr<Tabs> tabs, QWidget* parent)
    : plinth::NoFocusButton(parent), tab_(std::move(tab)), index_(index), tabs_(std::move(tabs)),
      close_(new plinth::NoFocusButton(this)) {
    setObjectName(QString::fromStdString("tab:" + tab_.path));
    setFixedSize(kWidth, kHeight);
    setOnTap([this] { auto selecting = tabs_->selectTab(tab_.id); });
    close_->setObjectName(QStringLiteral("closeTab"));
    close_->setFixedSize(12, 12);
    close_->setOnTap([this] {
        if (!tab_.selected && !hovered()) return;
        auto closing = tabs_->deleteTab(tab_.path);
    });
    connect(close_, &plinth::NoFocusButton::stateChanged, this, [this] { update(); });
    connect(this, &plinth::NoFocusButton::stateChanged, close_, [this] { close_->update(); });
}

void TabChip::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = std::move(tab);
    setObjectName(QString::fromStdString("tab:" + tab_.path));
    update();
}

void TabChip::resizeEvent(QResizeEvent*) { close_->move(width() - 12 - 12, (height() - 12) / 2); }

void TabChip::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    const bool lit = tab_.selected || hovered() || close_->hovered();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (lit) p.fillRect(rect(), c.surface);
    line(p, QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()), c.border.base);
    if (!tab_.selected) line(p, QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5), c.border.base);

    const QRectF box(12, (height() - 20) / 2.0, 20, 20);
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    p.fillPath(path, lit ? c.primary.base : c.widget.disabled);
    lumen::paintIcon(p, box.adjusted(4, 4, -4, -4), tabIcon(tab_.tabType), lit ? c.text.onPrimary : kQuiet);

    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(lit ? c.text.primary : kQuiet);
    const QRectF textRect(box.right() + 8, 0, width() - 12 - 12 - 8 - (box.right() + 8), height());
    const QString name = QFontMetricsF(style.font).elidedText(QString::fromStdString(tab_.tabName), Qt::ElideRight,
                                                              textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);

    const QRectF closeRect = QRectF(close_->geometry());
    lumen::paintIcon(p, closeRect, lumen::icons::close, hovered() || close_->hovered() ? c.text.primary : kQuiet);
}

// ---- TabStrip

TabStrip::TabStrip(std::shared_ptr<Tabs> tabs, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), row_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("tabStrip"));
    row_->setContentsMargins(1, 0, 0, 0);  // the left border line
    row_->setSpacing(0);
    setFixedHeight(WindowBar::kHeight);
    auto* target = new plinth::DropTarget(this);
    target->setAccepts([this](const QVariant& payload) {
        return payload.canConvert<int>() && payload.toInt() >= 0 &&
               payload.toInt() < static_cast<int>(shown_.size());
    });
    target->setOnDrop([this](const QVariant& payload, QPointF at) {
        const int from = payload.toInt();
        const int to = dropIndex(at.x());
        if (to == from || to == from + 1) return;  // dropped where it was
        auto moving = tabs_->reorderTabs(from, to);
    });
    sub_ = tabs_->changes().subscribe([this](const Tabs::State& state) {
        rebuild(state.isLoading() ? std::vector<Tab>{} : state.value.tabs);
    });
}

std::vector<TabChip*> TabStrip::chips() const {
    std::vector<TabChip*> out;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* chip = qobject_cast<TabChip*>(row_->itemAt(i)->widget())) out.push_back(chip);
    return out;
}

int TabStrip::dropIndex(qreal x) const {
    const int slot = static_cast<int>(std::lround((x - 1) / TabChip::kWidth));
    return std::clamp(slot, 0, static_cast<int>(shown_.size()));
}

void TabStrip::rebuild(const std::vector<Tab>& tabs) {
    if (tabs == shown_) return;
    // The same number of tabs (a rename, a new selection, a reorder) updates the
    // chips in place, so a chip being dragged is not destroyed under the pointer.
    if (const auto existing = chips(); !tabs.empty() && existing.size() == tabs.size()) {
        shown_ = tabs;
        for (std::size_t i = 0; i < tabs.size(); ++i) existing[i]->setTab(tabs[i]);
        return;
    }
    shown_ = tabs;
    for (TabChip* chip : chips()) {
        row_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto* chip = new TabChip(tabs[i], static_cast<int>(i), tabs_, this);
        auto* source = new plinth::DragSource(chip, [i] { return QVariant(static_cast<int>(i)); });
        source->setOnDragStart([chip] { chip->setEnabled(false); });
        source->setOnDragEnd([chip = QPointer<TabChip>(chip)](bool) {
            if (chip) chip->setEnabled(true);
        });
        row_->addWidget(chip);
    }
    setFixedWidth(1 + TabChip::kWidth * static_cast<int>(tabs.size()));
    setVisible(!tabs.empty());
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    line(p, QPointF(0.5, 0), QPointF(0.5, height()), lumen::Lumen::colors(this).border.base);
}

// ---- WindowBar

WindowBar::WindowBar(std::shared_ptr<Tabs> tabs, std::shared_ptr<CurrentSession> session, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)) {
    setObjectName(QStringLiteral("windowBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    home_ = new HomeButton(&tabSelected_, this);
    home_->setOnTap([this] { auto clearing = tabs_->selectTab(std::nullopt); });
    strip_ = new TabStrip(tabs_, this);
    dragArea_ = new DragArea(this);
    row->addWidget(home_);
    row->addWidget(strip_);
    row->addWidget(dragArea_, 1);

    tabsSub_ = tabs_->changes().subscribe([this](const Tabs::State& state) {
        tabSelected_ = !state.isLoading() && state.value.selectedTab.has_value();
        home_->update();
    });
    sessionSub_ = session->changes().subscribe([this](const SessionValue& value) {
        const bool signedIn = !value.loading && value.session.has_value();
        home_->setVisible(signedIn);
        strip_->setVisible(signedIn && !strip_->chips().empty());
        strip_->setEnabled(signedIn);
    });
}

void WindowBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

void WindowBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QWidget* w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

// ---- The splash frame

namespace {

class SplashFrame : public QWidget {
public:
    explicit SplashFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("splashFrame"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new DragArea(this);
        bar->setFixedHeight(WindowBar::kHeight);
        column->addWidget(bar);
        column->addWidget(splashPage(this), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }
};

}  // namespace

QWidget* splashFrame(QWidget* parent) {
    // Before the first paint, so a dark choice never shows light first.
    lumen::Theme::instance().setMode(toLumen(PreferencesLocalRepository::storedTheme()));
    return new SplashFrame(parent);
}

// ---- WindowFrame

WindowFrame::WindowFrame(std::shared_ptr<Tabs> tabs, std::shared_ptr<CurrentSession> session,
                         std::shared_ptr<keystone::Toasts> toasts,
                         std::shared_ptr<PreferencesLocalRepository> preferences, QWidget* page, QWidget* parent)
    : QWidget(parent), toasts_(std::move(toasts)) {
    setObjectName(QStringLiteral("windowFrame"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new WindowBar(std::move(tabs), std::move(session), this);
    column->addWidget(bar_);
    page->setParent(this);
    column->addWidget(page, 1);

    toastView_ = new lumen::LumenToast(this);
    toastView_->bind(*toasts_);

    // The stored theme mode; "system" while it is being read.
    themeSub_ = preferences->getThemeChanges().subscribe(
        [this](const keystone::ThemeMode& mode) { applyTheme(toLumen(mode)); });
}

namespace {

// A picture of the window before a theme change, fading out over the new look.
class ThemeFade : public QWidget {
public:
    ThemeFade(QPixmap before, int durationMs, QWidget* parent) : QWidget(parent), before_(std::move(before)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(durationMs);
        fade->setEasingCurve(QEasingCurve::Linear);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toReal();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        raise();
        show();
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.drawPixmap(0, 0, before_);
    }

private:
    QPixmap before_;
    qreal opacity_ = 1.0;
};

}  // namespace

void WindowFrame::applyTheme(lumen::ThemeMode mode) {
    lumen::Theme& theme = lumen::Theme::instance();
    // Already in it (the splash applied the stored choice): no picture to fade.
    if (mode == theme.mode()) return;
    const lumen::Brightness before = theme.brightness();
    const bool animate = lumen::animationsEnabled() && isVisible() && !size().isEmpty();
    QPixmap look = animate ? grab() : QPixmap();
    theme.setMode(mode);
    if (!animate || theme.brightness() == before) return;
    delete fade_.data();
    fade_ = new ThemeFade(std::move(look), kThemeFadeMs, this);
}

void WindowFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The old look belongs to the old size.
    delete fade_.data();
}

WindowFrame::~WindowFrame() { themeSub_.reset(); }

void WindowFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

}  // namespace atrium
