/*
 * Turns action chains into JSON and back, collects the ids they refer to, and copies, compares and
 * frees them. Node walks a chain in loops and hands the data of each step to NodeProperties, which
 * picks the kindJson, readKind or kindIds code for its kind. Kinds that hold chains call back into
 * Node, so recursion grows with nesting and not with chain length. The keys and discriminators
 * written by kindJson must match those read by readKind. A new kind needs a kindJson and a kindIds
 * overload, a case in readKind and the same position in NodeType, its name table and the variant.
 */
#include "keystone/actions/node.hpp"

#include "keystone/layout/layout.hpp"

#include <utility>
#include <vector>

namespace keystone {

using sprig::Json;

namespace {

// ---------------------------------------------------------------- helpers

Json optNodeJson(const std::optional<Box<Node>>& node) { return node && *node ? (*node)->toJson() : Json(nullptr); }

// A missing key means no chain. The depth is passed on unchanged because the guard in
// Node::fromJson accounts for the nested level.
std::optional<Box<Node>> readOptNode(const Json& json, const char* key, int depth) {
    if (!sprig::has(json, key)) return std::nullopt;
    return Box<Node>(Node::fromJson(sprig::readObject(json, key), depth));
}

// An absent chain gives an empty set, so callers can add the result without testing first.
IdSet chainIds(const std::optional<Box<Node>>& node, const Layout& layout) {
    return node && *node ? (*node)->usages(layout) : IdSet{};
}

Json bindingsJson(const std::vector<VariableValue>& values) {
    return sprig::writeList(values, [](const VariableValue& v) { return v.toJson(); });
}

// The key is fixed to "values", the one under which both dialog and push steps write their
// bindings.
std::vector<VariableValue> readBindings(const Json& json, int depth) {
    std::vector<VariableValue> out;
    for (const Json& v : sprig::readArray(json, "values")) out.push_back(VariableValue::fromJson(v, depth));
    return out;
}

// For fields that may hold a unit of any type; readUnit below is for fields tied to one type and
// takes the converter for it.
Unit readAnyUnit(const Json& json, const char* key, int depth) {
    return UnitConverter::fromJson(sprig::readObject(json, key), depth);
}
template <typename Converter>
Unit readUnit(const Json& json, const char* key, int depth) {
    return Converter::fromJson(sprig::readObject(json, key), depth);
}

// Bindings whose id names one of the parameters add their ids.
void addBindingIds(IdSet& ids, const std::vector<VariableValue>& values, const std::vector<Variable>& parameters,
                   const Layout& layout) {
    // Ids come out in the order of the bindings, and a binding without a matching parameter is
    // left out. With parameters a and b and bindings b and x, only what b uses is added. The break
    // keeps a binding from being added twice if two parameters share an id.
    for (const auto& binding : values)
        for (const auto& p : parameters)
            if (p.id == binding.id) {
                addIds(ids, binding.usages(layout));
                break;
            }
}

// ---------------------------------------------------------------- JSON of each kind

Json kindJson(const ClipboardNode& n) {
    sprig::ObjectWriter j(1);
    j["value"] = toJson(n.value);
    return j;
}
Json kindJson(const DialogNode& n) {
    sprig::ObjectWriter j(4);
    j["componentId"] = sprig::writeOpt(n.componentId);
    j["values"] = bindingsJson(n.values);
    j["barrierColor"] = toJson(n.barrierColor);
    j["barrierDismissible"] = toJson(n.barrierDismissible);
    return j;
}
Json kindJson(const KVStorageNode& n) {
    // The count covers the largest alternatives, get and set with four keys each; remove writes
    // two.
    sprig::ObjectWriter j(4);
    if (const auto* g = std::get_if<GetFromKVStorageNode>(&n)) {
        j["varName"] = g->varName;
        j["type"] = kKVStorageTypeNames.toJson(g->type);
        j["key"] = toJson(g->key);
        j["runtimeType"] = "get";
    } else if (const auto* s = std::get_if<SetToKVStorageNode>(&n)) {
        j["type"] = kKVStorageTypeNames.toJson(s->type);
        j["key"] = toJson(s->key);
        j["value"] = toJson(s->value);
        j["runtimeType"] = "set";
    } else if (const auto* r = std::get_if<RemoveFromKVStorageNode>(&n)) {
        j["key"] = toJson(r->key);
        j["runtimeType"] = "remove";
    }
    return j;
}
Json kindJson(const LaunchUrlNode& n) {
    sprig::ObjectWriter j(1);
    j["url"] = toJson(n.url);
    return j;
}
// Only a push has data. A pop is written as its discriminator alone, and readKind asks for nothing
// more.
Json kindJson(const NavigationNode& n) {
    sprig::ObjectWriter j(4);
    if (const auto* p = std::get_if<PushNavigationNode>(&n)) {
        j["pageId"] = sprig::writeOpt(p->pageId);
        j["values"] = bindingsJson(p->values);
        j["replace"] = p->replace;
    }
    j["runtimeType"] = std::holds_alternative<PushNavigationNode>(n) ? "push" : "pop";
    return j;
}
Json kindJson(const ReturnNode& n) {
    sprig::ObjectWriter j(2);
    j["value"] = toJson(n.value);
    j["type"] = n.type.toJson();
    return j;
}
Json kindJson(const SetThemeNode& n) {
    sprig::ObjectWriter j(1);
    j["theme"] = kThemeModeNames.toJson(n.theme);
    return j;
}
Json kindJson(const SetVariableNode& n) {
    sprig::ObjectWriter j(2);
    j["variableId"] = sprig::writeOpt(n.variableId);
    j["value"] = toJson(n.value);
    return j;
}
Json kindJson(const WidgetAnimationNode& n) {
    sprig::ObjectWriter j(2);
    j["elementId"] = sprig::writeOpt(n.elementId);
    j["controlType"] = kAnimationControlTypeNames.toJson(n.controlType);
    return j;
}
Json kindJson(const ConditionNode& n) {
    sprig::ObjectWriter j(4);
    // A branch whose chain is absent still gets a "node" key, holding null, so branches keep their
    // number and order.
    j["conditions"] = sprig::writeList(n.conditions, [](const ConditionBranch& b) {
        sprig::ObjectWriter bj(2);
        bj["condition"] = b.condition.toJson();
        bj["node"] = optNodeJson(b.node);
        return bj;
    });
    j["elseNode"] = optNodeJson(n.elseNode);
    return j;
}
Json kindJson(const LoopNode& n) {
    // Room for the largest alternative: a for loop writes seven keys, a list loop five and a while
    // loop three.
    sprig::ObjectWriter j(7);
    if (const auto* w = std::get_if<WhileLoopNode>(&n)) {
        j["condition"] = w->condition.toJson();
        j["node"] = optNodeJson(w->node);
        j["runtimeType"] = "whileLoop";
    } else if (const auto* f = std::get_if<ForLoopNode>(&n)) {
        j["varName"] = f->varName;
        j["start"] = toJson(f->start);
        j["end"] = toJson(f->end);
        j["step"] = toJson(f->step);
        j["increase"] = toJson(f->increase);
        j["node"] = optNodeJson(f->node);
        j["runtimeType"] = "forLoop";
    } else if (const auto* l = std::get_if<ListLoopNode>(&n)) {
        j["varName"] = l->varName;
        j["type"] = l->type.toJson();
        j["list"] = toJson(l->list);
        j["node"] = optNodeJson(l->node);
        j["runtimeType"] = "listLoop";
    }
    return j;
}
Json kindJson(const ParallelNode& n) {
    sprig::ObjectWriter j(1);
    j["nodes"] = sprig::writeList(n.nodes, [](const Node& node) { return node.toJson(); });
    return j;
}

// Reads the payload of a kind that is already known. Members inside braces are evaluated from left
// to right, so the order of the initialisers is also the order in which fields are read, and it
// settles which of several bad fields is reported first. Kinds that are variants themselves read a
// second discriminator from the same object.
NodePropertiesVariant readKind(NodeType member, const Json& j, int depth) {
    sprig::requireObject(j, "properties");
    switch (member) {
        case NodeType::clipboard: return ClipboardNode{readUnit<StringUnitConverter>(j, "value", depth)};
        case NodeType::dialog:
            return DialogNode{sprig::readOptString(j, "componentId"), readBindings(j, depth),
                              readUnit<ColorUnitConverter>(j, "barrierColor", depth),
                              readUnit<BooleanUnitConverter>(j, "barrierDismissible", depth)};
        case NodeType::kvStorage: {
            std::string rt = sprig::readDiscriminator(j, "runtimeType", "KVStorageNode");
            if (rt == "get")
                return KVStorageNode{GetFromKVStorageNode{sprig::readString(j, "varName"),
                                                          kKVStorageTypeNames.read(j, "type"),
                                                          readAnyUnit(j, "key", depth)}};
            if (rt == "set")
                return KVStorageNode{SetToKVStorageNode{kKVStorageTypeNames.read(j, "type"), readAnyUnit(j, "key", depth),
                                                        readAnyUnit(j, "value", depth)}};
            if (rt == "remove") return KVStorageNode{RemoveFromKVStorageNode{readAnyUnit(j, "key", depth)}};
            // This call has to leave by throwing, as control would otherwise run on into the next
            // case. The same holds for the navigation and loop cases.
            sprig::throwUnionError(rt, "KVStorageNode");
        }
        case NodeType::launchUrl: return LaunchUrlNode{readUnit<StringUnitConverter>(j, "url", depth)};
        case NodeType::navigation: {
            std::string rt = sprig::readDiscriminator(j, "runtimeType", "NavigationNode");
            if (rt == "push")
                return NavigationNode{PushNavigationNode{sprig::readOptString(j, "pageId"), readBindings(j, depth),
                                                         sprig::readBool(j, "replace")}};
            if (rt == "pop") return NavigationNode{PopNavigationNode{}};
            sprig::throwUnionError(rt, "NavigationNode");
        }
        case NodeType::returnValue:
            return ReturnNode{readAnyUnit(j, "value", depth), TypeDetails::fromJson(sprig::readObject(j, "type"), depth)};
        case NodeType::setTheme: return SetThemeNode{kThemeModeNames.read(j, "theme")};
        case NodeType::setVariable:
            return SetVariableNode{sprig::readOptString(j, "variableId"), readAnyUnit(j, "value", depth)};
        case NodeType::widgetAnimation:
            return WidgetAnimationNode{sprig::readOptString(j, "elementId"),
                                       kAnimationControlTypeNames.read(j, "controlType")};
        case NodeType::condition: {
            ConditionNode c;
            for (const Json& b : sprig::readArray(j, "conditions")) {
                // Array elements come unchecked, so each is tested before its keys are read.
                sprig::requireObject(b, "conditions");
                Conditional condition = Conditional::fromJson(sprig::readObject(b, "condition"), depth);
                c.conditions.push_back(ConditionBranch{std::move(condition), readOptNode(b, "node", depth)});
            }
            c.elseNode = readOptNode(j, "elseNode", depth);
            return c;
        }
        case NodeType::loop: {
            std::string rt = sprig::readDiscriminator(j, "runtimeType", "LoopNode");
            if (rt == "whileLoop") {
                Conditional condition = Conditional::fromJson(sprig::readObject(j, "condition"), depth);
                return LoopNode{WhileLoopNode{std::move(condition), readOptNode(j, "node", depth)}};
            }
            if (rt == "forLoop") {
                // The body is left empty here and filled in afterwards, so the loop's own fields
                // are read before the nested chain.
                ForLoopNode f{sprig::readString(j, "varName"), readUnit<IntegerUnitConverter>(j, "start", depth),
                              readUnit<IntegerUnitConverter>(j, "end", depth),
                              readUnit<IntegerUnitConverter>(j, "step", depth),
                              readUnit<BooleanUnitConverter>(j, "increase", depth), std::nullopt};
                f.node = readOptNode(j, "node", depth);
                return LoopNode{std::move(f)};
            }
            if (rt == "listLoop") {
                ListLoopNode l{sprig::readString(j, "varName"), TypeDetails::fromJson(sprig::readObject(j, "type"), depth),
                               readUnit<ListUnitConverter>(j, "list", depth), std::nullopt};
                l.node = readOptNode(j, "node", depth);
                return LoopNode{std::move(l)};
            }
            sprig::throwUnionError(rt, "LoopNode");
        }
        case NodeType::parallel: {
            ParallelNode p;
            // Each element is the head of a whole chain, not a single step, and Node::fromJson
            // checks that it is an object.
            for (const Json& n : sprig::readArray(j, "nodes")) p.nodes.push_back(Node::fromJson(n, depth));
            return p;
        }
    }
    // Reached only by a value without a case above; without the throw the function would end with
    // no result.
    sprig::throwUnionError(kNodeTypeNames.name(member), "NodeProperties");
}

// ---------------------------------------------------------------- usages of each kind

IdSet kindIds(const ClipboardNode& n, const Layout& layout) { return n.value.usages(layout); }
IdSet kindIds(const LaunchUrlNode& n, const Layout& layout) { return n.url.usages(layout); }
IdSet kindIds(const SetThemeNode&, const Layout&) { return {}; }
// The element id is reported as stored, without checking that the layout has such an element.
IdSet kindIds(const WidgetAnimationNode& n, const Layout&) {
    return n.elementId ? IdSet{*n.elementId} : IdSet{};
}
// The variable being set counts as used, ahead of the ids in the value. An unset variable id still
// leaves the value's ids.
IdSet kindIds(const SetVariableNode& n, const Layout& layout) {
    IdSet ids;
    if (n.variableId) ids.push_back(*n.variableId);
    addIds(ids, n.value.usages(layout));
    return ids;
}
IdSet kindIds(const ReturnNode& n, const Layout& layout) {
    IdSet ids = n.value.usages(layout);
    addIds(ids, n.type.usages());
    return ids;
}
// Only the units can refer to ids here; the variable name of a get is plain text and is not
// reported.
IdSet kindIds(const KVStorageNode& n, const Layout& layout) {
    if (const auto* g = std::get_if<GetFromKVStorageNode>(&n)) return g->key.usages(layout);
    if (const auto* s = std::get_if<SetToKVStorageNode>(&n)) {
        IdSet ids = s->key.usages(layout);
        addIds(ids, s->value.usages(layout));
        return ids;
    }
    return std::get<RemoveFromKVStorageNode>(n).key.usages(layout);
}
IdSet kindIds(const DialogNode& n, const Layout& layout) {
    if (!n.componentId) return {};
    const Component* component = layout.findComponent(*n.componentId);
    // A component id that the layout does not know yields nothing at all, not even the ids used by
    // the bindings, because the parameters to match them against are missing.
    if (!component) return {};
    IdSet ids{component->id};
    addBindingIds(ids, n.values, component->properties.parameters, layout);
    return ids;
}
IdSet kindIds(const NavigationNode& n, const Layout& layout) {
    const auto* push = std::get_if<PushNavigationNode>(&n);
    // A pop, or a push with no page chosen, refers to nothing. A page for which the layout has no
    // parameters is treated the same way just below.
    if (!push || !push->pageId) return {};
    auto parameters = layout.pageTreeParameters(*push->pageId);
    if (!parameters) return {};
    IdSet ids{*push->pageId};
    addBindingIds(ids, push->values, *parameters, layout);
    return ids;
}
// Ids follow the branches in order, each condition before its chain, with the else chain last.
IdSet kindIds(const ConditionNode& n, const Layout& layout) {
    IdSet ids;
    for (const auto& branch : n.conditions) {
        addIds(ids, branch.condition.usages(layout));
        addIds(ids, chainIds(branch.node, layout));
    }
    addIds(ids, chainIds(n.elseNode, layout));
    return ids;
}
// The ids of the loop's own fields come before those of its body in all three alternatives.
IdSet kindIds(const LoopNode& n, const Layout& layout) {
    IdSet ids;
    if (const auto* w = std::get_if<WhileLoopNode>(&n)) {
        ids = w->condition.usages(layout);
        addIds(ids, chainIds(w->node, layout));
    } else if (const auto* f = std::get_if<ForLoopNode>(&n)) {
        ids = f->start.usages(layout);
        addIds(ids, f->end.usages(layout));
        addIds(ids, f->step.usages(layout));
        addIds(ids, f->increase.usages(layout));
        addIds(ids, chainIds(f->node, layout));
    } else if (const auto* l = std::get_if<ListLoopNode>(&n)) {
        ids = l->list.usages(layout);
        addIds(ids, l->type.usages());
        addIds(ids, chainIds(l->node, layout));
    }
    return ids;
}
IdSet kindIds(const ParallelNode& n, const Layout& layout) {
    IdSet ids;
    // The chains are taken in list order, while within each chain Node::usages puts later steps
    // first.
    for (const auto& chain : n.nodes) addIds(ids, chain.usages(layout));
    return ids;
}

}  // namespace

// ---------------------------------------------------------------- envelope

Json NodeProperties::toJson() const {
    // The visit stops at the outer alternative, so storage, navigation and loop steps reach their
    // overload as whole variants and write their own "runtimeType" inside "properties". A loop
    // step thus has "loop" outside and, for example, "forLoop" inside.
    sprig::ObjectWriter j(2);
    j["properties"] = std::visit([](const auto& k) { return kindJson(k); }, properties);
    j["runtimeType"] = kNodeTypeNames.name(member());
    return j;
}

NodeProperties NodeProperties::fromJson(const Json& json, int depth) {
    // The enclosing node already counted this level.
    std::string rt = sprig::readDiscriminator(json, "runtimeType", "NodeProperties");
    // An unknown name is rejected before the payload is looked at, since the name decides how to
    // read it.
    auto member = kNodeTypeNames.parse(rt);
    if (!member) sprig::throwUnionError(rt, "NodeProperties");
    return NodeProperties{readKind(*member, sprig::readObject(json, "properties"), depth)};
}

// A kind without a kindIds overload does not compile, so none can be passed over silently.
IdSet NodeProperties::usages(const Layout& layout) const {
    return std::visit([&](const auto& k) { return kindIds(k, layout); }, properties);
}

// ---------------------------------------------------------------- node

Node::Node(std::string id, std::string name, NodeType type, std::optional<Box<Node>> child, NodeProperties properties)
    : id(std::move(id)), name(std::move(name)), type(type), child(std::move(child)), properties(std::move(properties)) {}

// Only the head's own members are initialised; child starts empty and the loop appends one copied
// step at a time. Copying child directly would call this constructor again for each step and could
// exhaust the stack on a long chain. Chains held inside properties are still copied recursively.
Node::Node(const Node& other) : id(other.id), name(other.name), type(other.type), properties(other.properties) {
    Node* tail = this;
    for (const Node* from = other.next(); from; from = from->next()) {
        tail->child = Box<Node>(Node(from->id, from->name, from->type, std::nullopt, from->properties));
        tail = &**tail->child;
    }
}

Node& Node::operator=(const Node& other) {
    // The copy is complete before this node gives anything up. If copying throws, the node is
    // unchanged, and other may even be a later step of this same chain.
    if (this != &other) *this = Node(other);
    return *this;
}

Node::~Node() {
    // Each later step is unlinked from the rest before it goes.
    std::optional<Box<Node>> next = std::exchange(child, std::nullopt);
    // Both the optional and the box are tested, as either can be empty. Each step's child is taken
    // out before the step is destroyed, so its own destructor finds nothing to follow and the
    // stack stays flat however long the chain is.
    while (next && *next) {
        std::optional<Box<Node>> after = std::exchange((*next)->child, std::nullopt);
        next = std::move(after);
    }
}

bool Node::operator==(const Node& other) const {
    const Node* a = this;
    const Node* b = &other;
    for (; a && b; a = a->next(), b = b->next())
        if (a->id != b->id || a->name != b->name || a->type != b->type || !(a->properties == b->properties))
            return false;
    // At least one pointer is null here. They are equal only if both chains ended together: with
    // two steps against three, a is null while b points to the third, so the result is false.
    return a == b;
}

// Collects the steps first because the JSON is built from the end, and a step has no link to the
// one before it. For A, B, C the object for C is built with a null child, moved into B's, and that
// into A's, which is returned.
Json Node::toJson() const {
    std::vector<const Node*> steps;
    for (const Node* n = this; n; n = n->next()) steps.push_back(n);
    // From the last step back, each step's JSON takes the rest of the chain
    // into the "child" key it already holds: no member is copied as the
    // object grows.
    Json rest(nullptr);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const Node& n = **it;
        Json j = sprig::objectWithRoom(5);
        j["id"] = n.id;
        j["name"] = n.name;
        j["type"] = kNodeTypeNames.toJson(n.type);
        j["child"] = nullptr;
        j["properties"] = n.properties.toJson();
        j["child"] = std::move(rest);
        rest = std::move(j);
    }
    return rest;
}

