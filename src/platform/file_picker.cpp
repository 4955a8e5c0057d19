/*
 * Shows a file dialog without blocking and awaits its answer in a coroutine; the fake replays
 * prepared answers in order instead.
 */
#include "platform/file_picker.hpp"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace platform {

QString nameFilter(const FilePickRequest& request) {
    switch (request.kind) {
    case FilePickRequest::Kind::any: return QStringLiteral("All files (*)");
    case FilePickRequest::Kind::image:
        return QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)");
    case FilePickRequest::Kind::custom: {
        QStringList patterns;
        // The extensions "png" and "jpg" give "Files (*.png *.jpg)".
        for (const QString& ext : request.extensions) patterns << QStringLiteral("*.") + ext;
        return QStringLiteral("Files (%1)").arg(patterns.join(u' '));
    }
    }
    return {};
}

QCoro::Task<std::vector<QString>> DialogFilePicker::pick(FilePickRequest request) {
    // A guarded pointer, because the parent may delete the dialog during the wait.
    QPointer<QFileDialog> dialog = new QFileDialog(parent_, request.title);
    // The dialog must survive its closing, since the selected files are read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(request));
    // Returns at once, and the event loop keeps running while the coroutine waits below.
    dialog->open();
    const auto finished = co_await qCoro(dialog.data(), &QFileDialog::finished);
    std::vector<QString> out;
    // A dialog that is gone gives no files, just as a cancelled one does.
    if (!dialog) co_return out;
    if (finished == QDialog::Accepted)
        for (const QString& file : dialog->selectedFiles()) out.push_back(file);
    // Deleted later because this code may be running from the dialog's own finished signal.
    dialog->deleteLater();
    co_return out;
}

QCoro::Task<std::vector<QString>> FakeFilePicker::pick(FilePickRequest request) {
    // Recorded before the answers are looked at, so a pick that finds none left is kept too.
    requests.push_back(std::move(request));
    if (answers.empty()) co_return std::vector<QString>{};
    auto next = std::move(answers.front());
    answers.erase(answers.begin());
    co_return next;
}

}  // namespace platform
