/*
 * Puts setting and reading the clipboard's text behind an interface, with one implementation on
 * the desktop's clipboard and one that keeps the text in a member.
 */
#pragma once
// The system clipboard, plain text only.

#include <QString>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

// Leaves the desktop's clipboard alone; text() gives the last text set, or a null string before
// that.
class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

private:
    QString text_;
};

}  // namespace platform
