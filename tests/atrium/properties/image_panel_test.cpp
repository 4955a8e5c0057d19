// The image panel and its picker over the layout's assets, against the
// stateful test server.

#include "panel_fixture.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/properties/image_panel.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/file_picker_provider.hpp"

#include "lumen/components/text_field.hpp"
#include "platform/file_picker.hpp"

#include <QTemporaryDir>

namespace atriumtest {
namespace {

// Checks the image panel from an upload to a pick, with a fake file picker standing for the system
// dialog and the test server keeping the assets. The test opens the shared project and the editor
// first, then calls show(), which builds the panel from the editor's container, form and view.
// From there a click opens the picker, uploads reach it through the layout's asset list, and a
// pick comes back through the panel's callback into `picks`.
class ImagePanelTest : public EditorTest {
protected:
    std::shared_ptr<platform::FakeFilePicker> picker = std::make_shared<platform::FakeFilePicker>();
    std::unique_ptr<QWidget> window;
    // Owned by `window` through Qt parenting, like `fields`, so both pointers dangle once the
    // window is reset.
    ImagePanel* panel = nullptr;
    FieldContext* fields = nullptr;
    std::vector<keystone::ImageDataProperties> picks;
    QTemporaryDir dir;

    void TearDown() override {
        // The panel and the field context were built from the base fixture's container and form,
        // so they go before the base tears down.
        window.reset();
        EditorTest::TearDown();
    }
    void show() {
        lumen::loadFonts();
        lumen::setAnimationsEnabled(false);
        // Provided before the panel exists, so that the upload tile asks this fake and no native
        // dialog holds up the test.
        container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(picker));
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        fields = new FieldContext(window.get());
        fields->bindToEditor(*container, form->ids());
        PanelEnv env{.container = container,
                     .ids = form->ids(),
                     .fields = fields,
                     .view = view,
                     .form = form,
                     .details = container->read(presentationDetailsModelProvider)};
        // Starts as an asset image without an id, which the panel shows as "Unknown".
        panel = new ImagePanel(env, keystone::ImageDataProperties{keystone::ImageType::asset, keystone::toUnit(std::optional<std::string>())},
                               [this](const keystone::ImageDataProperties& v) {
                                   // Plays the owner of the value: a pick is recorded and then
                                   // handed back to the panel. `panel` is read when the callback
                                   // runs, and it is still null while the constructor is at work.
                                   picks.push_back(v);
                                   panel->setValue(v);
                               },
                               true, window.get());
        panel->setGeometry(20, 20, 160, 30);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return fields->canEdit(); }));
    }
    void click(QWidget* w) {
        // Goes to the native window and not to the widget, so Qt finds the target itself and an
        // open popup can take the click as it would from a user.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
    }
    QString png(const QString& name) {
        const QString file = dir.filePath(name);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(file));
        return file;
    }
    // Data that has not loaded counts as zero assets, so this can be polled from the start.
    std::size_t assets() const {
        const auto& v = view->state().value;
        return v ? v->layout->assets.size() : 0;
    }
};

TEST_F(ImagePanelTest, UploadsAppearWhileOpenTheSearchKeepsCaseAndAPickNamesTheAsset) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(panel->text(), "Unknown");
    // A vector asset never shows among the images.
    const QString svg = dir.filePath("mark.svg");
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    }
    // Created past the panel, so its arrival in the view has to be awaited. Without that wait the
    // picker could look empty simply because the asset was not there yet.
    ASSERT_TRUE(await(projectData->remote->createAsset(project.id, layout.id, svg, keystone::AssetType::svg)));
    ASSERT_TRUE(waitUntil([&] { return assets() == 1; }));

    click(panel);
    auto* content = qobject_cast<ImagePicker*>(panel->pickerContent());
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(waitUntil([&] { return content->isVisible() && content->width() > 0; }));
    EXPECT_EQ(content->columns(), 7) << "760 wide";
    EXPECT_TRUE(content->shown().empty());
    ASSERT_NE(content->uploadTile(), nullptr);

    // One answer holding two files: the outer list is per request, the inner one per file. Assets
    // take the file name without its suffix, so the search for "sky" below meets "Sky" and "sea"
    // and matches neither.
    picker->answers = {{png("Sky.png"), png("sea.png")}};
    click(content->uploadTile());
    ASSERT_TRUE(waitUntil([&] { return content->shown().size() == 2; })) << "uploads show while the picker is open";
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_TRUE(picker->requests.front().multiple);
    EXPECT_EQ(picker->requests.front().extensions, (QStringList{"jpg", "jpeg", "png", "gif", "webp"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto texts = toastTexts();
        return std::ranges::find(texts, "success: Files uploaded successfully") != texts.end();
    }));

    QTest::keyClicks(content->search()->editor(), "sky");
    EXPECT_TRUE(content->shown().empty()) << "the search is case-sensitive";
    // With the old text selected, typing "Sky" replaces "sky" instead of following it.
    content->search()->lineEdit()->selectAll();
    QTest::keyClicks(content->search()->editor(), "Sky");
    ASSERT_EQ(content->shown(), std::vector<QString>{"Sky"});
    click(content->tile("Sky"));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks.front().type, keystone::ImageType::asset);
    // The asset's id is not known beforehand, so it is looked up by name to compare with the pick.
    std::string skyId;
    for (const auto& a : view->state().value->layout->assets)
        if (a.name == "Sky") skyId = a.id;
    EXPECT_EQ(picks.front().image, keystone::toUnit(skyId));
    EXPECT_EQ(panel->text(), "Sky");
    ASSERT_TRUE(waitUntil([&] { return panel->pickerContent() == nullptr; })) << "a pick closes the picker";
}

}  // namespace
}  // namespace atriumtest
