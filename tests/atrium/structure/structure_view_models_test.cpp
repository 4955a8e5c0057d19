// The data-type tab's view models over the stateful test server: what each
// change sends and stores, what is refused here without sending anything,
// and the order in which changes of one layout run.

#include "atrium/structure/structure_fixture.hpp"

namespace atriumtest {
namespace {

const std::string kEditorRequired = keystone::ErrorHandler::project("editor_access_required");

std::vector<std::string> namesOf(const std::vector<Structure>& structures) {
    std::vector<std::string> out;
    for (const auto& s : structures) out.push_back(s.name);
    return out;
}

TEST_F(StructureTest, SavingChecksNamesAndValuesBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure user = type("User");
    ASSERT_NO_FATAL_FAILURE(seed({user.save(), type("ProductOrder").save()}));

    const struct {
        Structure structure;
        bool saved;
    } rows[] = {
        {type("productOrder"), false},
        {type(""), false},
        {type("User"), false},            // taken by another data type
        {type("Productorder"), true},     // case counts
        {user, true},                     // its own unchanged name
        {enumOf("Role", {}), false},      // at least one value
        {enumOf("Role", {"a", "a"}), false},
        {enumOf("Role", {"a", "A"}), true},
    };
    std::size_t sends = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.structure.name);
        EXPECT_EQ(await(vm->saveStructure(row.structure)), row.saved);
        EXPECT_EQ(vm->state().isError, !row.saved);
        if (row.saved) ++sends;
        EXPECT_EQ(sentSince().size(), sends);
    }
    EXPECT_EQ(namesOf(serverLayout().structures), (std::vector<std::string>{"User", "ProductOrder", "Productorder", "Role"}));
}

TEST_F(StructureTest, ARefusedUpdateRestoresTheStoredVersionAndACreationIsRemoved) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure user = type("User");
    ASSERT_NO_FATAL_FAILURE(seed({user.save()}));
    Structure renamed = user;
    renamed.name = "Member";
    refuseNextTransaction();
    EXPECT_FALSE(await(vm->saveStructure(renamed)));
    ASSERT_TRUE(waitUntil([&] { return storedType(user.id) == user && vm->state().isError; }));
    EXPECT_TRUE(errorToast(kEditorRequired));

    const Structure fresh = type("Order");
    refuseNextTransaction();
    EXPECT_FALSE(await(vm->saveStructure(fresh)));
    ASSERT_TRUE(waitUntil([&] { return !storedType(fresh.id) && !vm->state().isLoading; }));
    clock.advance(sprig::Millis(5000));
    EXPECT_FALSE(errorToast(kEditorRequired));
}

TEST_F(StructureTest, ASampleSavesTheTypeAndItsNestedTypesInOneTransaction) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const std::string sample =
        R"({"id":7,"created_at":"2024-03-01T09:05:00Z","customer":{"name":"x"},"items":[{"sku":"s"}]})";
    const auto first = await(vm->createStructureFromSampleData(type("Order"), sample));
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.sampleError, std::nullopt);
    ASSERT_EQ(sentSince().size(), 1u);
    EXPECT_EQ(namesOf(serverLayout().structures), (std::vector<std::string>{"Order", "OrderCustomer", "OrderItems"}));
    const Structure order = serverLayout().structures.front();
    const TypeField& createdAt = order.properties.type()->fields.at(1);
    EXPECT_EQ(createdAt.name, "createdAt");
    EXPECT_EQ(createdAt.jsonKey, "created_at");
    EXPECT_EQ(createdAt.type, keystone::TypeDetails::empty(keystone::ValueType::dateTime));

    // Again, once Order itself is gone: the nested names are numbered against the layout's.
    ASSERT_TRUE(waitUntil([&] { return vm->structures().size() == 3; }));
    auto remove = vm->deleteStructure(order);
    ASSERT_TRUE(remove);
    await((*remove)());
    EXPECT_TRUE(await(vm->createStructureFromSampleData(type("Order"), sample)).saved);
    EXPECT_EQ(namesOf(serverLayout().structures),
              (std::vector<std::string>{"OrderCustomer", "OrderItems", "Order", "OrderCustomer1", "OrderItems1"}));
    const auto again = serverLayout().structures;
    EXPECT_EQ(again[2].properties.type()->fields.at(2).type.usages(), std::vector<std::string>{again[3].id});
    ASSERT_TRUE(waitUntil([&] { return vm->structures().size() == 5; }));
    EXPECT_TRUE(await(vm->createStructureFromSampleData(type("Purchase"), R"({"order":{"customer":{}}})")).saved);
    EXPECT_EQ(serverLayout().structures.back().name, "PurchaseOrderCustomer");
}

