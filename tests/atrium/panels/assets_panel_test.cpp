// The assets tab (text and colour style trees) and the image upload, driven by
// real input events against the stateful test server.
#include "atrium/panels/panels_fixture.hpp"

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

namespace {

class AssetsPanelTest : public PanelsTest {
protected:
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
    std::string newFolder(std::optional<std::string> parent) {
        const std::size_t before = folders(FolderType::colors).size();
        EXPECT_TRUE(await(ops->createFolder(FolderType::colors, parent)));
        EXPECT_TRUE(waitUntil([&] { return folders(FolderType::colors).size() == before + 1; }));
        return folders(FolderType::colors).back().id;
    }
    ColorStyle newColor(std::string id, std::optional<std::string> folder) {
        const auto c = keystone::Color::fromArgb32(0xFF3366FF);
        ColorStyle s{std::move(id), "Brand", std::move(folder), c, c};
        EXPECT_TRUE(await(ops->saveColorStyle(s)));
        EXPECT_TRUE(waitUntil([&] { return rowOf(colors(), s.id) != nullptr; }));
        return s;
    }
};

TEST_F(AssetsPanelTest, SeveralImagesUploadAtOnceAndOneFailureIsToldOnce) {
    auto picker = std::make_shared<platform::FakeFilePicker>();
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(picker));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    QTemporaryDir dir;
    std::vector<QString> files;
    for (const char* name : {"logo.final.png", "hero.png", "icon.png"}) {
        const QString file = dir.filePath(name);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file));
        files.push_back(file);
    }

    // Cancelled: nothing at all.
    picker->answers = {{}, files};
    await(ops->createAsset());
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests.front().extensions, (QStringList{"jpg", "jpeg", "png", "gif", "webp"}));
    EXPECT_TRUE(picker->requests.front().multiple);
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_FALSE(form->state().isLoading);

    // The second registration is refused.
    server.scriptJson({{"method", "POST"}, {"path", "/projects/" + project.id + "/data/asset"}, {"status", 403},
                       {"body", "editor_access_required"}, {"times", 1}, {"skip", 1}});
    await(ops->createAsset());
    EXPECT_TRUE(hasToast("error: Some files failed to upload"));
    EXPECT_FALSE(hasToast("loading: Uploading files..."));
    EXPECT_FALSE(form->state().isLoading);
    EXPECT_TRUE(form->state().isError);
    EXPECT_EQ(requestsTo(server, "POST", "/projects/" + project.id + "/data/asset").size(), 3u);
    int uploads = 0;
    for (const auto& r : server.requests()) {
        if (r["method"] != "PUT" || !r["path"].get<std::string>().starts_with("/uploads/")) continue;
        ++uploads;
        EXPECT_FALSE(r["headers"].contains("authorization"));
    }
    EXPECT_EQ(uploads, 2);
    // The two new assets arrive by "asset:save"; a name keeps all but its last extension.
    ASSERT_TRUE(waitUntil([&] { return shownLayout().assets.size() == 2u; }));
    const auto registered = requestsTo(server, "POST", "/projects/" + project.id + "/data/asset");
    std::vector<std::string> names;
    for (const auto& r : registered) names.push_back(r["json"]["name"].get<std::string>());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"hero", "icon", "logo.final"}));
}

}  // namespace
