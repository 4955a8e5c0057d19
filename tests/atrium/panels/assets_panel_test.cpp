// The assets tab (text and colour style trees) and the image upload, driven by
// real input events against the stateful test server.
#include "atrium/panels/panels_fixture.hpp"

#include "atrium/fields/color_field.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/numeric_inputs.hpp"
#include "atrium/properties/text_style_module.hpp"
#include "atrium/state/file_picker_provider.hpp"

#include "lumen/components/tabs.hpp"
#include "lumen/components/text_field.hpp"
#include "platform/file_picker.hpp"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace atriumtest;
using keystone::ColorStyle;
using keystone::Folder;
using keystone::FolderType;
using keystone::LayoutTextStyle;
using keystone::Page;

namespace {

// The waits in these helpers use the layout as shown in the editor; tests that need the server's
// copy compare serverLayout() separately.
class AssetsPanelTest : public PanelsTest {
protected:
    // Holds fatal assertions, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop when it fails.
    void showAssets() {
        ASSERT_NO_FATAL_FAILURE(showPage());
        click(files()->tabs()->tab(2));
        ASSERT_TRUE(waitUntil([&] { return files()->assetsPanel()->isVisible(); }));
        EXPECT_EQ(details->state().fileTab, FileTab::assets);
    }
    StylesTree* colors() const { return files()->assetsPanel()->colorStyles(); }
    StylesTree* texts() const { return files()->assetsPanel()->textStyles(); }
    // The row widget of a style or folder; its TreeRow is what takes input.
    QWidget* rowOf(StylesTree* tree, const std::string& id) const {
        // Null for a missing tree or an unknown id, which lets tests wait on this call for a row
        // to appear or go. A row found here can still be hidden inside a closed folder.
        QWidget* w = tree ? tree->row(QString::fromStdString(id)) : nullptr;
        if (auto* f = dynamic_cast<lumen::FolderView*>(w)) return f->row();
        if (auto* f = dynamic_cast<lumen::FileView*>(w)) return f->row();
        return nullptr;
    }
    std::vector<Folder> folders(FolderType type) const {
        std::vector<Folder> out;
        for (const auto& f : shownLayout().folders)
            if (f.type == type) out.push_back(f);
        return out;
    }
    // The id is read from the end of the shown folder list, so this relies on new folders being
    // appended there and on no other colour folder arriving meanwhile.
    std::string newFolder(std::optional<std::string> parent) {
        // Counted before the request: with one folder already there, the wait ends at two and
        // back() is the new one.
        const std::size_t before = folders(FolderType::colors).size();
        EXPECT_TRUE(await(ops->createFolder(FolderType::colors, parent)));
        EXPECT_TRUE(waitUntil([&] { return folders(FolderType::colors).size() == before + 1; }));
        return folders(FolderType::colors).back().id;
    }
    // Both colours start equal, so a test that edits one can tell that the other stayed. The wait
    // is for the row to exist, not to be visible, because its folder may be closed.
    ColorStyle newColor(std::string id, std::optional<std::string> folder) {
        const auto c = keystone::Color::fromArgb32(0xFF3366FF);
        ColorStyle s{std::move(id), "Brand", std::move(folder), c, c};
        EXPECT_TRUE(await(ops->saveColorStyle(s)));
        EXPECT_TRUE(waitUntil([&] { return rowOf(colors(), s.id) != nullptr; }));
        return s;
    }
};

// The picker answers twice: first with no files, then with three, of which the server turns one
// away.
TEST_F(AssetsPanelTest, SeveralImagesUploadAtOnceAndOneFailureIsToldOnce) {
    auto picker = std::make_shared<platform::FakeFilePicker>();
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    // Provided before the editor opens, so the editor's operations find the fake picker instead of
    // a system dialog.
    container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(picker));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    QTemporaryDir dir;
    std::vector<QString> files;
    // The first name has two dots, to show later that only the last extension is cut off.
    for (const char* name : {"logo.final.png", "hero.png", "icon.png"}) {
        const QString file = dir.filePath(name);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file));
        files.push_back(file);
    }

    // Cancelled: nothing at all.
    picker->answers = {{}, files};
    // Takes the first, empty answer. The picker was asked once, yet no toast and no loading state
    // follow.
    await(ops->createAsset());
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests.front().extensions, (QStringList{"jpg", "jpeg", "png", "gif", "webp"}));
    EXPECT_TRUE(picker->requests.front().multiple);
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_FALSE(form->state().isLoading);

    // The second registration is refused.
    server.scriptJson({{"method", "POST"}, {"path", "/projects/" + project.id + "/data/asset"}, {"status", 403},
                       {"body", "editor_access_required"}, {"times", 1}, {"skip", 1}});
    // One registration is let through, the next gets 403 and the third passes again, so one
    // failure does not stop the others.
    await(ops->createAsset());
    EXPECT_TRUE(hasToast("error: Some files failed to upload"));
    EXPECT_FALSE(hasToast("loading: Uploading files..."));
    EXPECT_FALSE(form->state().isLoading);
    EXPECT_TRUE(form->state().isError);
    // All three files ask to be registered, but the refused one gets no upload: three POSTs here
    // against two PUTs below.
    EXPECT_EQ(requestsTo(server, "POST", "/projects/" + project.id + "/data/asset").size(), 3u);
    int uploads = 0;
    for (const auto& r : server.requests()) {
        if (r["method"] != "PUT" || !r["path"].get<std::string>().starts_with("/uploads/")) continue;
        ++uploads;
        // The upload request must go out without the session's authorization header.
        EXPECT_FALSE(r["headers"].contains("authorization"));
    }
    EXPECT_EQ(uploads, 2);
    // The two new assets arrive by "asset:save"; a name keeps all but its last extension.
    ASSERT_TRUE(waitUntil([&] { return shownLayout().assets.size() == 2u; }));
    // The refused registration was recorded too, so three names are expected although only two
    // assets exist.
    const auto registered = requestsTo(server, "POST", "/projects/" + project.id + "/data/asset");
    std::vector<std::string> names;
    for (const auto& r : registered) names.push_back(r["json"]["name"].get<std::string>());
    // Sorted because the order of simultaneous requests is not part of what is checked.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"hero", "icon", "logo.final"}));
}

