#pragma once
// Literal values and the bindable units that hold them. The two are mutually
// recursive (a unit list value holds units, a unit holds a value), so they
// live in one header; a function unit holds its action chain through a Box
// whose pointee is complete only in the translation units that need it.

#include "keystone/values/box.hpp"
#include "keystone/values/color.hpp"
#include "keystone/values/enum_table.hpp"
#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace keystone {

struct Unit;
struct Node;
class VarData;
struct TypeDetails;
struct Layout;
using Scope = std::vector<VarData>;

enum class Brightness { light, dark };

// ---------------------------------------------------------------- durations

enum class DurationUnit { microseconds, milliseconds, seconds, minutes, hours, days };
inline constexpr EnumTable<DurationUnit, 6> kDurationUnitNames{
    "DurationUnit", {"microseconds", "milliseconds", "seconds", "minutes", "hours", "days"}};
std::int64_t durationUnitMicros(DurationUnit unit);

struct DurationData {
    std::int64_t duration = 0;  // microseconds
    DurationUnit unit = DurationUnit::microseconds;

    bool operator==(const DurationData&) const = default;

    // The duration as a whole number of its unit, truncated toward zero.
    std::int64_t durationValue() const;
    // `n` of the unit; throws std::out_of_range when that leaves 64 bits.
    DurationData setDuration(std::int64_t n) const;
};

// ---------------------------------------------------------------- fields

// A map from text key that keeps the order it was read in (so it is written
// back the same way) and compares as a map, whatever the order.
template <typename T>
struct FieldMap {
    std::vector<std::pair<std::string, T>> entries;

    const T* find(std::string_view key) const {
        for (const auto& [k, v] : entries)
            if (k == key) return &v;
        return nullptr;
    }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

    bool operator==(const FieldMap& other) const {
        if (entries.size() != other.entries.size()) return false;
        for (const auto& [k, v] : entries) {
            const T* o = other.find(k);
            if (!o || !(*o == v)) return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------- values

enum class ValueKind { string, integer, double_, boolean, dateTime, duration, color, list, unitList, valueJson, unitJson, json };
inline constexpr EnumTable<ValueKind, 12> kValueKindNames{
    "Value",
    {"string", "integer", "double", "boolean", "dateTime", "duration", "color", "list", "unitList", "valueJson",
     "unitJson", "json"}};

class Value;

// The discriminator a kind was read with on its own, when it is not the kind's
// own name. It is rare, so it is kept behind a pointer: an inline optional
// text would widen every value, and with it every unit of every element.
class ReadName {
public:
    ReadName() = default;
    ReadName(std::nullopt_t) {}  // NOLINT: none, like an optional
    ReadName(std::optional<std::string> name)  // NOLINT
        : name_(name ? std::make_unique<std::string>(std::move(*name)) : nullptr) {}
    template <typename S>
        requires std::is_constructible_v<std::string, S>
    ReadName(S&& name) : name_(std::make_unique<std::string>(std::forward<S>(name))) {}  // NOLINT
    ReadName(const ReadName& other) : name_(other.name_ ? std::make_unique<std::string>(*other.name_) : nullptr) {}
    ReadName(ReadName&&) noexcept = default;
    ReadName& operator=(const ReadName& other) {
        if (this != &other) name_ = other.name_ ? std::make_unique<std::string>(*other.name_) : nullptr;
        return *this;
    }
    ReadName& operator=(ReadName&&) noexcept = default;
    ~ReadName() = default;

    explicit operator bool() const noexcept { return name_ != nullptr; }
    const std::string& operator*() const { return *name_; }
    void reset() noexcept { name_.reset(); }

private:
    std::unique_ptr<std::string> name_;
};

// Each kind keeps the discriminator it was read with when read on its own;
// none means the kind's own name. It takes no part in equality.
struct StringValue {
    std::string value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const StringValue& o) const { return value == o.value; }
};
struct IntegerValue {
    std::int64_t value = 0;
    ReadName runtimeType = std::nullopt;
    bool operator==(const IntegerValue& o) const { return value == o.value; }
};
struct DoubleValue {
    double value = 0;
    ReadName runtimeType = std::nullopt;
    bool operator==(const DoubleValue& o) const;
};
struct BooleanValue {
    bool value = false;
    ReadName runtimeType = std::nullopt;
    bool operator==(const BooleanValue& o) const { return value == o.value; }
};
struct DateTimeValue {
    sprig::DateTime value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const DateTimeValue& o) const { return value == o.value; }
};
struct DurationValue {
    DurationData value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const DurationValue& o) const { return value == o.value; }
};
struct ColorValue {
    std::optional<Color> value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const ColorValue& o) const { return value == o.value; }
};
struct ListValue {
    std::vector<std::optional<Value>> values;
    ReadName runtimeType = std::nullopt;
    bool operator==(const ListValue& o) const;
};
struct UnitListValue {
    std::vector<Unit> values;
    ReadName runtimeType = std::nullopt;
    bool operator==(const UnitListValue& o) const;
};
struct ValueJsonValue {
    FieldMap<std::optional<Value>> value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const ValueJsonValue& o) const;
};
struct UnitJsonValue {
    FieldMap<Unit> value;
    ReadName runtimeType = std::nullopt;
    bool operator==(const UnitJsonValue& o) const;
};
struct JsonValue {
    sprig::Json value = sprig::Json::object();  // an object, kept as read
    ReadName runtimeType = std::nullopt;
    bool operator==(const JsonValue& o) const;
};

