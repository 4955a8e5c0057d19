/*
 * Forwards both calls to the clipboard of the QGuiApplication, which must exist by then.
 */
#include "platform/clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString SystemClipboard::text() const { return QGuiApplication::clipboard()->text(); }

}  // namespace platform