TEST_F(StructureTest, AnUnusableSampleSendsNothingAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    ASSERT_NO_FATAL_FAILURE(seed({type("Customer").save()}));
    const struct {
        std::string name;
        std::string sample;
        std::optional<std::string> sampleError;  // none: the name is refused
    } rows[] = {
        {"Order", "[1,2]", "Sample data must be a JSON object"},
        {"Order", R"({"a":})", "Sample data is not valid JSON (at character 6)"},
        {"Order", R"({"_":1})", R"(The key "_" gives no field name)"},
        {"Order", std::string(40, '[') + std::string(40, ']'), "Sample data is nested deeper than 32 levels"},
        {"productOrder", "{}", std::nullopt},
        {"Customer", "{}", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sample);
        const auto outcome = await(vm->createStructureFromSampleData(type(row.name), row.sample));
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.sampleError, row.sampleError);
        EXPECT_TRUE(vm->state().isError);
    }
    settle();
    EXPECT_TRUE(sentSince().empty());
    EXPECT_EQ(storedLayout()->structures.size(), 1u);
}

TEST_F(StructureTest, ADataTypeInUseOffersNoDeleteAndAFreeOneIsDeletedOnConfirmation) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure address = type("Address");
    const Structure node = type("Node");
    Structure self = node;
    self.properties = keystone::TypeProperties{{fieldOf("next", refersTo(node))}};
    const Structure user = type("User", {fieldOf("home", refersTo(address))});
    const Structure free = type("Free");
    ASSERT_NO_FATAL_FAILURE(seed({address.save(), self.save(), user.save(), free.save()}));

    EXPECT_FALSE(vm->deleteStructure(address));  // another type's field refers to it
    EXPECT_FALSE(vm->deleteStructure(self));     // its own field does
    auto remove = vm->deleteStructure(free);
    ASSERT_TRUE(remove);
    await((*remove)());
    ASSERT_EQ(sentSince().size(), 1u);
    EXPECT_FALSE(storedType(free.id));
    EXPECT_EQ(serverLayout().structures.size(), 3u);

    // Used by the time the confirmed delete runs: refused here.
    auto late = vm->deleteStructure(user);
    ASSERT_TRUE(late);
    ASSERT_TRUE(await(vm->saveStructure(type("Admin", {fieldOf("user", refersTo(user))}))));
    await((*late)());
    EXPECT_TRUE(errorToast(kStructureInUse));
    EXPECT_EQ(sentSince().size(), 2u);
    EXPECT_TRUE(storedType(user.id));
}

TEST(StructureDuplicateName, CountsUpFromTwo) {
    auto named = [](std::vector<std::string> names) {
        std::vector<Structure> out;
        for (auto& n : names) {
            Structure s = Structure::empty(StructureType::type, "layout_1");
            s.id = s.name = n;
            out.push_back(s);
        }
        return out;
    };
    const struct {
        const char* source;
        std::vector<std::string> layout;
        const char* copy;
    } rows[] = {
        {"User", {"User"}, "User2"},
        {"User", {"User", "User2"}, "User3"},
        {"User2", {"User", "User2"}, "User22"},
        {"User", {"User", "user2"}, "User2"},
    };
    for (const auto& row : rows) EXPECT_EQ(duplicateName(row.source, named(row.layout)), row.copy) << row.source;
}

