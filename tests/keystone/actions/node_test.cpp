/*
 * Checks that action chains survive the trip between Node objects and JSON, that malformed or too
 * deeply nested documents are refused, and that usages() reports the ids a chain refers to. Small
 * builders at the top make units, conditions and steps; everyKind() joins them into one chain that
 * both the round trip and the usage test take as input. nestedChain() and linearStep() make JSON
 * directly, to separate nesting through branches, which has a limit, from length along next steps,
 * which has none. The usage tests share a fixture Layout, because pages and components are looked
 * up there.
 */
#include "keystone/actions/node.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/values/unit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace keystone;
using sprig::Json;

Unit bind(std::string id) { return Unit::ofVariable(std::move(id)); }
// Read-back equality compares units too, so fields that the converter reads with a fixed kind must
// be built with that same kind here.
Unit typedBind(std::string id, ValueKind kind) { return Unit::ofVariable(std::move(id), {}, kind); }

Node step(std::string id, NodeProperties properties, std::optional<Node> child = std::nullopt) {
    // The type follows from the properties, so a step built here has a matching type and envelope.
    // It and the name are taken before properties and id are moved from.
    NodeType type = properties.member();
    std::string name = "step " + id;
    std::optional<Box<Node>> next;
    if (child) next = Box<Node>(std::move(*child));
    return Node{std::move(id), std::move(name), type, std::move(next), std::move(properties)};
}

// Fields read by the converter for any value hold units without a declared kind.
Unit any(Value v) { return Unit::ofValue(std::move(v)); }

Conditional basic(Unit a, Unit b) {
    return BasicConditional{ConditionalType::gte, TypeDetails::empty(ValueType::integer), std::move(a), std::move(b)};
}

// A chain with every kind of step; a parallel chain holds a loop whose body holds a condition.
Node everyKind() {
    // The first branch reads "v_c1 >= 1 and not (2 >= v_c2)" and holds the clipboard step; the
    // second, "1 >= 2 or 3 >= 4", has no step. Between them they cover and, not, or and basic
    // conditions, with and without a step.
    Node condition = step("cond", NodeProperties{ConditionNode{
                                      {ConditionBranch{AndConditional{Box<Conditional>(basic(bind("v_c1"), any(IntegerValue{1}))),
                                                                      Box<Conditional>(NotConditional{Box<Conditional>(
                                                                          basic(any(IntegerValue{2}), bind("v_c2")))})},
                                                       Box<Node>(step("clip", NodeProperties{ClipboardNode{
                                                                                  typedBind("v_clip", ValueKind::string)}}))},
                                       ConditionBranch{OrConditional{Box<Conditional>(basic(any(IntegerValue{1}), any(IntegerValue{2}))),
                                                                     Box<Conditional>(basic(any(IntegerValue{3}), any(IntegerValue{4})))},
                                                       std::nullopt}},
                                      Box<Node>(step("url", NodeProperties{LaunchUrlNode{toUnit("https://x")}}))}});
    Node forLoop = step("for", NodeProperties{LoopNode{ForLoopNode{"i", toUnit(0), typedBind("v_end", ValueKind::integer),
                                                                   toUnit(1), toUnit(true), Box<Node>(condition)}}});
    Node whileLoop = step("while", NodeProperties{LoopNode{WhileLoopNode{basic(bind("v_w"), any(IntegerValue{0})), std::nullopt}}});
    Node listLoop = step("list", NodeProperties{LoopNode{ListLoopNode{
                                     "item", TypeDetails::listOf(TypeDetails::empty(ValueType::type)), typedBind("v_list", ValueKind::list),
                                     Box<Node>(step("ret", NodeProperties{ReturnNode{bind("v_ret"), TypeDetails::empty(ValueType::string)}}))}}});
    Node parallel = step("par", NodeProperties{ParallelNode{{forLoop, whileLoop, listLoop}}});

    // Built from the end: each call takes the chain so far as its child. Read forwards, the order
    // is first, dialog, kvget, kvset, rm, push, pop, set, theme, anim.
    Node tail = step("anim", NodeProperties{WidgetAnimationNode{"el_1", AnimationControlType::playReverseFromEnd}});
    tail = step("theme", NodeProperties{SetThemeNode{ThemeMode::dark}}, tail);
    tail = step("set", NodeProperties{SetVariableNode{"v_set", bind("v_setval")}}, tail);
    tail = step("pop", NodeProperties{NavigationNode{PopNavigationNode{}}}, tail);
    tail = step("push", NodeProperties{NavigationNode{PushNavigationNode{"page_1", {VariableValue{"var_pid", bind("v_arg")}}, true}}}, tail);
    tail = step("rm", NodeProperties{KVStorageNode{RemoveFromKVStorageNode{any(toValue("k"))}}}, tail);
    tail = step("kvset", NodeProperties{KVStorageNode{SetToKVStorageNode{KVStorageType::double_, any(toValue("k")), bind("v_kv")}}}, tail);
    tail = step("kvget", NodeProperties{KVStorageNode{GetFromKVStorageNode{"stored", KVStorageType::integer, any(toValue("k"))}}}, tail);
    tail = step("dialog", NodeProperties{DialogNode{"comp_1", {VariableValue{"var_cp", bind("v_dlg")}},
                                                     toUnit(Color::fromArgb32(0x80000000)), toUnit(true)}},
                tail);
    // Only the properties of "par" are used; its id and name are dropped, and the new step can be
    // given the tail, which "par" was built without.
    return step("first", std::move(parallel.properties), tail);
}

