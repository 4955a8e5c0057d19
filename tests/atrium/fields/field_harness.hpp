#pragma once
// Fields in a shown, active window on the fake clock, around a context set by
// hand, with a recorder of what they report: the harness the fields are
// tested against before any panel places them.

#include "atrium/fields/field_context.hpp"
#include "atrium/fields/field_frame.hpp"

#include "lumen/components/button.hpp"
#include "lumen/fonts.hpp"
#include "lumen/animation.hpp"
#include "lumen/theme.hpp"
#include "platform/clock.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace fieldstest {

using atrium::OnChanged;

// Every report of a field, in order.
template <typename T>
struct Recorder {
    std::vector<std::pair<T, bool>> reports;
    // Runs after each report: an owner that passes the value back.
    std::function<void(const T&)> echo;

    OnChanged<T> sink() {
        return [this](const T& value, bool done) {
            reports.emplace_back(value, done);
            if (echo) echo(value);
        };
    }
    std::size_t commits() const {
        return std::size_t(std::ranges::count_if(reports, [](const auto& r) { return r.second; }));
    }
    const std::pair<T, bool>& last() const { return reports.back(); }
};

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lumen::loadFonts());
        lumen::setAnimationsEnabled(false);
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        platform::setClock(&clock);
        window = std::make_unique<QWidget>();
        window->resize(420, 520);
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        context = new atrium::FieldContext(window.get());
        context->setCanEdit(true);
        outside = new QLineEdit(window.get());  // somewhere else to put the focus
        column->addWidget(outside);
    }
    void TearDown() override {
        // The focus leaves the fields before they go, as it does when a panel closes.
        if (window->isVisible()) leave();
        window.reset();
        platform::setClock(nullptr);
    }

    template <typename W>
    W* place(W* field) {
        column->addWidget(field);
        return field;
    }
    void showWindow() {
        column->addStretch(1);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseMove(handle(), {window->width() - 1, window->height() - 1});
    }
    QWindow* handle() const { return window->windowHandle(); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    // Clicks land where the widget is once pending layouts have run.
    void click(QWidget* w) {
        QCoreApplication::processEvents();
        QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(w));
    }
    void clickAt(QWidget* w, QPoint local) {
        QCoreApplication::processEvents();
        QTest::mouseClick(handle(), Qt::LeftButton, {}, w->mapTo(window.get(), local));
    }
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // Moves the focus away, as a click elsewhere does.
    void leave() {
        outside->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    // A recorder that outlives the window (a field may still report while it goes).
    template <typename T>
    Recorder<T>& recorder() {
        auto made = std::make_shared<Recorder<T>>();
        recorders.push_back(made);
        return *made;
    }

    std::vector<std::shared_ptr<void>> recorders;
    platform::FakeClock clock;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
    atrium::FieldContext* context = nullptr;
    QLineEdit* outside = nullptr;
};

inline double asDouble(const keystone::Unit& u) {
    return u.valueUnit()->value->as<keystone::DoubleValue>().value;
}
inline std::int64_t asInt(const keystone::Unit& u) {
    return u.valueUnit()->value->as<keystone::IntegerValue>().value;
}

}  // namespace fieldstest