TEST_F(StructureTest, DuplicatingKeepsTheFolderAndMovingSendsEvenInPlace) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const keystone::Folder models = typesFolder("Models");
    Structure user = type("User");
    user.folderId = models.id;
    ASSERT_NO_FATAL_FAILURE(seed({models.save(), user.save(), type("User2").save()}));
    await(vm->duplicateStructure(user));
    const Structure copy = storedLayout()->structures.back();
    EXPECT_EQ(copy.name, "User3");
    EXPECT_EQ(copy.folderId, models.id);
    EXPECT_NE(copy.id, user.id);

    EXPECT_TRUE(await(vm->moveStructure(models.id, user)));  // already there: sent anyway
    EXPECT_TRUE(await(vm->moveStructure(std::nullopt, user)));
    EXPECT_EQ(storedType(user.id)->folderId, std::nullopt);
    EXPECT_EQ(sentSince().size(), 3u);
}

TEST_F(StructureTest, FoldersAreCreatedRenamedAsTypedAndNeverMovedIntoThemselves) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const keystone::Folder outer = typesFolder("Outer");
    const keystone::Folder inner = typesFolder("Inner", outer.id);
    const keystone::Folder deep = typesFolder("Deep", inner.id);
    const keystone::Folder other = typesFolder("Other");
    ASSERT_NO_FATAL_FAILURE(seed({outer.save(), inner.save(), deep.save(), other.save()}));

    await(vm->createFolder());
    await(vm->createFolder());
    auto made = storedLayout()->folders;
    ASSERT_EQ(made.size(), 6u);
    for (const auto& f : {made[4], made[5]}) {
        EXPECT_EQ(f.name, "New Folder");
        EXPECT_EQ(f.folderId, std::nullopt);
        EXPECT_EQ(f.type, keystone::FolderType::structures);
    }
    await(vm->renameFolder(other, ""));
    EXPECT_EQ(storedFolder(other.id)->name, "");
    const std::size_t before = sentSince().size();

    const struct {
        std::optional<std::string> target;
        keystone::Folder folder;
        bool result;
        const char* toast;
    } refused[] = {
        {outer.id, outer, false, nullptr},           // onto itself
        {inner.id, outer, false, kFolderIntoItself},  // into its child
        {deep.id, outer, false, kFolderIntoItself},   // deeper down
        {outer.id, inner, true, nullptr},            // already there
        {std::nullopt, outer, true, nullptr},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.folder.name);
        EXPECT_EQ(await(vm->moveFolder(row.target, row.folder)), row.result);
        if (row.toast) {
            EXPECT_TRUE(errorToast(row.toast));
        }
    }
    EXPECT_EQ(sentSince().size(), before);
    EXPECT_TRUE(await(vm->moveFolder(other.id, outer)));
    EXPECT_EQ(storedFolder(outer.id)->folderId, other.id);
    EXPECT_EQ(sentSince().size(), before + 1);
}

TEST_F(StructureTest, MovingIntoAFolderAnotherMemberDeletedFailsHereAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(openTypes(true));
    const keystone::Folder gone = typesFolder("Gone");
    const keystone::Folder kept = typesFolder("Kept");
    const Structure user = type("User");
    ASSERT_NO_FATAL_FAILURE(seed({gone.save(), kept.save(), user.save()}));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, {gone.delete_()})));
    ASSERT_TRUE(waitUntil([&] { return !storedFolder(gone.id); }));
    const std::size_t before = sentSince().size();
    EXPECT_FALSE(await(vm->moveStructure(gone.id, user)));
    EXPECT_FALSE(await(vm->moveFolder(gone.id, kept)));
    await(vm->renameFolder(gone, "Back"));
    EXPECT_TRUE(errorToast(kFolderGone));
    EXPECT_TRUE(vm->state().isError);
    EXPECT_EQ(sentSince().size(), before);
    EXPECT_FALSE(storedFolder(gone.id));
}