using ValueVariant = std::variant<StringValue, IntegerValue, DoubleValue, BooleanValue, DateTimeValue, DurationValue,
                                  ColorValue, ListValue, UnitListValue, ValueJsonValue, UnitJsonValue, JsonValue>;

// The kind-mismatch error of content accessors and typed reads.
class TypeMismatchError : public std::logic_error {
public:
    explicit TypeMismatchError(const std::string& message) : std::logic_error(message) {}
};

class Value : public ValueVariant {
public:
    using ValueVariant::ValueVariant;
    using ValueVariant::operator=;

    ValueKind kind() const { return static_cast<ValueKind>(index()); }
    const ValueVariant& variant() const { return *this; }

    template <typename K>
    bool is() const { return std::holds_alternative<K>(variant()); }
    template <typename K>
    const K* getIf() const { return std::get_if<K>(&variant()); }
    // The kind's content, or TypeMismatchError.
    template <typename K>
    const K& as() const;

    // Content accessors for a value known to be of one kind.
    const FieldMap<std::optional<Value>>& valueJson() const { return as<ValueJsonValue>().value; }
    const std::vector<std::optional<Value>>& listValue() const { return as<ListValue>().values; }
    const std::vector<Unit>& unitListValue() const { return as<UnitListValue>().values; }
    const FieldMap<Unit>& unitJson() const { return as<UnitJsonValue>().value; }

    bool operator==(const Value& other) const {
        return static_cast<const ValueVariant&>(*this) == static_cast<const ValueVariant&>(other);
    }
};

std::string_view kindName(ValueKind kind);
[[noreturn]] void throwKindMismatch(std::string_view expected, std::string_view got);

template <typename K>
const K& Value::as() const {
    if (const K* k = getIf<K>()) return *k;
    // Index of K in the variant, for its name.
    constexpr std::size_t idx = []<std::size_t... I>(std::index_sequence<I...>) {
        std::size_t r = 0;
        (void)((std::is_same_v<K, std::variant_alternative_t<I, ValueVariant>> ? (r = I, true) : false) || ...);
        return r;
    }(std::make_index_sequence<std::variant_size_v<ValueVariant>>{});
    throwKindMismatch(kindName(static_cast<ValueKind>(idx)), kindName(kind()));
}

// A `string` value of a text.
Value toValue(std::string text);

// JSON of values: the content key, then "runtimeType".
sprig::Json toJson(const Value& value);
sprig::Json toJson(const std::optional<Value>& value);  // null when absent
Value valueFromJson(const sprig::Json& json, int depth = 0);
std::optional<Value> optValueFromJson(const sprig::Json& json, int depth = 0);  // null: absent

// Reading one kind on its own: "runtimeType" optional and kept as given.
template <typename K>
K kindFromJson(const sprig::Json& json, int depth = 0);

// The number text of doubles as a JSON converter.
sprig::Json doubleToJson(double value);
double doubleFromJson(const sprig::Json& v, std::string_view key);
// Colours as "#AARRGGBB" text.
sprig::Json colorToJson(const Color& color);
Color colorFromJson(const sprig::Json& v, std::string_view key);

