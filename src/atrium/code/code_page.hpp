#pragma once
// The generated-source viewer: the side panel "Files" with the layout's data
// types and APIs in read-only trees, and the selected item's source, formatted
// and highlighted, as selectable read-only text in Fira Code. Choosing an item
// goes to the code route with its id. Follows the project data and the theme.

#include "atrium/code/code_view_model.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace atrium {

class AppRouter;
class DartHighlighter;

// The viewer's monospace family: the bundled Fira Code, else the system's fixed font.
QFont codeFont();

class CodePage : public QWidget {
    Q_OBJECT

public:
    CodePage(ProviderContainer& container, std::shared_ptr<AppRouter> router, CodeIds ids, QWidget* parent = nullptr);
    ~CodePage() override;

    QWidget* sidePanel() const { return side_; }
    QPlainTextEdit* source() const { return source_; }
    // The message of a generator or formatter error, when one is shown.
    QString error() const;
    DartHighlighter* highlighter() const { return highlighter_; }

private:
    void follow(const CodeViewModel::State& state);
    void showSource();

    std::shared_ptr<AppRouter> router_;
    CodeIds ids_;
    std::shared_ptr<CodeViewModel> view_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* content_;
    QWidget* side_;
    QVBoxLayout* trees_;
    QPlainTextEdit* source_;
    QLabel* error_;
    DartHighlighter* highlighter_;
    sprig::Subscription sub_;
};

}  // namespace atrium