Node Node::fromJson(const Json& json, int depth) {
    // Every step of the chain is read at the same depth. The fields come in
    // the order a nested reading would meet them: each step's own, down the
    // chain, then the properties from the last step back.
    std::vector<const Json*> objects;
    // The pointers in objects refer into the caller's JSON, while steps holds the nodes unlinked
    // until all of their data has been read.
    std::vector<Node> steps;
    // One guard serves the whole chain: a thousand steps in a row count as one level, and only a
    // chain inside a step's properties, which receives guard.depth, goes deeper.
    sprig::DepthGuard guard(depth);
    for (const Json* at = &json; at;) {
        sprig::requireObject(*at);
        Node node;
        node.id = sprig::readString(*at, "id");
        node.name = sprig::readString(*at, "name");
        node.type = kNodeTypeNames.read(*at, "type");
        objects.push_back(at);
        steps.push_back(std::move(node));
        at = sprig::has(*at, "child") ? &sprig::readObject(*at, "child") : nullptr;
    }
    // Testing before the decrement lets an unsigned index reach zero and stop: three steps are
    // visited as 2, 1, 0.
    for (std::size_t i = steps.size(); i-- > 0;)
        steps[i].properties = NodeProperties::fromJson(sprig::readObject(*objects[i], "properties"), guard.depth);
    // Links from the back, so a step already owns its rest when it is moved. With three steps, the
    // third goes into the second, then the second into the first. Going forward would move the
    // second away before it had its child. The subtraction cannot wrap, because the loop above
    // stores at least one step or throws.
    for (std::size_t i = steps.size() - 1; i > 0; --i) steps[i - 1].child = Box<Node>(std::move(steps[i]));
    return std::move(steps.front());
}

// Walks from the last step back, so for A, B, C the ids of C are added first and those of A last.
// Within a step the order is the one kindIds gives.
IdSet Node::usages(const Layout& layout) const {
    std::vector<const Node*> steps;
    for (const Node* n = this; n; n = n->next()) steps.push_back(n);
    IdSet ids;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) addIds(ids, (*it)->properties.usages(layout));
    return ids;
}

}  // namespace keystone