// Being in use blocks the deletion of the style itself and also of a folder around it.
TEST_F(AssetsPanelTest, AColourStyleFillingAPageIsInUseAndItsDeleteDialogOffersNoDeletion) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showAssets());
    const std::string folder = newFolder(std::nullopt);
    const ColorStyle brand = newColor("color_brand", folder);
    // Nothing refers to this one. It shows that a single used style is enough to block the whole
    // folder.
    const ColorStyle spare = newColor("color_spare", folder);
    // The folder starts closed; the click opens it so that the rows inside can take input.
    click(rowOf(colors(), folder));
    ASSERT_TRUE(waitUntil([&] { return rowOf(colors(), brand.id)->isVisible(); }));
    // The home page's fill takes the style: the edit arrives while the rows are shown.
    const Page before = *shownLayout().findPage(home.id);
    Page filled = before;
    filled.properties.fill = colorStyleRef(brand.id);
    ASSERT_TRUE(run(form->transact({filled.save()}, {before.save()})));
    ASSERT_TRUE(waitUntil([&] { return shownLayout().findPage(home.id)->properties.fill == filled.properties.fill; }));
    // Counted after the page edit has been shown, so any later rise could only come from the
    // dialogs.
    const std::size_t sent = transactions().size();

    // The style, and the folder that holds it beside a style nothing uses.
    struct Case {
        std::string row;
        QString title;
        QString named;
    };
    for (const Case& c : {Case{brand.id, "Delete Color Style", "The color style Brand"},
                          Case{folder, "Delete Folder", "The folder New Folder"}}) {
        // The folder is tried second, after the style's dialog has closed, so deleteDialog()
        // cannot return the earlier one.
        ASSERT_NO_FATAL_FAILURE(menuOn(rowOf(colors(), c.row), "Delete"));
        DeleteDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = deleteDialog()) != nullptr; })) << c.row;
        EXPECT_EQ(dialog->title(), c.title);
        EXPECT_EQ(dialog->bodyText(), c.named + " cannot be deleted because it is currently in use. Please make sure "
                                                "to delete all references to it before trying again.");
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        // Clicked although disabled: the dialog has to stay open, and the count after the loop
        // shows that nothing was sent.
        click(dialog->deleteButton());
        EXPECT_NE(deleteDialog(), nullptr) << "a disabled Delete neither deletes nor closes";
        click(dialog->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return deleteDialog() == nullptr; }));
    }
    EXPECT_EQ(transactions().size(), sent);
    // Both styles are still on the server, in the order they were made.
    EXPECT_EQ(serverLayout().properties.colors, (std::vector<ColorStyle>{brand, spare}));
}

