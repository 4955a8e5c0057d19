/*
 * Builds a properties column for the open editor, drives it with input events sent to the window,
 * and reads the outcome from the stored project. A test opens the project and the editor first and
 * then calls showColumn(), since the column is made from the editor's container and form. After
 * that a typical path is to add an element, select it, find a row by its label, act on it and read
 * the stored record. Selections and edits arrive asynchronously, so the helpers poll for their
 * effect.
 */
#pragma once
// The properties column of an editor over the stateful test server, shown in
// an active window beside an input that can take the focus away.

#include "atrium/editor/editor_fixture.hpp"
#include "atrium/fields/field_frame.hpp"
#include "atrium/properties/element_panels.hpp"
#include "atrium/properties/properties_column.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/select.hpp"
#include "lumen/fonts.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace atriumtest {

class PanelTest : public EditorTest {
protected:
    std::unique_ptr<QWidget> window;
    PropertiesColumn* column = nullptr;
    QLineEdit* outside = nullptr;

    void TearDown() override {
        // Takes the focus from the column's fields while the column and the editor still stand, so
        // that nothing a field does on losing it runs in the middle of destruction. `outside`
        // exists whenever the window is visible, because showColumn() makes it before showing.
        if (window && window->isVisible()) outside->setFocus();
        window.reset();
        EditorTest::TearDown();
    }

    void showColumn() {
        lumen::loadFonts();
        lumen::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(300, 900);
        auto* layout = new QVBoxLayout(window.get());
        outside = new QLineEdit(window.get());
        layout->addWidget(outside);
        column = new PropertiesColumn(*container, form->ids(), window.get());
        layout->addWidget(column, 1);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A new element of `type` under `parent` (a root without one): its id.
    std::string add(ElementType type, std::optional<std::string> parent = std::nullopt) {
        // Remembers the ids there are, as the new one is found by comparison: with a and b stored
        // before and a, b and c after, c of the right type is the result.
        std::vector<std::string> before;
        if (const auto& v = view->state().value)
            for (const auto& e : v->layout->elements) before.push_back(e.id);
        EXPECT_TRUE(run(form->createElement(type, parent)));
        std::string id;
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = view->state().value;
            if (!v) return false;
            for (const auto& e : v->layout->elements)
                if (e.type == type && std::ranges::find(before, e.id) == before.end()) id = e.id;
            return !id.empty();
        }));
        return id;
    }
    void select(const std::string& id) {
        form->selectElement(id);
        // The panel changes some time after the form's selection does. Looking up rows before this
        // wait could give fields of the previous panel.
        ASSERT_TRUE(waitUntil([&] {
            auto* p = column->elementPanel();
            return p && p->elementId() == id;
        }));
        QTest::qWait(30);  // the new panel is laid out
    }
    void change(const std::string& id, std::function<void(keystone::ElementProperties&)> edit) {
        ASSERT_TRUE(run(form->saveElementProperties(id, std::move(edit), true)));
    }

    // The `n`th field labelled `label` in the column, or null.
    template <typename F = PropertyField>
    F* field(const QString& label, int n = 0) const {
        // The order of the conditions matters: `n` counts down only for a visible row with the
        // right label, so n = 1 skips the first such row. If the row found is not an F, the result
        // is null and the search does not go on.
        for (auto* f : column->findChildren<PropertyField*>())
            if (f->isVisibleTo(column) && f->label()->text() == label && n-- == 0) return dynamic_cast<F*>(f);
        return nullptr;
    }
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (auto* f : column->findChildren<PropertyField*>())
            if (f->isVisibleTo(column)) out.push_back(f->label()->text());
        return out;
    }

    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(window.get(), local); }
    void click(QWidget* w) {
        // Rows below the visible part must be scrolled in, or the click would land on something
        // else. For a widget outside the scroll area, such as `outside`, Qt ignores this call.
        column->scrollArea()->ensureWidgetVisible(w);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(w, w->rect().center()));
    }
    // Opens the select and clicks its row `row`.
    void choose(lumen::SelectControl* select, int row) {
        click(select);
        ASSERT_TRUE(waitUntil([&] { return select->isOpen() && select->list(); }));
        auto* list = select->list();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(list, list->rowRect(row).center()));
    }
    template <typename K>
    std::optional<typename K::Record> storedCore(const std::string& id) {
        auto e = stored(id);
        if (!e) return std::nullopt;
        // Asking for another kind than the element has makes std::get throw; an empty result means
        // just that the element is not stored.
        return std::get<K>(e->properties.core).record();
    }
};

}  // namespace atriumtest