TEST_F(StructureTest, OnlyAnEmptyFolderIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const keystone::Folder full = typesFolder("Full");
    const keystone::Folder parent = typesFolder("Parent");
    const keystone::Folder child = typesFolder("Child", parent.id);
    const keystone::Folder empty = typesFolder("Empty");
    Structure user = type("User");
    user.folderId = full.id;
    ASSERT_NO_FATAL_FAILURE(seed({full.save(), parent.save(), child.save(), empty.save(), user.save()}));
    auto treeOf = [&](const keystone::Folder& f) {
        FolderTree<Structure> tree{f, {}, {}};
        if (f.id == full.id) tree.files.push_back(user);
        if (f.id == parent.id) tree.folders.push_back({child, {}, {}});
        return tree;
    };
    EXPECT_FALSE(vm->deleteFolder(treeOf(full)));
    EXPECT_FALSE(vm->deleteFolder(treeOf(parent)));
    auto remove = vm->deleteFolder(treeOf(empty));
    ASSERT_TRUE(remove);

    // Filled before the confirmed delete runs: refused here.
    ASSERT_TRUE(await(vm->moveStructure(empty.id, user)));
    await((*remove)());
    EXPECT_TRUE(errorToast(kFolderNotEmpty));
    EXPECT_TRUE(storedFolder(empty.id));
    EXPECT_EQ(sentSince().size(), 1u);

    ASSERT_TRUE(await(vm->moveStructure(std::nullopt, user)));
    ASSERT_TRUE(waitUntil([&] { return !vm->state().isLoading && vm->state().value->layout.structures[0].folderId == std::nullopt; }));
    auto again = vm->deleteFolder(treeOf(empty));
    ASSERT_TRUE(again);
    await((*again)());
    EXPECT_FALSE(storedFolder(empty.id));
}

TEST_F(StructureTest, ChangesRunInOrderEachFromTheStoredRecord) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const keystone::Folder folder = typesFolder("Models");
    const keystone::Folder target = typesFolder("Target");
    const Structure user = type("User", {fieldOf("name", keystone::TypeDetails::empty(keystone::ValueType::string))});
    ASSERT_NO_FATAL_FAILURE(seed({folder.save(), target.save(), user.save()}));

    // Started together: the move is computed after the rename has been stored.
    auto renaming = vm->renameFolder(folder, "Renamed");
    auto moving = vm->moveFolder(target.id, folder);
    TypeField age = fieldOf("age", keystone::TypeDetails::empty(keystone::ValueType::integer));
    auto adding = vm->saveTypeField(user.id, age);
    auto removing = vm->deleteTypeField(user, user.properties.type()->fields.front())();
    await(std::move(renaming));
    EXPECT_TRUE(await(std::move(moving)));
    EXPECT_TRUE(await(std::move(adding)));
    await(std::move(removing));
    const keystone::Layout serverNow = serverLayout();
    const keystone::Folder onServer = *std::ranges::find_if(serverNow.folders, [&](const auto& f) { return f.id == folder.id; });
    EXPECT_EQ(onServer.name, "Renamed");
    EXPECT_EQ(onServer.folderId, target.id);
    const auto fields = keystone::findStructure(serverLayout().structures, user.id)->properties.type()->fields;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "age");

    // A refused change followed by an accepted one: the late undo leaves the later save.
    refuseNextTransaction(300);
    Structure first = *storedType(user.id);
    first.description = "first";
    Structure second = first;
    second.description = "second";
    auto refused = vm->saveStructure(first);
    auto accepted = vm->saveStructure(second);
    EXPECT_FALSE(await(std::move(refused)));
    EXPECT_TRUE(await(std::move(accepted)));
    ASSERT_TRUE(waitUntil([&] { return !vm->state().isLoading; }));
    settle();
    EXPECT_EQ(storedType(user.id)->description, "second");
    EXPECT_EQ(keystone::findStructure(serverLayout().structures, user.id)->description, "second");
}

TEST_F(StructureTest, TheLastEnumValueIsNeverDeleted) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure role = enumOf("Role", {"admin", "member"});
    ASSERT_NO_FATAL_FAILURE(seed({role.save()}));
    const auto values = role.properties.enums()->values;
    await(vm->deleteEnumValue(role, values[0])());
    EXPECT_EQ(storedType(role.id)->properties.enums()->values.size(), 1u);
    await(vm->deleteEnumValue(*storedType(role.id), values[1])());
    EXPECT_TRUE(vm->state().isError);
    EXPECT_EQ(storedType(role.id)->properties.enums()->values.size(), 1u);
    EXPECT_EQ(sentSince().size(), 1u);
}

