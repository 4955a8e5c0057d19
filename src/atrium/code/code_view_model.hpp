#pragma once
// The generated-source viewer's read side: the layout's data types in their
// folders and its API groups and APIs without a group, as read-only trees,
// following the project data; and the formatted source of the selected item,
// made by the export's own generators and formatter. A generator or formatter
// error is shown as its message in place of the source.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "keystone/folders/folder_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace atrium {

class ProjectDataProvider;

struct CodeIds {
    std::string projectId;
    std::string layoutId;
    std::optional<std::string> id;  // the selected item

    auto operator<=>(const CodeIds&) const = default;
    bool operator==(const CodeIds&) const = default;
};

using ApiEntry = std::variant<keystone::ApiGroup, keystone::Api>;

struct CodeViewState {
    keystone::Layout layout;
    keystone::FolderTree<keystone::Structure> structures;
    keystone::FolderTree<ApiEntry> apis;

    bool operator==(const CodeViewState&) const = default;
};

// The two trees of `layout`: data types under the root "Structures" in their
// folders (a data type or folder whose folder is missing is left out), API
// groups and then the APIs of no group under the root "APIs".
CodeViewState codeViewState(const keystone::Layout& layout);

// What the main area shows for the selected id: nothing, the formatted
// source, or the message of the error that stopped it.
struct CodeSource {
    std::optional<std::string> text;
    std::optional<std::string> error;
    bool operator==(const CodeSource&) const = default;
};
CodeSource codeSource(const keystone::Layout& layout, const std::optional<std::string>& id);

class CodeViewModel : public std::enable_shared_from_this<CodeViewModel> {
public:
    using State = std::optional<CodeViewState>;  // none while loading or without the layout

    static std::shared_ptr<CodeViewModel> create(ProviderContainer& container, CodeIds ids);
    explicit CodeViewModel(CodeIds ids) : ids_(std::move(ids)) {}
    CodeViewModel(const CodeViewModel&) = delete;
    CodeViewModel& operator=(const CodeViewModel&) = delete;

    const CodeIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

private:
    CodeIds ids_;
    std::shared_ptr<ProjectDataProvider> data_;
    StateHolder<State> state_;
    sprig::Subscription sub_;
};

extern const Family<CodeViewModel, CodeIds> codeViewModelProvider;

}  // namespace atrium