// The tree is a parent holding one style and a sub-folder with another; a third style at the root
// must survive.
TEST_F(AssetsPanelTest, DeletingAColourFolderTakesItsSubFolderAndStylesInOneTransaction) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showAssets());
    const std::string parent = newFolder(std::nullopt);
    const std::string child = newFolder(parent);
    const ColorStyle inner = newColor("color_inner", child);
    const ColorStyle outer = newColor("color_outer", parent);
    const ColorStyle kept = newColor("color_kept", std::nullopt);
    // Setup has already sent its own transactions, so the deletion is measured from here.
    const std::size_t sent = transactions().size();

    ASSERT_NO_FATAL_FAILURE(menuOn(rowOf(colors(), parent), "Delete"));
    DeleteDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = deleteDialog()) != nullptr; }));
    EXPECT_EQ(dialog->bodyText(),
              "You are about to delete folder New Folder. Deleting will permanently remove it from the layout.");
    ASSERT_TRUE(dialog->deleteButton()->isEnabled());
    click(dialog->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    // The dialog closing and the loading state ending are waited for together, so the checks below
    // see the finished operation.
    ASSERT_TRUE(waitUntil([&] { return deleteDialog() == nullptr && !form->state().isLoading; }));

    // One transaction: the layout without the two styles, then the folders, the sub-folder first.
    std::vector<std::string> deleted;
    // Only delete actions are collected. Styles live in the layout's properties, so they go with a
    // saved layout and do not appear in this list; the folders are elements of their own.
    for (const auto& a : lastSent())
        if (std::string(a.action()) == "delete") deleted.push_back(a.layoutElement()->id());
    EXPECT_EQ(deleted, (std::vector<std::string>{child, parent}));
    const keystone::Layout remote = serverLayout();
    // Limited to colour folders, since a layout may hold folders of other types.
    EXPECT_TRUE(std::ranges::none_of(remote.folders, [](const Folder& f) { return f.type == FolderType::colors; }));
    EXPECT_EQ(remote.properties.colors, std::vector<ColorStyle>{kept});
    EXPECT_TRUE(waitUntil([&] {
        return !rowOf(colors(), parent) && !rowOf(colors(), inner.id) && !rowOf(colors(), outer.id);
    }));
    EXPECT_NE(rowOf(colors(), kept.id), nullptr);
    // A second transaction sent late would arrive during this pause and break the count below.
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), sent + 1);
}

// Two channels are told apart: "realtime-change" messages carry the edit at once, while the
// transaction waits for the pause to end.
TEST_F(AssetsPanelTest, AColourTypedInAStylesPopupIsLiveThenSentOnce) {
    // The popup's pause runs on the test's clock: it ends when the test moves
    // it, not after 200 ms of a slow run.
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showAssets());
    const std::string folder = newFolder(std::nullopt);
    const ColorStyle brand = newColor("color_brand", folder);
    // Counted from when the server has the style, not only the store.
    ASSERT_TRUE(waitUntil([&] { return serverLayout().properties.colors.size() == 1u; }));
    click(rowOf(colors(), folder));
    // The row is looked up again on each turn and checked for null first, as the tree may replace
    // its row widgets.
    ASSERT_TRUE(waitUntil([&] { return rowOf(colors(), brand.id) && rowOf(colors(), brand.id)->isVisible(); }));

    click(rowOf(colors(), brand.id));
    ASSERT_TRUE(waitUntil([&] { return colors()->colorMenu() && colors()->colorMenu()->isVisible(); }));
    EXPECT_EQ(colors()->selectedId(), brand.id);
    // Both baselines are taken with the popup already open, so opening it does not count as a
    // change.
    const std::size_t commits = transactions().size();
    const std::size_t live = sent("realtime-change").size();

    // The light colour's hex entry, typed and confirmed with Enter.
    auto* hex = colors()->colorMenu()->controls()->input()->entry(ColorInputField::hex);
    click(hex);
    QLineEdit* line = hex->lineEdit();
    ASSERT_TRUE(line->hasFocus());
    // Selects the old value first; otherwise the typed digits would be added to it.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, "22AA55");
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() > live; })) << "the change is shown to the others";
    // Six digits give an opaque colour: 22AA55 becomes 0xFF22AA55.
    ASSERT_TRUE(waitUntil([&] { return shownLayout().properties.colors.front().light.toArgb32() == 0xFF22AA55; }));
    EXPECT_EQ(transactions().size(), commits) << "and not sent before the pause";

    // Moves the test clock past the pause, which releases the one transaction.
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !form->state().isLoading; }));
    // Only the light colour differs from the style as created; its other colour must keep the old
    // value.
    ColorStyle expected = brand;
    expected.light = keystone::Color::fromArgb32(0xFF22AA55);
    EXPECT_EQ(serverLayout().properties.colors, std::vector<ColorStyle>{expected});

    // A tap outside closes the popup, sends nothing more and lets the selection go.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, QPoint(1400, 880));
    ASSERT_TRUE(waitUntil([&] { return !colors()->popup()->isOpen(); }));
    EXPECT_EQ(colors()->selectedId(), std::nullopt);
    // Closing could send the edit a second time; the pause gives such a transaction time to show.
    QTest::qWait(100);
    EXPECT_EQ(transactions().size(), commits + 1);
}

