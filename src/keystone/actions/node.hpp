#pragma once
// Action chains: a step (`Node`) holds the data of its kind and the next step;
// condition, loop and parallel steps hold further chains. Chains are stored
// data: read, compared, written back and searched for the ids they use.

#include "keystone/elements/animation_action.hpp"
#include "keystone/elements/conditional.hpp"
#include "keystone/values/type_details.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace keystone {

struct Node;

enum class NodeType {
    clipboard, condition, dialog, kvStorage, launchUrl, loop, navigation, parallel, returnValue, setTheme,
    setVariable, widgetAnimation
};
inline constexpr EnumTable<NodeType, 12> kNodeTypeNames{
    "NodeType",
    {"clipboard", "condition", "dialog", "kvStorage", "launchUrl", "loop", "navigation", "parallel", "returnValue",
     "setTheme", "setVariable", "widgetAnimation"}};

enum class KVStorageType { string, integer, double_, boolean };
inline constexpr EnumTable<KVStorageType, 4> kKVStorageTypeNames{"KVStorageType",
                                                                 {"string", "integer", "double", "boolean"}};

enum class ThemeMode { system, light, dark };
inline constexpr EnumTable<ThemeMode, 3> kThemeModeNames{"ThemeMode", {"system", "light", "dark"}};

// ---------------------------------------------------------------- plain steps

struct ClipboardNode {
    Unit value;  // text
    bool operator==(const ClipboardNode&) const = default;
};

struct DialogNode {
    std::optional<std::string> componentId;
    std::vector<VariableValue> values;
    Unit barrierColor;        // colour
    Unit barrierDismissible;  // boolean
    bool operator==(const DialogNode&) const = default;
};

struct GetFromKVStorageNode {
    std::string varName;
    KVStorageType type = KVStorageType::string;
    Unit key;
    bool operator==(const GetFromKVStorageNode&) const = default;
};
struct SetToKVStorageNode {
    KVStorageType type = KVStorageType::string;
    Unit key;
    Unit value;
    bool operator==(const SetToKVStorageNode&) const = default;
};
struct RemoveFromKVStorageNode {
    Unit key;
    bool operator==(const RemoveFromKVStorageNode&) const = default;
};
using KVStorageNode = std::variant<GetFromKVStorageNode, SetToKVStorageNode, RemoveFromKVStorageNode>;

struct LaunchUrlNode {
    Unit url;  // text
    bool operator==(const LaunchUrlNode&) const = default;
};

struct PushNavigationNode {
    std::optional<std::string> pageId;
    std::vector<VariableValue> values;
    bool replace = false;
    bool operator==(const PushNavigationNode&) const = default;
};
struct PopNavigationNode {
    bool operator==(const PopNavigationNode&) const = default;
};
using NavigationNode = std::variant<PushNavigationNode, PopNavigationNode>;

struct ReturnNode {
    Unit value;
    TypeDetails type;
    bool operator==(const ReturnNode&) const = default;
};

struct SetThemeNode {
    ThemeMode theme = ThemeMode::system;
    bool operator==(const SetThemeNode&) const = default;
};

struct SetVariableNode {
    std::optional<std::string> variableId;
    Unit value;
    bool operator==(const SetVariableNode&) const = default;
};

struct WidgetAnimationNode {
    std::optional<std::string> elementId;
    AnimationControlType controlType = AnimationControlType::play;
    bool operator==(const WidgetAnimationNode&) const = default;
};

// ---------------------------------------------------------------- steps with chains

struct ConditionBranch {
    Conditional condition;
    std::optional<Box<Node>> node;
    bool operator==(const ConditionBranch&) const = default;
};
struct ConditionNode {
    std::vector<ConditionBranch> conditions;
    std::optional<Box<Node>> elseNode;
    bool operator==(const ConditionNode&) const = default;
};

struct WhileLoopNode {
    Conditional condition;
    std::optional<Box<Node>> node;
    bool operator==(const WhileLoopNode&) const = default;
};
struct ForLoopNode {
    std::string varName;
    Unit start;     // integer
    Unit end;       // integer
    Unit step;      // integer
    Unit increase;  // boolean
    std::optional<Box<Node>> node;
    bool operator==(const ForLoopNode&) const = default;
};
struct ListLoopNode {
    std::string varName;
    TypeDetails type;
    Unit list;  // list
    std::optional<Box<Node>> node;
    bool operator==(const ListLoopNode&) const = default;
};
using LoopNode = std::variant<WhileLoopNode, ForLoopNode, ListLoopNode>;

struct ParallelNode {
    std::vector<Node> nodes;
    bool operator==(const ParallelNode& other) const;
};

// ---------------------------------------------------------------- envelope and step

// The data of one step's kind; the alternative is the member, in NodeType order.
using NodePropertiesVariant =
    std::variant<ClipboardNode, ConditionNode, DialogNode, KVStorageNode, LaunchUrlNode, LoopNode, NavigationNode,
                 ParallelNode, ReturnNode, SetThemeNode, SetVariableNode, WidgetAnimationNode>;

struct NodeProperties {
    NodePropertiesVariant properties;

    bool operator==(const NodeProperties&) const = default;

    // The member's kind (its JSON discriminator).
    NodeType member() const { return static_cast<NodeType>(properties.index()); }

    sprig::Json toJson() const;
    static NodeProperties fromJson(const sprig::Json& json, int depth = 0);
    IdSet usages(const Layout& layout) const;
};

// A step and, through `child`, the rest of its chain. A chain has no length
// limit: it is read, written, copied, compared and freed step by step, and
// only the chains that steps hold inside (conditions, loops, parallel steps)
// nest and count toward the depth limit of readers.
struct Node {
    std::string id;
    std::string name;
    NodeType type = NodeType::clipboard;
    std::optional<Box<Node>> child;  // the next step
    NodeProperties properties;

    Node() = default;
    Node(std::string id, std::string name, NodeType type, std::optional<Box<Node>> child, NodeProperties properties);
    Node(const Node& other);
    Node(Node&& other) noexcept = default;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept = default;
    ~Node();

    bool operator==(const Node& other) const;

    // The next step; null for the last one.
    const Node* next() const { return child && *child ? &**child : nullptr; }

    sprig::Json toJson() const;
    static Node fromJson(const sprig::Json& json, int depth = 0);
    // The ids the chain from this step on refers to; later steps come first.
    IdSet usages(const Layout& layout) const;
};

inline bool ParallelNode::operator==(const ParallelNode& other) const { return nodes == other.nodes; }

}  // namespace keystone