TEST(Node, ChainsRoundTripKeyForKeyAtEveryDepth) {
    Node chain = everyKind();
    Json written = chain.toJson();
    Node read = Node::fromJson(written);
    EXPECT_EQ(read, chain);
    // Equal dumps also pin key names and their order, which comparing two Nodes cannot show.
    EXPECT_EQ(read.toJson().dump(), written.dump());
    // Reparsed from text, too.
    EXPECT_EQ(Node::fromJson(Json::parse(written.dump())).toJson().dump(), written.dump());
}

TEST(Node, LastStepAndKeyLayout) {
    // The outer runtimeType names the kind of step and the inner one the kind of navigation, so
    // this step has two nested "properties" objects.
    Node last = step("n", NodeProperties{NavigationNode{PopNavigationNode{}}});
    EXPECT_EQ(last.toJson().dump(),
              R"({"id":"n","name":"step n","type":"navigation","child":null,"properties":{"properties":{"runtimeType":"pop"},"runtimeType":"navigation"}})");
    // The child key is left out here: it reads as no next step, yet is written back as an explicit
    // null.
    Json noChild = Json::parse(R"({"id":"n","name":"x","type":"setTheme","properties":{"properties":{"theme":"light"},"runtimeType":"setTheme"}})");
    Node read = Node::fromJson(noChild);
    EXPECT_FALSE(read.child);
    EXPECT_TRUE(read.toJson()["child"].is_null());
    Json push = Json::parse(R"({"pageId":null,"values":[],"replace":false,"runtimeType":"push"})");
    Node pushStep = Node::fromJson(Json{{"id", "p"}, {"name", "p"}, {"type", "navigation"},
                                        {"properties", {{"properties", push}, {"runtimeType", "navigation"}}}});
    EXPECT_EQ(pushStep.toJson()["properties"]["properties"].dump(), push.dump());
}

TEST(Node, TypeAndEnvelopeAreKeptApart) {
    // type says clipboard while the properties hold a while loop. Reading picks the properties by
    // their runtimeType alone, so the mismatch is not an error and both survive writing.
    Json j = Json::parse(R"({"id":"n","name":"x","type":"clipboard","child":null,"properties":{"properties":{"condition":{"conditionalType":"eq","type":{"type":"boolean","isRequired":true,"structureId":null,"runtimeType":"normal"},"value1":{"runtimeType":"value","value":null},"value2":{"runtimeType":"value","value":null},"runtimeType":"basic"},"node":null,"runtimeType":"whileLoop"},"runtimeType":"loop"}})");
    Node n = Node::fromJson(j);
    EXPECT_EQ(n.type, NodeType::clipboard);
    EXPECT_EQ(n.properties.member(), NodeType::loop);
    EXPECT_EQ(n.toJson().dump(), j.dump());
}

