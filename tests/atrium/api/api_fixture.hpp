#pragma once
// The API tab over the stateful test server: Ada owns a project with one
// layout; APIs and groups are stored through the server and read back here.

#include "atrium/api/api_form_view_model.hpp"
#include "atrium/api/api_view_model.hpp"

#include "atrium/editor/editor_fixture.hpp"

namespace atriumtest {

inline keystone::Api makeApi(const std::string& layoutId, const std::string& name,
                             std::optional<std::string> groupId = std::nullopt) {
    keystone::Api api = keystone::Api::empty(layoutId);
    api.name = name;
    api.apiGroupId = std::move(groupId);
    return api;
}

inline keystone::ApiGroup makeGroup(const std::string& layoutId, const std::string& name) {
    keystone::ApiGroup group = keystone::ApiGroup::empty(layoutId);
    group.name = name;
    return group;
}

class ApiTest : public EditorTest {
protected:
    std::shared_ptr<ApiFormViewModel> vm;

    void TearDown() override {
        vm.reset();
        EditorTest::TearDown();
    }

    // Ada's project with one layout, on the server and here.
    void openLayout() { ASSERT_NO_FATAL_FAILURE(openShared(false)); }

    // After openLayout: `groups` (their APIs inside) and ungrouped `apis` stored
    // on the server and here, and the form view model once it sees them.
    void openApis(const std::vector<keystone::ApiGroup>& groups = {}, const std::vector<keystone::Api>& apis = {}) {
        std::vector<keystone::ProjectDataAction> steps;
        for (const auto& g : groups) {
            steps.push_back(g.save());
            for (const auto& a : g.apis) steps.push_back(a.save());
        }
        for (const auto& a : apis) steps.push_back(a.save());
        if (!steps.empty()) {
            ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
            ASSERT_TRUE(await(projectData->local->projectDataTransaction(steps)));
        }
        vm = container->read(apiFormViewModelProvider, ApiFormIds{project.id, layout.id});
        ASSERT_TRUE(waitUntil([&] {
            const auto& v = vm->state().value;
            return v && v->apiGroups.size() == groups.size() && v->apis.size() == apis.size();
        }));
        before = transactions().size();
    }
    std::size_t before = 0;

    std::vector<Json> sentSince() {
        auto all = transactions();
        return {all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end()};
    }
    keystone::Layout serverLayout() { return await(api->getProjectData(project.id)).value().layouts.front(); }
    keystone::Layout storedLayout() { return await(projectData->local->getProjectData(project.id)).value()->layouts.front(); }
    static std::vector<std::string> namesOf(const std::vector<keystone::Api>& apis) {
        std::vector<std::string> out;
        for (const auto& a : apis) out.push_back(a.name);
        return out;
    }
    void refuseNextTransaction(int delayMs = 0) {
        Json script{{"method", "POST"},
                    {"path", "/projects/" + project.id + "/data"},
                    {"status", 500},
                    {"body", "internal_error"},
                    {"times", 1}};
        if (delayMs) script["delayMs"] = delayMs;
        server.scriptJson(script);
    }
    bool errorToast(const std::string& text) {
        const auto texts = toastTexts();
        return std::ranges::find(texts, "error: " + text) != texts.end();
    }
};

}  // namespace atriumtest