// A drag sends its steps live but makes one transaction, at the release and without moving the
// test clock.
TEST_F(AssetsPanelTest, ATextStyleSizeDraggedInItsPopupIsLiveThenSentOnceAtTheRelease) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showAssets());
    LayoutTextStyle body = LayoutTextStyle::empty();
    body.id = "text-sty_body";
    body.name = "Body";
    ASSERT_TRUE(await(ops->saveTextStyle(body)));
    ASSERT_TRUE(waitUntil([&] { return rowOf(texts(), body.id) != nullptr; }));

    click(rowOf(texts(), body.id));
    ASSERT_TRUE(waitUntil([&] { return texts()->textModule() && texts()->textModule()->isVisible(); }));
    DoubleField* size = nullptr;
    // The module holds several number fields, so the right one is found by its label.
    for (auto* f : texts()->textModule()->findChildren<DoubleField*>())
        if (f->label()->text() == "Size") size = f;
    ASSERT_NE(size, nullptr);
    FieldSlider* slider = size->slider();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    const std::size_t commits = transactions().size();
    const std::size_t live = sent("realtime-change").size();

    // Turns a fraction of the slider's width into a window point at mid-height: on a slider 200
    // wide, 0.3 lies 60 from its left edge.
    const auto x = [&](double f) { return slider->mapTo(window.get(), QPoint(int(f * slider->width()), slider->height() / 2)); };
    // The press at 0.1 and the moves to 0.3 and 0.5 are separate events, so the slider sees a drag
    // and not a single jump.
    QTest::mouseMove(handle(), x(0.1));
    QTest::mousePress(handle(), Qt::LeftButton, {}, x(0.1));
    QTest::mouseMove(handle(), x(0.3));
    QTest::mouseMove(handle(), x(0.5));
    // At least two messages, not an exact number: what matters is that more than one step was
    // shown.
    ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() >= live + 2; })) << "the drag is shown live";
    EXPECT_EQ(transactions().size(), commits) << "and not sent while it goes on";
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, x(0.5));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !form->state().isLoading; }));
    // Leaves time for a second transaction after the release, which the next check would catch.
    QTest::qWait(100);
    EXPECT_EQ(transactions().size(), commits + 1);

    // The slider's left edge is taken off again to get the local x, and the slider itself converts
    // it. The expected size thus follows the real width and the rounding to whole pixels in x().
    const double released = slider->valueAt(x(0.5).x() - slider->mapTo(window.get(), QPoint()).x());
    LayoutTextStyle expected = body;
    expected.style.size = keystone::toUnit(std::optional<double>(released));
    // Makes sure the drag really changed the size; otherwise the comparison with the server could
    // pass on an untouched style.
    EXPECT_NE(expected.style, body.style);
    EXPECT_EQ(serverLayout().properties.textStyles, std::vector<LayoutTextStyle>{expected});
}

}  // namespace
