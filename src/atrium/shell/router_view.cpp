/*
 * Shows the router's current route as a widget in a stacked layout, keeping one widget per
 * location. A route change reaches RouterView::show(), which reuses the widget kept for that
 * location or lets build() make one: the not-found page, the page of a registered builder, or a
 * placeholder. Widgets whose location the router no longer holds in a stack are then dropped, so a
 * page in a hidden branch is still there, as it was left, when the user returns to it. A builder
 * set with setScreen() affects only pages built afterwards.
 */
#include "atrium/shell/router_view.hpp"

#include "lumen/lay_out.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

namespace {

// A title and an optional detail line, centred, in the theme's text colours.
class LabelPage : public QWidget {
public:
    LabelPage(QString title, QString detail, QWidget* parent)
        : QWidget(parent), title_(std::move(title)), detail_(std::move(detail)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Colours and fonts are looked up at each paint, so a repaint is enough to follow a theme
        // change.
        const auto& c = lumen::Lumen::colors(this);
        const auto& text = lumen::Lumen::text(this);
        QPainter p(this);
        // The title fills the 24 pixels above the middle and the detail starts 4 below it: at a
        // height of 200 they take 76 to 100 and 104 to 124.
        const qreal mid = height() / 2.0;
        p.setFont(text.textMedium.font);
        p.setPen(c.text.primary);
        // Plain text: a location can hold anything someone typed or linked.
        p.drawText(QRectF(0, mid - 24, width(), 24), Qt::AlignCenter | Qt::TextSingleLine, title_);
        if (detail_.isEmpty()) return;
        p.setFont(text.textSmall.font);
        p.setPen(c.text.secondary);
        p.drawText(QRectF(0, mid + 4, width(), 20), Qt::AlignCenter | Qt::TextSingleLine, detail_);
    }

private:
    QString title_;
    QString detail_;
};

QWidget* labelPage(const QString& title, const QString& detail, QWidget* parent) {
    return new LabelPage(title, detail, parent);
}

}  // namespace

// The plain splash, which the view registers by default. Equal stretches above and below keep the
// mark in the middle.
QWidget* splashPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SplashRoute"));
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* mark = new lumen::LoadingIndicator(page);
    mark->setFixedSize(96, 96);
    column->addWidget(mark, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

namespace {

// The splash with a note under the mark, visible while the stream's latest value is true. It
// carries the same object name as the plain one.
class SplashPage : public QWidget {
public:
    SplashPage(QWidget* parent, sprig::Stream<bool> unreachable) : QWidget(parent) {
        setObjectName(QStringLiteral("SplashRoute"));
        auto* column = new QVBoxLayout(this);
        column->addStretch();
        auto* mark = new lumen::LoadingIndicator(this);
        mark->setFixedSize(96, 96);
        column->addWidget(mark, 0, Qt::AlignCenter);
        note_ = new QLabel(QString::fromUtf8(kServerUnreachable), this);
        note_->setObjectName(QStringLiteral("serverUnreachable"));
        note_->setTextFormat(Qt::PlainText);
        note_->setAlignment(Qt::AlignCenter);
        note_->setFont(lumen::Lumen::text(this).textMedium.font);
        // Hidden before subscribing, so that a value delivered during subscribe() is not undone by
        // this call.
        note_->hide();
        column->addWidget(note_, 0, Qt::AlignCenter);
        column->addStretch();
        // The callback uses note_. As a member, sub_ is destroyed before the QWidget base deletes
        // its child widgets, the note among them.
        sub_ = unreachable.subscribe([this](bool waiting) { note_->setVisible(waiting); });
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Setting the note's own palette sends no palette change to this parent, so recolouring
        // here does not call itself again.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) recolour();
    }
    // The constructor sets no colour; the note first gets one here.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        recolour();
    }

private:
    void recolour() {
        QPalette palette = note_->palette();
        // WindowText is the role a QLabel draws its text with.
        palette.setColor(QPalette::WindowText, lumen::Lumen::colors(this).text.secondary);
        note_->setPalette(palette);
    }

    QLabel* note_;
    sprig::Subscription sub_;
};

}  // namespace

QWidget* splashPage(QWidget* parent, sprig::Stream<bool> unreachable) {
    return new SplashPage(parent, std::move(unreachable));
}

QWidget* placeholderScreen(const RouteMatch& route, QWidget* parent) {
    // The size is passed along because a string_view need not end in a null character.
    const QString name = QString::fromUtf8(route.name.data(), static_cast<qsizetype>(route.name.size()));
    auto* page = labelPage(name, {}, parent);
    page->setObjectName(name);
    return page;
}

RouterView::RouterView(std::shared_ptr<AppRouter> router, QWidget* parent)
    : QWidget(parent), router_(std::move(router)), stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    // Gives the start location a page without any setup; setScreen() can replace it.
    builders_.emplace(SplashRoute::routeName, [](const RouteMatch&, QWidget* parent) { return splashPage(parent); });
    sub_ = router_->changes().subscribe([this](const RouteMatch& route) {
        // Before the first navigation the current route is empty, and building it would put up the
        // not-found page.
        if (!route.location.empty()) show(route);
    });
}

// Ends the subscription first, so no route change can call show() while the members and child
// pages are being destroyed.
RouterView::~RouterView() { sub_.reset(); }

void RouterView::setScreen(std::string_view routeName, Builder builder) {
    builders_.insert_or_assign(std::string(routeName), std::move(builder));
}

QWidget* RouterView::currentPage() const { return stack_->currentWidget(); }

QWidget* RouterView::build(const RouteMatch& route) {
    QWidget* page = nullptr;
    // Checked before the lookup, since an unmatched route has an empty name and would otherwise
    // end as a blank placeholder.
    if (!route.matched()) {
        // The path alone: a query may carry a token.
        page = labelPage(tr("Page not found"), QString::fromStdString(route.path), this);
        page->setObjectName(QStringLiteral("RouteError"));
    } else if (auto it = builders_.find(route.name); it != builders_.end()) {
        // The view is passed as parent, and so owns the page.
        page = it->second(route, this);
    } else {
        page = placeholderScreen(route, this);
    }
    stack_->addWidget(page);
    return page;
}

void RouterView::show(const RouteMatch& route) {
    // The key includes the query, so the same path with another query is a separate page.
    auto it = pages_.find(route.location);
    QWidget* page = it != pages_.end() ? it->second : (pages_[route.location] = build(route));
    stack_->setCurrentWidget(page);
    lumen::layOutNow(page);

    // Pages no stack holds any longer go.
    const auto live = router_->liveLocations();
    for (auto p = pages_.begin(); p != pages_.end();) {
        // The page on screen is kept even if the list lacks it.
        if (p->second != page && std::ranges::find(live, p->first) == live.end()) {
            // The navigation may have been started by a handler inside this very page, so deletion
            // waits for the event loop.
            p->second->deleteLater();
            stack_->removeWidget(p->second);
            // erase() returns the next entry, which is why the loop header does not advance.
            p = pages_.erase(p);
        } else {
            ++p;
        }
    }
}

}  // namespace atrium