TEST(Node, ReadFailures) {
    // A valid type is enough, since it is not checked against the properties; the default keeps
    // failures down to the properties text.
    auto node = [](const char* properties, const char* type = "loop") {
        return Json{{"id", "n"}, {"name", "n"}, {"type", type}, {"properties", Json::parse(properties)}};
    };
    // The message, then the record type the failure names.
    auto message = [](const Json& j) {
        try {
            Node::fromJson(j);
        } catch (const sprig::FormatError& e) {
            // className tells an unknown outer name from an unknown inner one: "Loop" is refused
            // by NodeProperties, "doWhile" by LoopNode.
            return std::string(e.what()) + " " + e.className;
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(node(R"({"properties":{},"runtimeType":"Loop"})")), "Invalid union type \"Loop\"! NodeProperties");
    EXPECT_EQ(message(node(R"({"properties":{}})")), "Invalid union type \"null\"! NodeProperties");
    EXPECT_EQ(message(node(R"({"properties":{"runtimeType":"doWhile"},"runtimeType":"loop"})")),
              "Invalid union type \"doWhile\"! LoopNode");
    EXPECT_EQ(message(node(R"({"properties":{"key":{"runtimeType":"value","value":null}},"runtimeType":"kvStorage"})")),
              "Invalid union type \"null\"! KVStorageNode");
    EXPECT_EQ(message(node(R"({"properties":{"runtimeType":"back"},"runtimeType":"navigation"})")),
              "Invalid union type \"back\"! NavigationNode");
    // In turn: no replace flag, a wrongly cased theme, an unknown control type, no conditions, no
    // nodes, an unknown storage type, and an integer where the clipboard takes a string.
    const char* bad[] = {
        R"({"properties":{"pageId":null,"values":[],"runtimeType":"push"},"runtimeType":"navigation"})",
        R"({"properties":{"theme":"Dark"},"runtimeType":"setTheme"})",
        R"({"properties":{"elementId":null,"controlType":"rewind"},"runtimeType":"widgetAnimation"})",
        R"({"properties":{"elseNode":null},"runtimeType":"condition"})",
        R"({"properties":{},"runtimeType":"parallel"})",
        R"({"properties":{"varName":"i","type":"bytes","key":{"runtimeType":"value","value":null},"runtimeType":"get"},"runtimeType":"kvStorage"})",
        R"({"properties":{"value":{"runtimeType":"value","value":{"value":1,"runtimeType":"integer"}}},"runtimeType":"clipboard"})",
    };
    for (const char* b : bad) EXPECT_THROW(Node::fromJson(node(b)), sprig::FormatError) << b;
    // The properties are valid here, so the refusal comes from "theme" not being a known step
    // type.
    EXPECT_THROW(Node::fromJson(node(R"({"properties":{"theme":"dark"},"runtimeType":"setTheme"})", "theme")),
                 sprig::FormatError);
}

// A chain `levels` steps deep: each step nests the rest as its next step, as
// a chain of a parallel step, or as the else chain of a condition step.
Json nestedChain(int levels, const char* how) {
    Json deep = Json::parse(
        R"({"id":"n","name":"n","type":"setTheme","child":null,"properties":{"properties":{"theme":"dark"},"runtimeType":"setTheme"}})");
    // The innermost step is level 1, so the loop adds levels - 1 around it: 200 levels means 199
    // wraps.
    for (int i = 1; i < levels; ++i) {
        Json next{{"id", "n" + std::to_string(i)}, {"name", "n"}};
        if (std::string_view(how) == "child") {
            // Copied before deep is moved into child; afterwards there would be nothing left to
            // copy.
            Json properties = deep["properties"];
            next["type"] = "setTheme";
            next["child"] = std::move(deep);
            next["properties"] = std::move(properties);
        } else if (std::string_view(how) == "parallel") {
            next["type"] = "parallel";
            next["child"] = nullptr;
            next["properties"] = {{"properties", {{"nodes", Json::array({std::move(deep)})}}}, {"runtimeType", "parallel"}};
        } else {
            next["type"] = "condition";
            next["child"] = nullptr;
            next["properties"] = {{"properties", {{"conditions", Json::array()}, {"elseNode", std::move(deep)}}},
                                  {"runtimeType", "condition"}};
        }
        deep = std::move(next);
    }
    return deep;
}

TEST(Node, BranchingStepsStopAtDepth200) {
    for (const char* how : {"parallel", "else"}) {
        Json deepest = nestedChain(200, how);
        Node read = Node::fromJson(deepest);
        EXPECT_EQ(read.toJson(), deepest) << how;
        EXPECT_EQ(Node::fromJson(read.toJson()), read) << how;
        try {
            Node::fromJson(nestedChain(201, how));
            ADD_FAILURE() << how << ": a chain 201 deep read";
        } catch (const sprig::FormatError& e) {
            EXPECT_STREQ(e.what(), "Document nested deeper than 200 levels") << how;
        }
    }
    // Next steps do not nest: 200 branches whose innermost chain is long still read.
    Json inner = nestedChain(1'000, "child");
    Json branches = std::move(inner);
    // 199 condition steps wrapped around the 1,000-step chain put that chain at branch level 200.
    // Were next steps counted as well, the depth would be 1,199 and the read would throw.
    for (int i = 1; i < 200; ++i) {
        Json next{{"id", "b" + std::to_string(i)}, {"name", "b"}, {"type", "condition"}, {"child", nullptr}};
        next["properties"] = {{"properties", {{"conditions", Json::array()}, {"elseNode", nullptr}}},
                              {"runtimeType", "condition"}};
        next["properties"]["properties"]["elseNode"] = std::move(branches);
        branches = std::move(next);
    }
    EXPECT_NO_THROW(Node::fromJson(branches));
}

// The JSON of step `i` of a plain chain, its "child" still null.
Json linearStep(int i) {
    Json j{{"id", "n" + std::to_string(i)}, {"name", "step"}, {"type", "setVariable"}, {"child", nullptr}};
    // With i % 3 the chain names just var_0, var_1 and var_2 however long it is, so its usages
    // stay a short, known list.
    j["properties"] = {{"properties", {{"variableId", "var_" + std::to_string(i % 3)},
                                       {"value", {{"runtimeType", "value"}, {"value", nullptr}}}}},
                       {"runtimeType", "setVariable"}};
    return j;
}

TEST(Node, LinearChainsHaveNoLengthLimit) {
    constexpr int kSteps = 20'000;
    Json chain(nullptr);
    // Runs from 19,999 down to 0, so each step takes the finished rest of the chain by move.
    // Building from the front would mean reaching the innermost child each time.
    for (int i = kSteps; i-- > 0;) {
        Json step = linearStep(i);
        step["child"] = std::move(chain);
        chain = std::move(step);
    }

    const Node read = Node::fromJson(chain);
    int steps = 0;
    const Node* last = &read;
    for (const Node* n = &read; n; n = n->next(), ++steps) last = n;
    EXPECT_EQ(steps, kSteps);
    EXPECT_EQ(last->id, "n" + std::to_string(kSteps - 1));
    // Later steps come first: 19,999 % 3 is 1, 19,998 % 3 is 0 and 19,997 % 3 is 2, which gives
    // this order.
    EXPECT_EQ(read.usages(Layout{}), (IdSet{"var_1", "var_0", "var_2"}));

    // Written back key for key, step for step.
    const Json written = read.toJson();
    const Json* a = &written;
    const Json* b = &chain;
    // Each level is compared without the rest of the chain it holds.
    const auto ownJson = [](const Json& step) {
        std::vector<std::string> out;
        // The child key stays in the list, so its place among the others is compared, but its
        // value is left blank; dumping it would write out the whole remaining chain at each level.
        for (const auto& [key, value] : step.items()) out.push_back(key + "=" + (key == "child" ? "" : value.dump()));
        return out;
    };
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_TRUE(a->is_object()) << i;
        ASSERT_EQ(ownJson(*a), ownJson(*b)) << i;
        a = &a->at("child");
        b = &b->at("child");
    }
    EXPECT_TRUE(a->is_null());

    Node copy = read;
    EXPECT_EQ(copy, read);
    EXPECT_EQ(Node::fromJson(written), read);
    // Taken from read, not from copy, so the source is not part of the chain being replaced. The
    // result starts at n1 and is one step shorter.
    copy = *read.next();
    EXPECT_FALSE(copy == read);

    // As text, nesting past the parser's own limit is refused before it is parsed.
    std::string text;
    for (int i = 0; i < kSteps; ++i) text += R"({"id":"n","name":"n","type":"setTheme","child":)";
    text += "null";
    for (int i = 0; i < kSteps; ++i) text += R"(,"properties":{"properties":{"theme":"dark"},"runtimeType":"setTheme"}})";
    EXPECT_THROW(sprig::parse(text), sprig::FormatError);
}
// Layout for the usage tests: page_1 lies under page_root, page_orphan names a parent that is not
// there, and comp_1 has a single parameter, var_cp.
struct Usages : ::testing::Test {
    Layout layout;
    void SetUp() override {
        Variable pid{"var_pid", "id", std::nullopt, TypeDetails::empty(ValueType::string), std::nullopt};
        Variable parentParam{"var_parent", "org", std::nullopt, TypeDetails::empty(ValueType::string), std::nullopt};
        auto page = [](std::string id, std::string name, std::string route, std::optional<std::string> parent,
                       std::vector<Variable> params) {
            Page p;
            p.id = std::move(id);
            p.name = std::move(name);
            p.route = std::move(route);
            // pageId holds the parent's id, not the page's own.
            p.pageId = std::move(parent);
            p.properties.parameters = std::move(params);
            return p;
        };
        // Each parameter is named after a placeholder in its page's route: org in "/orgs/{org}"
        // and id in "/items/{id}".
        layout.pages = {page("page_root", "Root", "/orgs/{org}", std::nullopt, {parentParam}),
                        page("page_1", "Detail", "/items/{id}", "page_root", {pid}),
                        page("page_orphan", "Orphan", "/", "page_gone", {})};
        Variable cp{"var_cp", "title", std::nullopt, TypeDetails::empty(ValueType::string), std::nullopt};
        Component card;
        card.id = "comp_1";
        card.name = "Card";
        card.properties.parameters = {cp};
        layout.components = {card};
    }
};

TEST_F(Usages, LaterStepsComeFirstAndEachIdOnce) {
    Node chain = everyKind();
    // The steps theme, pop, rm and kvget add nothing: they hold no bound variable, and a plain
    // name such as "stored" is not reported. The loop names "i" and "item" are left out as well.
    EXPECT_EQ(chain.usages(layout),
              (IdSet{"el_1", "v_set", "v_setval", "page_1", "v_arg", "v_kv", "comp_1", "v_dlg",
                     // the parallel step: for loop (units, then body), while loop, list loop
                     "v_end", "v_c1", "v_c2", "v_clip", "v_w", "v_list", "v_ret"}));
}

TEST_F(Usages, DialogsAndPushesNeedTheirTargets) {
    // var_gone is not a parameter of comp_1, so v_a is dropped while v_b stays. The units bound to
    // v_colour and v_dismiss are not in the expected set either.
    DialogNode dialog{"comp_1", {VariableValue{"var_gone", bind("v_a")}, VariableValue{"var_cp", bind("v_b")}},
                      bind("v_colour"), bind("v_dismiss")};
    EXPECT_EQ(NodeProperties{dialog}.usages(layout), (IdSet{"comp_1", "v_b"}));
    // An unknown component empties the whole report, including v_b, which was listed before.
    dialog.componentId = "comp_gone";
    EXPECT_EQ(NodeProperties{dialog}.usages(layout), IdSet{});
    // Path parameters of ancestor pages are in scope of the page too.
    PushNavigationNode push{"page_1", {VariableValue{"var_parent", bind("v_p")}, VariableValue{"var_x", bind("v_x")}}, false};
    EXPECT_EQ(NodeProperties{NavigationNode{push}}.usages(layout), (IdSet{"page_1", "v_p"}));
    // page_orphan itself exists, but its parent does not, and that alone empties the report; not
    // even the page's own id is left.
    push.pageId = "page_orphan";
    EXPECT_EQ(NodeProperties{NavigationNode{push}}.usages(layout), IdSet{});
    EXPECT_EQ((NodeProperties{WidgetAnimationNode{std::nullopt, AnimationControlType::stop}}.usages(layout)), IdSet{});
    // A missing target does not hide the value: v_only is still reported.
    EXPECT_EQ((NodeProperties{SetVariableNode{std::nullopt, bind("v_only")}}.usages(layout)), IdSet{"v_only"});
}

TEST_F(Usages, FunctionValuesReportTheirChains) {
    Node inner = step("inner", NodeProperties{ClipboardNode{bind("v_inner")}});
    // The chain inside the function value is walked too, so v_inner is reported next to the target
    // variable.
    Unit fn{FunctionUnit("f", std::nullopt, inner, std::nullopt), std::nullopt};
    EXPECT_EQ((NodeProperties{SetVariableNode{"v_target", fn}}.usages(layout)), (IdSet{"v_target", "v_inner"}));
    Node two = step("a", NodeProperties{SetVariableNode{"v_same", toUnit(1)}},
                    step("b", NodeProperties{SetVariableNode{"v_same", toUnit(2)}}));
    EXPECT_EQ(two.usages(layout), IdSet{"v_same"});
    ConditionNode empty{};
    EXPECT_EQ(NodeProperties{empty}.toJson()["properties"].dump(), R"({"conditions":[],"elseNode":null})");
    EXPECT_EQ(NodeProperties{empty}.usages(layout), IdSet{});
}

}  // namespace