// ---------------------------------------------------------------- units

struct VariableValue;

// One method step of a variable binding.
struct VariablePath {
    std::string pathId;
    std::vector<VariableValue> values;
    bool operator==(const VariablePath& other) const;
};

struct ValueUnit {
    std::optional<Value> value;
    bool operator==(const ValueUnit&) const = default;
};

struct VariableUnit {
    std::string variableId;
    std::vector<VariablePath> paths;
    bool operator==(const VariableUnit&) const = default;
};

struct FunctionUnit {
    std::string name;
    std::optional<std::string> description;
    Box<Node> node;  // first step of the chain
    std::optional<Value> uiValue;

    FunctionUnit(std::string name, std::optional<std::string> description, Node node, std::optional<Value> uiValue);
    FunctionUnit(const FunctionUnit&);
    FunctionUnit(FunctionUnit&&) noexcept;
    FunctionUnit& operator=(const FunctionUnit&);
    FunctionUnit& operator=(FunctionUnit&&) noexcept;
    ~FunctionUnit();
    bool operator==(const FunctionUnit& other) const;
};

// A function unit lives boxed: it is rare and large, and inline it would size
// every unit of every element record.
using UnitContent = std::variant<ValueUnit, VariableUnit, Box<FunctionUnit>>;

// A unit's content is shared by its copies and never changed in place (a
// unit changes by being replaced), so a copy costs a reference count and an
// element record holds its dozens of units at two words each. A value unit
// without a value, what most units of an element hold, holds nothing at all.
struct Unit {
    Unit() = default;
    Unit(UnitContent content, std::optional<ValueKind> kind = std::nullopt);  // NOLINT: like the content
    Unit(const Unit& other) noexcept;
    Unit(Unit&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)), kind(other.kind) {}
    Unit& operator=(const Unit& other) noexcept;
    Unit& operator=(Unit&& other) noexcept;
    ~Unit();

    bool operator==(const Unit& other) const;

    // Defined below VariableValue: destroying a unit's content needs it complete.
    static Unit ofValue(std::optional<Value> value, std::optional<ValueKind> kind = std::nullopt);
    static Unit ofVariable(std::string variableId);
    static Unit ofVariable(std::string variableId, std::vector<VariablePath> paths,
                           std::optional<ValueKind> kind = std::nullopt);

    const UnitContent& content() const;
    const ValueUnit* valueUnit() const { return std::get_if<ValueUnit>(&content()); }
    const VariableUnit* variableUnit() const { return std::get_if<VariableUnit>(&content()); }
    const FunctionUnit* functionUnit() const {
        const auto* f = std::get_if<Box<FunctionUnit>>(&content());
        return f ? f->operator->() : nullptr;
    }

    // True exactly for a value unit without a value.
    bool isNull() const { return !shared_; }
    std::vector<std::string> usages(const Layout& layout) const;

    // Typed accessors: none for an absent value, TypeMismatchError for a value of
    // another kind. A variable unit resolves its binding against the scope.
    std::optional<Value> getValue(const Layout& layout, const Scope& scope) const;
    std::optional<std::string> getString(const Layout& layout, const Scope& scope,
                                         const TypeDetails* type = nullptr) const;
    std::optional<std::int64_t> getInteger(const Layout& layout, const Scope& scope,
                                           const TypeDetails* type = nullptr) const;
    std::optional<double> getDouble(const Layout& layout, const Scope& scope, const TypeDetails* type = nullptr) const;
    std::optional<bool> getBool(const Layout& layout, const Scope& scope, const TypeDetails* type = nullptr) const;
    std::optional<Color> getColor(const Layout& layout, const Scope& scope, Brightness brightness) const;
    std::optional<DurationData> getDuration(const Layout& layout, const Scope& scope,
                                            const TypeDetails* type = nullptr) const;
    std::optional<sprig::DateTime> getDateTime(const Layout& layout, const Scope& scope,
                                               const TypeDetails* type = nullptr) const;
    std::optional<std::vector<Unit>> getList(const Layout& layout, const Scope& scope,
                                             const TypeDetails* type = nullptr) const;
    std::optional<FieldMap<std::optional<Value>>> getType(const Layout& layout, const Scope& scope,
                                                          const TypeDetails* type = nullptr) const;

