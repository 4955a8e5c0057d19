#pragma once
// The data-type editor over the project state of the stateful test server:
// Ada's project with one layout, data types and folders seeded on the server
// and in her store, and the two view models of the tab.

#include "atrium/structure/structure_form_view_model.hpp"
#include "atrium/structure/structure_view_model.hpp"

#include "atrium/editor/editor_fixture.hpp"

#include "atrium/shell/routes.hpp"

#include "keystone/core/error_handler.hpp"
#include "keystone/core/id.hpp"

namespace atriumtest {

using keystone::EnumValue;
using keystone::FolderTree;
using keystone::Structure;
using keystone::StructureType;
using keystone::TypeField;

class StructureTest : public EditorTest {
protected:
    std::shared_ptr<StructureFormViewModel> vm;

    void TearDown() override {
        vm.reset();
        EditorTest::TearDown();
    }

    // Ada's layout, and the form view model on it.
    void openTypes(bool withBob = false) {
        ASSERT_NO_FATAL_FAILURE(openShared(withBob));
        vm = container->read(structureFormViewModelProvider, StructureFormIds{project.id, layout.id});
        ASSERT_TRUE(waitUntil([&] { return vm->state().value.has_value(); }));
        opened = transactions().size();
    }

    // `steps` stored on the server and here, once the view model holds them.
    void seed(const std::vector<ProjectDataAction>& steps) {
        ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
        ASSERT_TRUE(await(projectData->local->projectDataTransaction(steps)));
        ASSERT_TRUE(waitUntil([&] {
            return vm->state().value->layout.structures.size() == countOf<Structure>(steps) &&
                   vm->state().value->layout.folders.size() == countOf<keystone::Folder>(steps);
        }));
        opened = transactions().size();
    }

    template <typename T>
    static std::size_t countOf(const std::vector<ProjectDataAction>& steps) {
        return std::ranges::count_if(steps, [](const ProjectDataAction& a) {
            const auto* e = a.layoutElement();
            return e && std::holds_alternative<T>(e->variant());
        });
    }

    Structure type(const std::string& name, std::vector<TypeField> fields = {}) const {
        Structure s = Structure::empty(StructureType::type, layout.id);
        s.name = name;
        s.properties = keystone::TypeProperties{std::move(fields)};
        return s;
    }
    Structure enumOf(const std::string& name, std::vector<std::string> values) const {
        Structure s = Structure::empty(StructureType::enums, layout.id);
        s.name = name;
        keystone::EnumProperties props;
        for (auto& v : values) props.values.push_back(EnumValue{keystone::generateId("enum-val"), v, std::nullopt});
        s.properties = props;
        return s;
    }
    static TypeField fieldOf(const std::string& name, keystone::TypeDetails t) {
        TypeField f = TypeField::empty();
        f.name = name;
        f.type = std::move(t);
        return f;
    }
    static keystone::TypeDetails refersTo(const Structure& s) {
        return keystone::NormalTypeDetails{.type = keystone::ValueType::type, .isRequired = true, .structureId = s.id};
    }
    keystone::Folder typesFolder(const std::string& name, std::optional<std::string> parent = std::nullopt) const {
        return keystone::Folder{keystone::generateId("fol"), name, std::move(parent), layout.id,
                                keystone::FolderType::structures};
    }

    std::optional<keystone::Layout> storedLayout() {
        auto data = await(projectData->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& l : data->layouts)
                if (l.id == layout.id) return l;
        return std::nullopt;
    }
    keystone::Layout serverLayout() { return await(api->getProjectData(project.id)).value().layouts.front(); }
    std::optional<Structure> storedType(const std::string& id) {
        auto l = storedLayout();
        if (const Structure* s = l ? keystone::findStructure(l->structures, id) : nullptr) return *s;
        return std::nullopt;
    }
    std::optional<keystone::Folder> storedFolder(const std::string& id) {
        auto l = storedLayout();
        if (l)
            for (const auto& f : l->folders)
                if (f.id == id) return f;
        return std::nullopt;
    }
    // The transactions sent since the view model opened.
    std::vector<Json> sentSince() {
        auto all = transactions();
        return {all.begin() + std::ptrdiff_t(std::min(opened, all.size())), all.end()};
    }
    std::size_t opened = 0;
    bool errorToast(const std::string& text) {
        const auto texts = toastTexts();
        return std::ranges::find(texts, "error: " + text) != texts.end();
    }
    void refuseNextTransaction(int delayMs = 0) {
        Json script{{"method", "POST"},
                    {"path", "/projects/" + project.id + "/data"},
                    {"status", 403},
                    {"body", "editor_access_required"},
                    {"times", 1}};
        if (delayMs) script["delayMs"] = delayMs;
        server.scriptJson(script);
    }
    // Lets the queue and the store watches run, so a test may check nothing went out.
    void drain() {
        ASSERT_TRUE(waitUntil([&] { return !vm->state().isLoading; }));
        settle();
    }
};

}  // namespace atriumtest
