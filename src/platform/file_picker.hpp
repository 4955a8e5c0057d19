#pragma once
// The system's dialog for choosing files to open.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace platform {

struct FilePickRequest {
    enum class Kind { any, image, custom };
    Kind kind = Kind::any;
    QStringList extensions;  // without the dot, for Kind::custom
    bool multiple = false;
    QString title;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen files' paths; none when the user cancelled.
    virtual QCoro::Task<std::vector<QString>> pick(FilePickRequest request) = 0;
};

// The name filter of a request, as the dialog shows it.
QString nameFilter(const FilePickRequest& request);

class DialogFilePicker final : public FilePicker {
public:
    // Dialogs open over `parent` (the main window), or on their own when null.
    explicit DialogFilePicker(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    QCoro::Task<std::vector<QString>> pick(FilePickRequest request) override;

private:
    QWidget* parent_;
};

// Answers each pick with the next of `answers` (none when they ran out) and
// keeps the requests.
class FakeFilePicker final : public FilePicker {
public:
    QCoro::Task<std::vector<QString>> pick(FilePickRequest request) override;
    std::vector<std::vector<QString>> answers;
    std::vector<FilePickRequest> requests;
};

}  // namespace platform