TEST(StructureFieldOperations, ReplaceInPlaceAppendAndRemoveById) {
    Structure s = Structure::empty(StructureType::type, "layout_1");
    TypeField a = TypeField::empty(), b = TypeField::empty();
    a.name = "a";
    b.name = "b";
    s = StructureFormViewModel::onTypeFieldChanged(s, a);
    s = StructureFormViewModel::onTypeFieldChanged(s, b);
    a.name = "a2";
    s = StructureFormViewModel::onTypeFieldChanged(s, a);
    ASSERT_EQ(s.properties.type()->fields.size(), 2u);
    EXPECT_EQ(s.properties.type()->fields[0].name, "a2");
    s = StructureFormViewModel::onTypeFieldDeleted(s, a);
    ASSERT_EQ(s.properties.type()->fields.size(), 1u);
    EXPECT_EQ(s.properties.type()->fields[0].name, "b");

    Structure e = Structure::empty(StructureType::enums, "layout_1");
    EnumValue v = EnumValue::empty();
    e = StructureFormViewModel::onEnumValueChanged(e, v);
    e = StructureFormViewModel::onEnumValueChanged(e, v);
    EXPECT_EQ(e.properties.enums()->values.size(), 1u);
    EXPECT_TRUE(StructureFormViewModel::onEnumValueDeleted(e, v).properties.enums()->values.empty());
}

TEST(StructureViewStateTest, TreesKeepTheLayoutsOrderAndLeaveOutOtherFolders) {
    keystone::Layout layout;
    layout.id = "layout_1";
    auto f = [](std::string id, std::optional<std::string> parent, keystone::FolderType t = keystone::FolderType::structures) {
        return keystone::Folder{id, id, std::move(parent), "layout_1", t};
    };
    auto s = [](std::string id, std::optional<std::string> folder) {
        Structure out = Structure::empty(StructureType::type, "layout_1");
        out.id = out.name = id;
        out.folderId = std::move(folder);
        return out;
    };
    layout.folders = {f("b", std::nullopt), f("a", std::nullopt), f("a1", "a"), f("comp", std::nullopt, keystone::FolderType::components),
                      f("loop1", "loop2"), f("loop2", "loop1")};
    layout.structures = {s("x", "a1"), s("top", std::nullopt), s("y", "a"), s("hidden", "comp"), s("orphan", "gone"),
                         s("z", "a")};
    keystone::Member member;
    const auto state = structureViewState(member, layout, std::string("hidden"));
    ASSERT_TRUE(state);
    ASSERT_EQ(state->folders.size(), 2u);
    EXPECT_EQ(state->folders[0].folder.id, "b");
    const auto& a = state->folders[1];
    EXPECT_EQ(namesOf(a.files), (std::vector<std::string>{"y", "z"}));
    ASSERT_EQ(a.folders.size(), 1u);
    EXPECT_EQ(namesOf(a.folders[0].files), (std::vector<std::string>{"x"}));
    EXPECT_EQ(namesOf(state->structures), (std::vector<std::string>{"top"}));
    EXPECT_EQ(state->allStructures.size(), 6u);
    EXPECT_EQ(state->structure->id, "hidden");

    EXPECT_FALSE(structureViewState(member, layout, std::string("missing")));
    EXPECT_FALSE(structureViewState(member, layout, std::nullopt)->structure);
}

TEST_F(StructureTest, AMissingSelectionGoesBackToTheTabsBaseRoute) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure user = type("User");
    ASSERT_NO_FATAL_FAILURE(seed({user.save()}));
    auto selected = container->read(structureViewModelProvider, StructureIds{project.id, layout.id, user.id});
    ASSERT_TRUE(waitUntil([&] { return selected->state().value.has_value(); }));
    EXPECT_EQ(selected->state().value->structure, user);
    EXPECT_TRUE(selected->canEdit());

    auto remove = vm->deleteStructure(user);
    ASSERT_TRUE(remove);
    await((*remove)());
    const std::string base = BaseStructureRoute{project.id, layout.id}.location();
    ASSERT_TRUE(waitUntil([&] { return router->current == base; }));
    EXPECT_FALSE(selected->state().value);
}

}  // namespace
}  // namespace atriumtest
