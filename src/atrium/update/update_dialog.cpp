/*
 * Offers a newer program version in a box over a window and follows the updater while it
 * downloads. The listener decides from the updater's values when an offer is due, puts a barrier
 * on the window's overlay host and places the dialog inside it, so the barrier owns the dialog.
 * Both reread the values on the updater's changed signal, but a dialog takes the mandatory flag
 * once, when it is built. The updater is held by reference and must outlive both.
 */
#include "atrium/update/update_dialog.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/lumen.hpp"
#include "platform/updater.hpp"
#include "plinth/overlay_host.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

using lumen::LumenButton;

namespace {
constexpr int kMaxWidth = 480;
}

UpdateDialogWidget::UpdateDialogWidget(platform::Updater& updater, std::function<void(const QUrl&)> openUrl,
                                       QWidget* parent)
    : QWidget(parent), updater_(updater), openUrl_(std::move(openUrl)) {
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, int(0.87 * 255)));
    setGraphicsEffect(shadow);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(0);
    col->addWidget(new lumen::LumenText("Update Available", [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }));
    col->addSpacing(4);
    message_ = new lumen::LumenText(QString(), [](const QWidget* w) {
        return lumen::Lumen::text(w).textSmall.withColor(QColor(0xFF999999));
    });
    message_->setWordWrap(true);
    // Plain text keeps an application name or version that contains angle brackets from being
    // taken for markup.
    message_->setTextFormat(Qt::PlainText);
    col->addWidget(message_);
    col->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    main_ = new LumenButton("Download Update",
                            {.onTap = [this] { mainTapped(); }, .size = lumen::WidgetSize::small, .expand = true});
    row->addWidget(main_, 1);
    // Decided once: for a mandatory update skip_ stays null, which is why refresh() tests it
    // before use.
    if (!updater_.values().mandatory) {
        skip_ = new LumenButton("Skip Version", {.onTap = [this] { updater_.skipUpdate(); },
                                                 .size = lumen::WidgetSize::small,
                                                 .expand = true,
                                                 .type = lumen::ButtonType::bland});
        row->addWidget(skip_, 1);
    }
    col->addLayout(row);
    connect(&updater_, &platform::Updater::changed, this, [this] { refresh(); });
    // Has to come last, since it dereferences message_ and main_ and supplies the text left empty
    // above.
    refresh();
}

void UpdateDialogWidget::refresh() {
    const platform::UpdateValues& v = updater_.values();
    // The size arrives in KB and is shown in MB with two decimals, so 2560 reads as 2.50 MB.
    message_->setText(v.applicationName + " " + v.version +
                      " is available, New version is ready to download, click the button below to start "
                      "downloading. This will download " +
                      QString::number(double(v.downloadSizeKb) / 1024.0, 'f', 2) + " MB of data.");
    const bool ready = v.downloaded && !v.downloading;
    main_->setLabel(ready ? "Restart to Update" : "Download Update");
    const bool running = v.downloading && !v.downloaded;
    main_->setProgress(running ? std::optional<qreal>(v.progress) : std::nullopt);
    main_->setLoading(running);
    main_->setEnabled(!running);
    if (skip_) skip_->setEnabled(!v.downloading && !v.downloaded);
}

void UpdateDialogWidget::mainTapped() {
    const platform::UpdateValues& v = updater_.values();
    // Where the program cannot replace itself, the release page does it by hand.
    if (!v.canInstall) {
        if (openUrl_ && v.releasePage.isValid()) openUrl_(v.releasePage);
        return;
    }
    if (v.downloaded && !v.downloading) updater_.restart();
    else updater_.downloadUpdate();
}

void UpdateDialogWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = lumen::Lumen::colors(this);
    QPainterPath box;
    // The inset is half of the 1.5 wide pen. The stroke is centred on the path, so without it the
    // outer half of the border would be clipped at the widget's edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    p.fillPath(box, c.surface);
    p.setPen(QPen(c.border.base, 1.5));
    p.drawPath(box);
}

UpdateDialogListener::UpdateDialogListener(platform::Updater& updater, QWidget* window,
                                           std::function<void(const QUrl&)> openUrl)
    : QObject(window), updater_(updater), window_(window), openUrl_(std::move(openUrl)) {
    connect(&updater_, &platform::Updater::changed, this, [this] { maybeShow(); });
    // Covers an update that was known before the connection was made and so sends no signal for
    // it.
    maybeShow();
}

// The guarded pointer is null once the barrier is gone, and deleting null does nothing. A barrier
// that is still open takes its dialog with it.
UpdateDialogListener::~UpdateDialogListener() { delete barrier_.data(); }

void UpdateDialogListener::maybeShow() {
    const platform::UpdateValues& v = updater_.values();
    if (!v.updateNeeded || v.skipped || v.downloading || !window_) return;
    // The guarded pointer clears only on real destruction, so a change that arrives between a
    // dismissing tap and the deferred deletion opens nothing.
    if (barrier_) return;  // one dialog at a time
    auto* host = plinth::OverlayHost::of(window_);
    const bool mandatory = v.mandatory;
    barrier_ = host->addBarrier(plinth::OverlayLayer::Dialog, {});
    QPointer<plinth::Barrier> barrier = barrier_;
    // The handler holds the barrier through a guarded pointer and does not touch the listener.
    // Dismissing does not mark the version as skipped, so a later change of the updater can bring
    // the dialog back.
    barrier_->setOnTap([barrier, mandatory] {
        if (!mandatory && barrier) {
            // Hidden at once: until the deletion it would still dim the window and take taps.
            barrier->hide();
            barrier->deleteLater();
        }
    });
    barrier_->setColor(QColor(0, 0, 0, 0x66));
    auto* layout = new QVBoxLayout(barrier_);
    layout->setContentsMargins(24, 24, 24, 24);
    dialog_ = new UpdateDialogWidget(updater_, openUrl_, barrier_);
    layout->addWidget(dialog_, 0, Qt::AlignCenter);
    barrier_->show();
}

}  // namespace atrium