private:
    struct Shared;
    Shared* shared_ = nullptr;  // none: a value unit without a value

public:
    // The declared kind; none: any value.
    std::optional<ValueKind> kind;
};

// An argument: the unit that fills the parameter with this id.
struct VariableValue {
    std::string id;
    Unit value;

    bool operator==(const VariableValue&) const = default;

    sprig::Json toJson() const;
    static VariableValue fromJson(const sprig::Json& json, int depth = 0);

    std::optional<Value> getValue(const Layout& layout, const Scope& scope, const TypeDetails& type,
                                  Brightness brightness) const;
    std::vector<std::string> usages(const Layout& layout) const;
};

inline bool VariablePath::operator==(const VariablePath& o) const { return pathId == o.pathId && values == o.values; }

struct Unit::Shared {
    std::atomic<std::size_t> references{1};
    UnitContent content;
};

inline Unit::Unit(const Unit& other) noexcept : shared_(other.shared_), kind(other.kind) {
    if (shared_) shared_->references.fetch_add(1, std::memory_order_relaxed);
}
inline Unit& Unit::operator=(const Unit& other) noexcept {
    Unit copy(other);
    return *this = std::move(copy);
}
inline Unit& Unit::operator=(Unit&& other) noexcept {
    if (this != &other) {
        Unit gone(std::move(*this));
        shared_ = std::exchange(other.shared_, nullptr);
        kind = other.kind;
    }
    return *this;
}
inline Unit::~Unit() {
    if (shared_ && shared_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
}
inline const UnitContent& Unit::content() const {
    static const UnitContent none = ValueUnit{};
    return shared_ ? shared_->content : none;
}
inline bool Unit::operator==(const Unit& other) const {
    if (kind != other.kind) return false;
    if (shared_ == other.shared_) return true;
    return shared_ && other.shared_ && shared_->content == other.shared_->content;
}

inline Unit Unit::ofValue(std::optional<Value> value, std::optional<ValueKind> kind) {
    return Unit{ValueUnit{std::move(value)}, kind};
}
inline Unit Unit::ofVariable(std::string variableId) { return ofVariable(std::move(variableId), {}); }
inline Unit Unit::ofVariable(std::string variableId, std::vector<VariablePath> paths, std::optional<ValueKind> kind) {
    return Unit{VariableUnit{std::move(variableId), std::move(paths)}, kind};
}

// JSON of units; the reader gives the unit the declared kind `kind` and checks
// a fixed value against it.
sprig::Json toJson(const Unit& unit);
Unit unitFromJson(const sprig::Json& json, std::optional<ValueKind> kind, int depth = 0);

// The nine converters: one reads units of any value, the others units of one kind.
struct UnitConverter {
    static Unit fromJson(const sprig::Json& json, int depth = 0) { return unitFromJson(json, std::nullopt, depth); }
    static sprig::Json toJson(const Unit& unit) { return keystone::toJson(unit); }
};
template <ValueKind K>
struct KindUnitConverter {
    static constexpr ValueKind kind = K;
    static Unit fromJson(const sprig::Json& json, int depth = 0) { return unitFromJson(json, K, depth); }
    static sprig::Json toJson(const Unit& unit) { return keystone::toJson(unit); }
};
using StringUnitConverter = KindUnitConverter<ValueKind::string>;
using IntegerUnitConverter = KindUnitConverter<ValueKind::integer>;
using DoubleUnitConverter = KindUnitConverter<ValueKind::double_>;
using BooleanUnitConverter = KindUnitConverter<ValueKind::boolean>;
using ColorUnitConverter = KindUnitConverter<ValueKind::color>;
using DurationUnitConverter = KindUnitConverter<ValueKind::duration>;
using ListUnitConverter = KindUnitConverter<ValueKind::list>;
using UnitListUnitConverter = KindUnitConverter<ValueKind::unitList>;

// Deferred definitions that need every type of this header complete.
inline bool ListValue::operator==(const ListValue& o) const { return values == o.values; }
inline bool UnitListValue::operator==(const UnitListValue& o) const { return values == o.values; }
inline bool ValueJsonValue::operator==(const ValueJsonValue& o) const { return value == o.value; }
inline bool UnitJsonValue::operator==(const UnitJsonValue& o) const { return value == o.value; }

}  // namespace keystone
