// The update dialog over a fake updater, driven with real clicks.

#include "atrium/update/update_dialog.hpp"

#include "lumen/components/button.hpp"
#include "platform/updater.hpp"
#include "plinth/overlay_host.hpp"

#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using atrium::UpdateDialogListener;
using platform::FakeUpdater;
using platform::UpdateValues;

// Each test gets a shown window and a listener tied to a fake updater. setValues() publishes a
// state, listener->dialog() tells whether a dialog stands, and the updater's counters and `opened`
// record what the clicks led to.
class UpdateDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> window;
    FakeUpdater updater;
    std::vector<QUrl> opened;
    UpdateDialogListener* listener = nullptr;

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        listener = new UpdateDialogListener(updater, window.get(), [this](const QUrl& u) { opened.push_back(u); });
    }
    // Drops the window while updater and opened, which the listener was given, still exist. Left
    // to the destructor, members would go in reverse order of declaration and the window would go
    // last.
    void TearDown() override { window.reset(); }

    static UpdateValues offer(bool mandatory = false) {
        return {.updateNeeded = true, .mandatory = mandatory, .downloadSizeKb = 2048,
                .applicationName = "Framewright", .version = "2.1.0",
                .releasePage = QUrl("https://framewright.test/releases")};
    }
    void click(QWidget* w) {
        QCoreApplication::processEvents();  // the dialog is laid out
        // A failed ASSERT here leaves click() but not the calling test, which then goes on without
        // the click.
        ASSERT_TRUE(w->isVisible());
        // The click goes to the native window at the mapped point, not straight to w, so Qt's own
        // hit test decides which widget gets it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
    }
    void clickAt(QPoint p) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p); }
    int dialogs() {
        int n = 0;
        for (auto* e : plinth::OverlayHost::of(window.get())->entries()) n += e->isVisible();
        return n;
    }
};

TEST_F(UpdateDialogTest, NothingListedShowsNothing) {
    updater.setValues({.applicationName = "Framewright"});
    EXPECT_EQ(listener->dialog(), nullptr);
}

TEST_F(UpdateDialogTest, DownloadsShowsProgressThenRestarts) {
    updater.setValues(offer());
    auto* dialog = listener->dialog();
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    // 2048 KB divided by 1024 gives the 2.00 MB in the text.
    EXPECT_EQ(dialog->message()->text(),
              "Framewright 2.1.0 is available, New version is ready to download, click the button below to start "
              "downloading. This will download 2.00 MB of data.");
    ASSERT_NE(dialog->skipButton(), nullptr);
    EXPECT_EQ(dialog->mainButton()->label(), "Download Update");

    click(dialog->mainButton());
    EXPECT_EQ(updater.downloads, 1);
    EXPECT_FALSE(dialog->mainButton()->isEnabled());
    EXPECT_FALSE(dialog->skipButton()->isEnabled());
    // Starts from the updater's own values, so what the download click changed there is carried
    // along with the new progress.
    UpdateValues v = updater.values();
    v.progress = 0.5;
    updater.setValues(v);
    EXPECT_EQ(dialog->mainButton()->progress(), 0.5);
    click(dialog->mainButton());
    EXPECT_EQ(updater.downloads, 1);

    // progress stays at 0.5 in this copy, so the restart label has to come from the flags.
    v.downloading = false;
    v.downloaded = true;
    updater.setValues(v);
    EXPECT_EQ(dialog->mainButton()->label(), "Restart to Update");
    EXPECT_TRUE(dialog->mainButton()->isEnabled());
    EXPECT_EQ(dialogs(), 1);  // the finished download opens no second dialog
    click(dialog->mainButton());
    EXPECT_EQ(updater.restarts, 1);
}

TEST_F(UpdateDialogTest, AMandatoryUpdateHasNoSkipAndStaysOnATapOutside) {
    updater.setValues(offer(true));
    auto* dialog = listener->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->skipButton(), nullptr);
    clickAt({5, 5});
    QCoreApplication::processEvents();
    EXPECT_NE(listener->dialog(), nullptr);
}

TEST_F(UpdateDialogTest, ATapOutsideClosesAndASkippedVersionIsNotOfferedAgain) {
    updater.setValues(offer());
    ASSERT_NE(listener->dialog(), nullptr);
    clickAt({5, 5});
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out deletions queued with deleteLater(), so they are
    // sent by hand before asking for the dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(listener->dialog(), nullptr);

    // Closing by a tap is not skipping: the same version comes back at the next change.
    UpdateValues v = offer();
    v.progress = 0.01;  // any change re-runs the listener
    updater.setValues(v);
    auto* dialog = listener->dialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog->skipButton());
    EXPECT_TRUE(updater.values().skipped);
    clickAt({5, 5});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // v was made before the click and still says skipped is false; publishing it as it is would
    // undo the skip.
    v.skipped = true;
    v.progress = 0.02;
    updater.setValues(v);
    EXPECT_EQ(listener->dialog(), nullptr);
}

TEST_F(UpdateDialogTest, WhereTheProgramCannotReplaceItselfTheReleasePageOpens) {
    UpdateValues v = offer();
    v.canInstall = false;
    updater.setValues(v);
    ASSERT_NE(listener->dialog(), nullptr);
    click(listener->dialog()->mainButton());
    EXPECT_EQ(updater.downloads, 0);
    // Stops here if nothing was opened, since opened[0] would then read past the end.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://framewright.test/releases"));
}

}  // namespace
