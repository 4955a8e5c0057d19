#include "atrium/structure/structure_form_view_model.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/edit_queue.hpp"
#include "atrium/state/edit_road.hpp"
#include "atrium/state/project_data_provider.hpp"

#include "keystone/core/id.hpp"
#include "keystone/core/toasts.hpp"
#include "keystone/structure/structure_names.hpp"
#include "keystone/structure/structure_sample.hpp"

#include <algorithm>
#include <chrono>

namespace atrium {

using keystone::Folder;
using keystone::FolderTree;
using keystone::Layout;
using keystone::Structure;

namespace {

constexpr sprig::Millis kRefusalToast{std::chrono::seconds{5}};

const Structure* storedStructure(const Layout& layout, const std::string& id) {
    return keystone::findStructure(layout.structures, id);
}

const Folder* storedFolder(const Layout& layout, const std::string& id) {
    for (const Folder& f : layout.folders)
        if (f.id == id && f.type == keystone::FolderType::structures) return &f;
    return nullptr;
}

// Whether `folderId` is `ancestorId` or lies below it. Bounded by the number
// of folders, so a loop already in the data cannot hang it.
bool isWithin(const Layout& layout, std::optional<std::string> folderId, const std::string& ancestorId) {
    for (std::size_t steps = 0; folderId && steps <= layout.folders.size(); ++steps) {
        if (*folderId == ancestorId) return true;
        const Folder* f = storedFolder(layout, *folderId);
        folderId = f ? f->folderId : std::nullopt;
    }
    return false;
}

bool isUsed(const Layout& layout, const std::vector<std::string>& ids) {
    for (const auto& usage : layout.usages())
        for (const auto& id : usage.idsList)
            if (std::ranges::find(ids, id) != ids.end()) return true;
    return false;
}

bool holdsAnything(const Layout& layout, const std::string& folderId) {
    for (const Structure& s : layout.structures)
        if (s.folderId == folderId) return true;
    for (const Folder& f : layout.folders)
        if (f.folderId == folderId) return true;
    return false;
}

// The checks a data type passes before it is saved: valid name, not taken by
// another data type (case counts), and an enum's values present and unique.
bool isSaveable(const Structure& structure, const std::vector<Structure>& structures) {
    if (!keystone::StructureName(structure.name).isValid()) return false;
    for (const Structure& s : structures)
        if (s.id != structure.id && s.name == structure.name) return false;
    return !structure.properties.validValuesOrFields();
}

}  // namespace

std::string duplicateName(const std::string& name, const std::vector<Structure>& structures) {
    auto taken = [&](const std::string& n) {
        return std::ranges::any_of(structures, [&](const Structure& s) { return s.name == n; });
    };
    std::string candidate = name;
    for (int n = 2; taken(candidate); ++n) candidate = name + std::to_string(n);
    return candidate;
}

std::shared_ptr<StructureFormViewModel> StructureFormViewModel::create(ProviderContainer& container,
                                                                       StructureFormIds ids) {
    auto vm = std::make_shared<StructureFormViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

StructureFormViewModel::StructureFormViewModel(ProviderContainer& container, StructureFormIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void StructureFormViewModel::start() {
    data_ = container_.read(projectDataProvider, ids_.projectId);
    queue_ = std::make_shared<EditQueue>(container_.read(editRoadProvider, ids_.projectId), services_.projectData);
    std::weak_ptr<StructureFormViewModel> weak = weak_from_this();
    dataSub_ = data_->changes().subscribe([weak](const auto&) {
        if (auto self = weak.lock()) self->build();
    });
}

void StructureFormViewModel::build() {
    std::optional<StructureFormViewState> value;
    if (const auto& data = data_->state())
        for (const Layout& l : data->layouts)
            if (l.id == ids_.layoutId) value = StructureFormViewState{l};
    if (value == state_.state().value) return;
    // The flags belong to the changes under way and the last refusal; a new
    // layout record leaves them alone.
    State next = state_.state();
    next.value = std::move(value);
    state_.setState(std::move(next));
}

std::vector<Structure> StructureFormViewModel::structures() const {
    const auto& value = state_.state().value;
    return value ? value->layout.structures : std::vector<Structure>{};
}

void StructureFormViewModel::setFlags(bool loading, bool error) {
    State next = state_.state();
    next.isLoading = loading;
    next.isError = error;
    if (next != state_.state()) state_.setState(std::move(next));
}

QCoro::Task<bool> StructureFormViewModel::transact(Compute compute) {
    auto self = shared_from_this();
    // Declined with nothing to send is a success; a failed check or a refusal is not.
    auto nothingToSend = std::make_shared<bool>(false);
    setFlags(true, false);
    auto running = queue_->run([self, compute = std::move(compute), nothingToSend](
                                   const keystone::ProjectData& data) -> std::optional<EditQueue::Edit> {
        const Layout* layout = nullptr;
        for (const Layout& l : data.layouts)
            if (l.id == self->ids_.layoutId) layout = &l;
        if (!layout) {
            self->services_.toasts->addMessage(kLayoutGone, keystone::ToastType::error, kRefusalToast);
            return std::nullopt;
        }
        Edit edit = compute(*layout);
        if (edit.refusal) self->services_.toasts->addMessage(*edit.refusal, keystone::ToastType::error, kRefusalToast);
        if (edit.invalid || edit.refusal) return std::nullopt;
        if (!edit.send) {
            *nothingToSend = true;
            return std::nullopt;
        }
        return EditQueue::Edit{std::move(edit.actions), std::move(edit.undo)};
    });
    const auto outcome = co_await running;
    const bool ok = outcome == EditQueue::Outcome::accepted || *nothingToSend;
    setFlags(queue_->pending() > 0, !ok);
    co_return ok;
}

QCoro::Task<bool> StructureFormViewModel::saveStructure(Structure structure) {
    auto saving = transact([structure = std::move(structure)](const Layout& stored) {
        Edit edit;
        if (!isSaveable(structure, stored.structures)) {
            edit.invalid = true;
            return edit;
        }
        edit.actions = {structure.save()};
        if (const Structure* before = storedStructure(stored, structure.id)) edit.undo = {before->save()};
        else edit.undo = {structure.delete_()};
        return edit;
    });
    co_return co_await saving;
}

QCoro::Task<SampleOutcome> StructureFormViewModel::createStructureFromSampleData(Structure structure,
                                                                                   std::string sample) {
    auto sampleError = std::make_shared<std::optional<std::string>>();
    auto saving = transact([structure = std::move(structure), sample = std::move(sample), sampleError](const Layout& stored) {
        Edit edit;
        if (!isSaveable(structure, stored.structures)) {
            edit.invalid = true;
            return edit;
        }
        auto built = keystone::structuresFromSample(structure, sample, stored.structures);
        if (!built) {
            // Shown under the sample; nothing is sent, not even an empty transaction.
            *sampleError = built.error();
            edit.invalid = true;
            return edit;
        }
        auto steps = keystone::sampleTypesEdit(*built);
        edit.actions = std::move(steps.actions);
        edit.undo = std::move(steps.undo);
        return edit;
    });
    const bool saved = co_await saving;
    co_return SampleOutcome{saved, *sampleError};
}

std::optional<DeleteCallback> StructureFormViewModel::deleteStructure(const Structure& structure) const {
    const auto& value = state_.state().value;
    if (!value || isUsed(value->layout, {structure.id})) return std::nullopt;
    return DeleteCallback([self = std::const_pointer_cast<StructureFormViewModel>(shared_from_this()),
                           id = structure.id]() -> QCoro::Task<void> {
        auto deleting = self->transact([id](const Layout& stored) {
            Edit edit;
            const Structure* now = storedStructure(stored, id);
            if (!now) {
                edit.send = false;  // already gone
            } else if (isUsed(stored, {id})) {
                edit.refusal = kStructureInUse;
            } else {
                edit.actions = {now->delete_()};
                edit.undo = {now->save()};
            }
            return edit;
        });
        co_await deleting;
    });
}

QCoro::Task<void> StructureFormViewModel::duplicateStructure(Structure structure) {
    auto duplicating = transact([structure = std::move(structure)](const Layout& stored) {
        const Structure* now = storedStructure(stored, structure.id);
        Structure copy = (now ? *now : structure).duplicate();
        copy.name = duplicateName(copy.name, stored.structures);
        return Edit::steps({copy.save()}, {copy.delete_()});
    });
    co_await duplicating;
}

QCoro::Task<bool> StructureFormViewModel::moveStructure(std::optional<std::string> folderId, Structure structure) {
    auto moving = transact([folderId = std::move(folderId), id = structure.id](const Layout& stored) {
        Edit edit;
        const Structure* now = storedStructure(stored, id);
        if (!now) edit.refusal = kStructureGone;
        else if (folderId && !storedFolder(stored, *folderId)) edit.refusal = kFolderGone;
        if (edit.refusal) return edit;
        Structure moved = *now;
        moved.folderId = folderId;
        edit.actions = {moved.save()};
        edit.undo = {now->save()};
        return edit;
    });
    co_return co_await moving;
}

QCoro::Task<void> StructureFormViewModel::createFolder() {
    const Folder folder{keystone::generateId("fol"), "New Folder", std::nullopt, ids_.layoutId,
                        keystone::FolderType::structures};
    auto creating = transact([folder](const Layout&) { return Edit::steps({folder.save()}, {folder.delete_()}); });
    co_await creating;
}

QCoro::Task<void> StructureFormViewModel::renameFolder(Folder folder, std::string name) {
    auto renaming = transact([id = folder.id, name = std::move(name)](const Layout& stored) {
        Edit edit;
        const Folder* now = storedFolder(stored, id);
        if (!now) {
            edit.refusal = kFolderGone;
            return edit;
        }
        Folder renamed = *now;
        renamed.name = name;  // as typed: an empty name is a name too
        edit.actions = {renamed.save()};
        edit.undo = {now->save()};
        return edit;
    });
    co_await renaming;
}

QCoro::Task<bool> StructureFormViewModel::moveFolder(std::optional<std::string> folderId, Folder folder) {
    if (folderId == folder.id) co_return false;
    auto moving = transact([folderId = std::move(folderId), id = folder.id](const Layout& stored) {
        Edit edit;
        const Folder* now = storedFolder(stored, id);
        if (!now) edit.refusal = kFolderGone;
        else if (folderId && !storedFolder(stored, *folderId)) edit.refusal = kFolderGone;
        else if (folderId && isWithin(stored, folderId, id)) edit.refusal = kFolderIntoItself;
        if (edit.refusal) return edit;
        if (now->folderId == folderId) {
            edit.send = false;
            return edit;
        }
        Folder moved = *now;
        moved.folderId = folderId;
        edit.actions = {moved.save()};
        edit.undo = {now->save()};
        return edit;
    });
    co_return co_await moving;
}

std::optional<DeleteCallback> StructureFormViewModel::deleteFolder(const FolderTree<Structure>& tree) const {
    const auto& value = state_.state().value;
    // A folder with content would leave its content pointing at nothing: only
    // an empty one is deleted.
    if (!value || !tree.files.empty() || !tree.folders.empty() || holdsAnything(value->layout, tree.folder.id))
        return std::nullopt;
    return DeleteCallback([self = std::const_pointer_cast<StructureFormViewModel>(shared_from_this()),
                           id = tree.folder.id]() -> QCoro::Task<void> {
        auto deleting = self->transact([id](const Layout& stored) {
            Edit edit;
            const Folder* now = storedFolder(stored, id);
            if (!now) edit.send = false;
            else if (holdsAnything(stored, id)) edit.refusal = kFolderNotEmpty;
            else edit = Edit::steps({now->delete_()}, {now->save()});
            return edit;
        });
        co_await deleting;
    });
}

Structure StructureFormViewModel::onTypeFieldChanged(Structure structure, const keystone::TypeField& field) {
    keystone::TypeProperties props;
    if (const auto* t = structure.properties.type()) props = *t;
    auto it = std::ranges::find_if(props.fields, [&](const auto& f) { return f.id == field.id; });
    if (it != props.fields.end()) *it = field;
    else props.fields.push_back(field);
    structure.properties = std::move(props);
    return structure;
}

Structure StructureFormViewModel::onTypeFieldDeleted(Structure structure, const keystone::TypeField& field) {
    keystone::TypeProperties props;
    if (const auto* t = structure.properties.type()) props = *t;
    std::erase_if(props.fields, [&](const auto& f) { return f.id == field.id; });
    structure.properties = std::move(props);
    return structure;
}

Structure StructureFormViewModel::onEnumValueChanged(Structure structure, const keystone::EnumValue& value) {
    keystone::EnumProperties props;
    if (const auto* e = structure.properties.enums()) props = *e;
    auto it = std::ranges::find_if(props.values, [&](const auto& v) { return v.id == value.id; });
    if (it != props.values.end()) *it = value;
    else props.values.push_back(value);
    structure.properties = std::move(props);
    return structure;
}

Structure StructureFormViewModel::onEnumValueDeleted(Structure structure, const keystone::EnumValue& value) {
    keystone::EnumProperties props;
    if (const auto* e = structure.properties.enums()) props = *e;
    std::erase_if(props.values, [&](const auto& v) { return v.id == value.id; });
    structure.properties = std::move(props);
    return structure;
}

QCoro::Task<bool> StructureFormViewModel::changeStructure(std::string id, std::function<Structure(Structure)> change) {
    auto saving = transact([id = std::move(id), change = std::move(change)](const Layout& stored) {
        Edit edit;
        const Structure* now = storedStructure(stored, id);
        if (!now) {
            edit.refusal = kStructureGone;
            return edit;
        }
        Structure changed = change(*now);
        if (!isSaveable(changed, stored.structures)) {
            edit.invalid = true;
            return edit;
        }
        edit.actions = {changed.save()};
        edit.undo = {now->save()};
        return edit;
    });
    co_return co_await saving;
}

QCoro::Task<bool> StructureFormViewModel::saveTypeField(std::string structureId, keystone::TypeField field) {
    return changeStructure(std::move(structureId),
                           [field = std::move(field)](Structure s) { return onTypeFieldChanged(std::move(s), field); });
}

QCoro::Task<bool> StructureFormViewModel::saveEnumValue(std::string structureId, keystone::EnumValue value) {
    return changeStructure(std::move(structureId),
                           [value = std::move(value)](Structure s) { return onEnumValueChanged(std::move(s), value); });
}

DeleteCallback StructureFormViewModel::deleteTypeField(const Structure& structure, keystone::TypeField field) {
    return [self = shared_from_this(), id = structure.id, field = std::move(field)]() -> QCoro::Task<void> {
        auto saving = self->changeStructure(id, [field](Structure s) { return onTypeFieldDeleted(std::move(s), field); });
        co_await saving;
    };
}

DeleteCallback StructureFormViewModel::deleteEnumValue(const Structure& structure, keystone::EnumValue value) {
    return [self = shared_from_this(), id = structure.id, value = std::move(value)]() -> QCoro::Task<void> {
        auto saving = self->changeStructure(id, [value](Structure s) { return onEnumValueDeleted(std::move(s), value); });
        co_await saving;
    };
}

const Family<StructureFormViewModel, StructureFormIds> structureFormViewModelProvider{
    "structureFormViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const StructureFormIds& ids) { return StructureFormViewModel::create(c, ids); }};

}  // namespace atrium
