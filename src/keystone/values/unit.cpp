/*
 * Turns units into values and back: it retypes units, wraps plain contents, lists the ids a unit
 * refers to, and resolves a unit against a layout and a scope. A typed getter goes through read
 * and readValue; a literal or function preview is read in place, while a binding goes to
 * resolveVariable, which looks up its scope entry and lets applyPath run the path where the entry
 * allows one. A Resolution is handed down that recursion and carries the stack of entries in
 * progress, which stops cycles. VariableValue::getValue sits on top and picks the getter from the
 * declared type.
 */
#include "keystone/values/unit.hpp"

#include "keystone/actions/node.hpp"
#include "keystone/core/unexpected_error.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/values/methods.hpp"
#include "keystone/values/var_data.hpp"

#include <algorithm>

namespace keystone {

// ---------------------------------------------------------------- conversions

namespace {

// The unit form of a plain list or field map: each item a literal unit (of
// any kind, as units inside values are read), an absent item one holding nothing.
std::optional<Value> toUnitForm(const Value& value, ValueKind kind) {
    // Only two pairs convert, list to unitList and valueJson to unitJson; any other pair gives
    // none, which retype turns into a mismatch error. An absent item keeps its place, so a list of
    // three stays a list of three.
    if (kind == ValueKind::unitList && value.kind() == ValueKind::list) {
        UnitListValue out;
        for (const auto& item : value.listValue()) out.values.push_back(Unit::ofValue(item));
        return out;
    }
    if (kind == ValueKind::unitJson && value.kind() == ValueKind::valueJson) {
        UnitJsonValue out;
        for (const auto& [key, item] : value.valueJson().entries) out.value.entries.emplace_back(key, Unit::ofValue(item));
        return out;
    }
    return std::nullopt;
}

}  // namespace

Unit retype(const Unit& unit, ValueKind kind) {
    if (const auto* v = unit.valueUnit()) {
        // A unit without a value passes for any kind: an empty string unit retyped to integer
        // becomes an empty integer unit, with no error.
        if (v->value && v->value->kind() != kind) {
            if (auto converted = toUnitForm(*v->value, kind)) return Unit{ValueUnit{std::move(converted)}, kind};
            throwKindMismatch(kindName(kind), kindName(v->value->kind()));
        }
        // Works on a copy, because the content behind a unit can be shared with other units, and
        // clearing the read name below must not reach them.
        std::optional<Value> copy = v->value;
        // A new value of the kind carries the kind's own name.
        if (copy) std::visit([](auto& k) { k.runtimeType.reset(); }, static_cast<ValueVariant&>(*copy));
        return Unit{ValueUnit{std::move(copy)}, kind};
    }
    // For a binding or a function only the declared kind changes. The content is not checked
    // against it here, so a value of the wrong kind shows up only when the unit is read.
    Unit out = unit;
    out.kind = kind;
    return out;
}

std::optional<Value> toValueOpt(std::optional<std::string> v) {
    return v ? std::optional<Value>(StringValue{std::move(*v)}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<std::int64_t> v) {
    return v ? std::optional<Value>(IntegerValue{*v}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<double> v) {
    return v ? std::optional<Value>(DoubleValue{*v}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<bool> v) {
    return v ? std::optional<Value>(BooleanValue{*v}) : std::nullopt;
}
// A ColorValue can itself hold no colour, but an absent colour becomes no value at all here, so
// callers have one form of "none" to deal with.
std::optional<Value> toValueOpt(std::optional<Color> v) {
    return v ? std::optional<Value>(ColorValue{*v}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<DurationData> v) {
    return v ? std::optional<Value>(DurationValue{*v}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<sprig::DateTime> v) {
    return v ? std::optional<Value>(DateTimeValue{*v}) : std::nullopt;
}
std::optional<Value> toValueOpt(std::optional<FieldMap<std::optional<Value>>> v) {
    return v ? std::optional<Value>(ValueJsonValue{std::move(*v)}) : std::nullopt;
}

// The kind is set even when there is no content, so an empty optional string still gives a unit
// that declares itself a string. The same holds for the overloads below.
Unit toUnit(std::optional<std::string> v) { return Unit{ValueUnit{toValueOpt(std::move(v))}, ValueKind::string}; }
Unit toUnit(std::optional<std::int64_t> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::integer}; }
Unit toUnit(std::optional<double> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::double_}; }
Unit toUnit(std::optional<bool> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::boolean}; }
Unit toUnit(std::optional<Color> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::color}; }
Unit toUnit(std::optional<DurationData> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::duration}; }
Unit toUnit(std::optional<sprig::DateTime> v) { return Unit{ValueUnit{toValueOpt(v)}, ValueKind::dateTime}; }
// No toValueOpt overload takes a list of units, so the wrapping is done here. An empty vector
// gives a UnitListValue without items, while an absent one gives no value.
Unit toUnit(std::optional<std::vector<Unit>> v) {
    std::optional<Value> value;
    if (v) value = UnitListValue{std::move(*v)};
    return Unit{ValueUnit{std::move(value)}, ValueKind::unitList};
}

// ---------------------------------------------------------------- usages

namespace {

// Method ids are no layout records: a binding's usages leave them out.
constexpr std::string_view kFilteredPrefix = "method_";

}  // namespace

// A literal refers to nothing and a function answers with what its node reports. A binding gives
// its variable, the id of each path step and, by recursion, the ids used by the step's arguments:
// variable "a" with step "method_x" whose argument is bound to "b" gives "a" and "b".
std::vector<std::string> Unit::usages(const Layout& layout) const {
    if (valueUnit()) return {};
    if (const auto* f = functionUnit()) return f->node->usages(layout);
    const auto& var = *variableUnit();
    IdSet ids{var.variableId};
    for (const auto& path : var.paths) {
        addId(ids, path.pathId);
        for (const auto& binding : path.values) addIds(ids, binding.value.usages(layout));
    }
    // Runs after everything is collected, so it also drops such ids when they come in through the
    // arguments of a step.
    std::erase_if(ids, [](const std::string& id) { return id.starts_with(kFilteredPrefix); });
    return ids;
}

std::vector<std::string> VariableValue::usages(const Layout& layout) const { return value.usages(layout); }

// ---------------------------------------------------------------- resolution

namespace {

// What the caller asked for. It decides which scope entries may answer and whether type details
// reach the path; it never converts a value to the wanted kind.
enum class Accessor { value, string, integer, double_, boolean, color, duration, dateTime, list, type };

// The scope entries being resolved, so a binding that leads back to one of
// them (through a state variable's unit, an animation keyframe, or the units
// of a unit list or map) gives none instead of recursing without end.
struct Resolution {
    // The layout and scope are borrowed, and visiting points at entries inside the scope, so both
    // must outlive the Resolution and the scope must not be changed during a read.
    const Layout& layout;
    const Scope& scope;
    Brightness brightness = Brightness::light;
    std::vector<const VarData*> visiting;
};

// Marks an entry as being resolved for the lifetime of the guard.
class Visit {
public:
    Visit(Resolution& r, const VarData* entry) : r_(r) { r_.visiting.push_back(entry); }
    // Pops the last entry, which is the guard's own as long as guards end in reverse order of
    // their creation. Being a destructor, it also runs when a method or a kind check throws.
    ~Visit() { r_.visiting.pop_back(); }
    // A copied guard would pop twice for one push and unmark an entry that is still being
    // resolved.
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

private:
    Resolution& r_;
};

// Declared ahead because the functions below form a cycle: resolve calls resolveVariable, which
// comes back here through baseValue and keyframe.
std::optional<Value> resolve(const Unit& unit, Accessor a, const TypeDetails* type, Resolution& r);

// The base value of a unit: the preview value, the fixed value, or the binding's value.
std::optional<Value> baseValue(const Unit& unit, Resolution& r) {
    if (const auto* f = unit.functionUnit()) return f->uiValue;
    if (const auto* v = unit.valueUnit()) return v->value;
    // The inner binding is read with Accessor::value and without type details, whatever the outer
    // read asked for, so it gives the value in the kind it has.
    return resolve(unit, Accessor::value, nullptr, r);
}

std::optional<Value> applyPath(std::optional<Value> v, const VariableUnit& unit, const TypeDetails* type,
                               Resolution& r) {
    // Each step works on the result of the one before, and the kind of that result picks the
    // method table. If the first step turns a string into an integer, the second is looked up
    // among the integer methods.
    for (std::size_t step = 0; step < unit.paths.size(); ++step) {
        // The methods take the value dereferenced, so a step that gives none ends the path here.
        if (!v) return v;
        const VariablePath& path = unit.paths[step];
        switch (v->kind()) {
            case ValueKind::string: {
                // The declared type describes the starting value only. It can therefore send just
                // the first step to the enum methods; a string met at a later step is treated as a
                // plain string.
                auto vt = type ? type->valueType() : std::nullopt;
                if (step == 0 && vt == ValueType::enums)
                    v = Methods::find(Methods::enumMethods(), path.pathId).value(*v, path.values, &r.layout, type);
                else
                    v = Methods::find(Methods::stringMethods(), path.pathId).value(*v, path.values);
                break;
            }
            case ValueKind::double_: v = Methods::find(Methods::doubleMethods(), path.pathId).value(*v, path.values); break;
            case ValueKind::integer: v = Methods::find(Methods::intMethods(), path.pathId).value(*v, path.values); break;
            case ValueKind::boolean: v = Methods::find(Methods::boolMethods(), path.pathId).value(*v, path.values); break;
            // The step's id is not looked at: any step on a unit map replaces its units by their
            // base values. The result is a plain field map, which later steps pass on unchanged.
            case ValueKind::unitJson: {
                FieldMap<std::optional<Value>> fields;
                for (const auto& [id, u] : v->unitJson()) fields.entries.emplace_back(id, baseValue(u, r));
                v = ValueJsonValue{std::move(fields)};
                break;
            }
            // Same as for the map. An item that leads back to an entry being resolved becomes an
            // absent item, so the list keeps its length.
            case ValueKind::unitList: {
                std::vector<std::optional<Value>> items;
                for (const auto& u : v->unitListValue()) items.push_back(baseValue(u, r));
                v = ListValue{std::move(items)};
                break;
            }
            default: break;  // lists, colours, durations, date-times and JSON pass unchanged
        }
    }
    return v;
}

// Value and colour reads run the path without type details, so a string met there goes to the
// string methods even at the first step.
bool isTyped(Accessor a) { return a != Accessor::value && a != Accessor::color; }

std::optional<Value> keyframe(const Action& action, Accessor a, Resolution& r) {
    // Stored data may hold a track without keyframes: it gives no value, so
    // the bound property falls back instead of failing its element.
    if (action.keys.empty()) return std::nullopt;
    const Unit& key = action.defaultKey().value;
    if (const auto* f = key.functionUnit()) return f->uiValue;
    if (const auto* v = key.valueUnit()) return v->value;
    // Unlike baseValue, this passes the accessor on, so a colour read can reach a colour style
    // through a keyframe's binding.
    return resolve(key, a, nullptr, r);
}

std::optional<Value> resolveVariable(const VariableUnit& unit, Accessor a, const TypeDetails* type, Resolution& r) {
    // The first entry with the id wins, so where two entries share an id the earlier one hides the
    // later. An id that is not in the scope gives none, not an error.
    const VarData* entry = nullptr;
    for (const auto& e : r.scope)
        if (e.id() == unit.variableId) {
            entry = &e;
            break;
        }
    if (!entry) return std::nullopt;
    // Entries are compared by address. With "a" bound to "b" and "b" bound to "a", reading "a"
    // marks both, meets "a" again and gives none.
    if (std::find(r.visiting.begin(), r.visiting.end(), entry) != r.visiting.end()) return std::nullopt;
    // The entry stays marked while its path runs: the units of a unit list or
    // map may lead back to it too.
    Visit visit(r, entry);
    const TypeDetails* pathType = isTyped(a) ? type : nullptr;

    // A state variable holds a unit, which may be a binding itself, so it is resolved first and
    // the path of this binding runs on the outcome. Element variables and parameters below hold
    // their value directly.
    if (const auto* d = std::get_if<VariableData>(&entry->variant()))
        return applyPath(baseValue(d->variable.value, r), unit, pathType, r);
    if (const auto* d = std::get_if<ElementVariableData>(&entry->variant()))
        return applyPath(d->variable.value, unit, pathType, r);
    if (const auto* d = std::get_if<ParameterData>(&entry->variant())) {
        // An untyped read takes the parameter's value as it stands; the path runs for the other
        // accessors only.
        if (a == Accessor::value) return d->parameter.value;
        return applyPath(d->parameter.value, unit, pathType, r);
    }
    if (const auto* d = std::get_if<AnimationData>(&entry->variant())) {
        // An animation answers an untyped read or one of its own type. An integer animation asked
        // for a double gives none, since nothing is converted, and the binding's path is not run.
        AnimationValueType t = d->action.type;
        bool matches = a == Accessor::value || (a == Accessor::integer && t == AnimationValueType::integer) ||
                       (a == Accessor::double_ && t == AnimationValueType::double_) ||
                       (a == Accessor::color && t == AnimationValueType::color);
        if (!matches || d->action.keys.empty()) return std::nullopt;
        return keyframe(d->action, a, r);
    }
    // The remaining alternative is fetched without a test, and std::get throws if the entry holds
    // another one, so a new kind of scope entry needs its own branch above this line.
    const auto& style = std::get<ColorStyleData>(entry->variant()).colorStyle;
    if (a != Accessor::color) return std::nullopt;
    return ColorValue{r.brightness == Brightness::light ? style.light : style.dark};
}

// A literal's value or a function's preview value, where it lies; null for a binding.
const std::optional<Value>* fixedValue(const Unit& unit) {
    // There are two levels of absence: a null pointer means the unit is a binding, while a pointer
    // to an empty optional means a fixed unit without a value. The pointer leads into the unit and
    // must not outlive it.
    if (const auto* v = unit.valueUnit()) return &v->value;
    if (const auto* f = unit.functionUnit()) return &f->uiValue;
    return nullptr;
}

std::optional<Value> resolve(const Unit& unit, Accessor a, const TypeDetails* type, Resolution& r) {
    if (const auto* fixed = fixedValue(unit)) return *fixed;
    return resolveVariable(*unit.variableUnit(), a, type, r);
}

// The value a typed read of the unit sees. A literal or a function's preview
// value is read where it lies (most reads are of literals, and copying one
// first was the larger part of a read); a binding's is resolved into `held`.
const Value* readValue(const Unit& unit, Accessor a, const Layout& layout, const Scope& scope, const TypeDetails* type,
                       Brightness brightness, std::optional<Value>& held) {
    // The result points into the unit or into `held`, so both must outlive its use. `held` stays
    // empty for a fixed unit, which is how read tells the two cases apart.
    const std::optional<Value>* in = fixedValue(unit);
    if (!in) {
        Resolution r{layout, scope, brightness, {}};
        held = resolveVariable(*unit.variableUnit(), a, type, r);
        in = &held;
    }
    return *in ? &**in : nullptr;
}

// The content of the kind `K` the unit gives, through `get`; none for an
// absent value, TypeMismatchError for a value of another kind.
template <typename K, typename Get>
auto read(const Unit& unit, Accessor a, const Layout& layout, const Scope& scope, const TypeDetails* type,
          Brightness brightness, Get get) -> std::optional<std::decay_t<decltype(get(std::declval<const K&>()))>> {
    std::optional<Value> held;
    const Value* v = readValue(unit, a, layout, scope, type, brightness, held);
    if (!v) return std::nullopt;
    // The kind is checked before anything is taken out. Casting away const below is valid only
    // because the content then lies in `held`, a local that is not const.
    const K& content = v->as<K>();
    // A resolved binding's value belongs to this read alone: moved out, not copied.
    if (held) return get(std::move(const_cast<K&>(content)));
    // Here the content still belongs to the unit, whose block other units may share, so it is
    // copied.
    return get(content);
}

// A kind's content: copied from a value that stays, moved from one that goes.
constexpr auto contentOf = [](auto&& kind) { return std::forward<decltype(kind)>(kind).value; };

}  // namespace

std::optional<Value> Unit::getValue(const Layout& layout, const Scope& scope) const {
    // The brightness has no effect on this read: colour styles answer only to Accessor::color, and
    // that accessor is never reached from an untyped read. The typed getters other than getColor
    // pass light for the same reason.
    Resolution r{layout, scope, Brightness::light, {}};
    return resolve(*this, Accessor::value, nullptr, r);
}

// Enum fields are read here too, as their values are strings; only the type details make the path
// begin with the enum methods.
std::optional<std::string> Unit::getString(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<StringValue>(*this, Accessor::string, layout, scope, type, Brightness::light, contentOf);
}

// Number kinds are not converted into each other: a unit that gives the double 3.0 raises a
// mismatch here.
std::optional<std::int64_t> Unit::getInteger(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<IntegerValue>(*this, Accessor::integer, layout, scope, type, Brightness::light, contentOf);
}

std::optional<double> Unit::getDouble(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<DoubleValue>(*this, Accessor::double_, layout, scope, type, Brightness::light, contentOf);
}

std::optional<bool> Unit::getBool(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<BooleanValue>(*this, Accessor::boolean, layout, scope, type, Brightness::light, contentOf);
}

std::optional<Color> Unit::getColor(const Layout& layout, const Scope& scope, Brightness brightness) const {
    auto v = read<ColorValue>(*this, Accessor::color, layout, scope, nullptr, brightness, contentOf);
    // The read gives an optional around the optional colour of ColorValue; no value and a value
    // without a colour both come out as none.
    return v ? *v : std::nullopt;
}

std::optional<DurationData> Unit::getDuration(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<DurationValue>(*this, Accessor::duration, layout, scope, type, Brightness::light, contentOf);
}

std::optional<sprig::DateTime> Unit::getDateTime(const Layout& layout, const Scope& scope,
                                                 const TypeDetails* type) const {
    return read<DateTimeValue>(*this, Accessor::dateTime, layout, scope, type, Brightness::light, contentOf);
}

// Accepts a unit list only. A path step turns a unit list into a plain list, so a binding with
// such a step raises a mismatch here.
std::optional<std::vector<Unit>> Unit::getList(const Layout& layout, const Scope& scope, const TypeDetails* type) const {
    return read<UnitListValue>(*this, Accessor::list, layout, scope, type, Brightness::light,
                               [](auto&& list) { return std::forward<decltype(list)>(list).values; });
}

std::optional<FieldMap<std::optional<Value>>> Unit::getType(const Layout& layout, const Scope& scope,
                                                            const TypeDetails* type) const {
    return read<ValueJsonValue>(*this, Accessor::type, layout, scope, type, Brightness::light, contentOf);
}

// ---------------------------------------------------------------- arguments

std::optional<Value> VariableValue::getValue(const Layout& layout, const Scope& scope, const TypeDetails& type,
                                             Brightness brightness) const {
    // The fixed value, or the preview value of a function; none for a binding.
    auto literal = [&]() -> const std::optional<Value>* {
        if (const auto* v = value.valueUnit()) return &v->value;
        if (const auto* f = value.functionUnit()) return &f->uiValue;
        return nullptr;
    };
    if (type.list()) {
        std::optional<std::vector<Unit>> items;
        if (const auto* lit = literal()) {
            if (*lit) items = (*lit)->unitListValue();
        } else {
            items = value.getList(layout, scope, &type);
        }
        // Absent and empty stay apart: a literal without a value gives none, while a list without
        // items gives a UnitListValue holding nothing.
        if (!items) return std::nullopt;
        return UnitListValue{std::move(*items)};
    }
    // List and function types have to be dealt with before the next line, which dereferences
    // normal() without a test.
    if (type.function()) throw UnexpectedError();
    ValueType vt = type.normal()->type;
    if (vt == ValueType::file) return std::nullopt;
    if (const auto* lit = literal()) {
        if (!*lit) return std::nullopt;
        const Value& v = **lit;
        // The value is built anew from its content, so a read name in runtimeType is left behind,
        // and as<> rejects a literal of another kind than the declared type.
        switch (vt) {
            case ValueType::string:
            case ValueType::enums: return StringValue{v.as<StringValue>().value};
            case ValueType::integer: return IntegerValue{v.as<IntegerValue>().value};
            case ValueType::double_: return DoubleValue{v.as<DoubleValue>().value};
            case ValueType::boolean: return BooleanValue{v.as<BooleanValue>().value};
            case ValueType::dateTime: return DateTimeValue{v.as<DateTimeValue>().value};
            case ValueType::duration: return DurationValue{v.as<DurationValue>().value};
            case ValueType::color: {
                const auto& c = v.as<ColorValue>().value;
                return c ? std::optional<Value>(ColorValue{c}) : std::nullopt;
            }
            case ValueType::type: return ValueJsonValue{v.as<ValueJsonValue>().value};
            case ValueType::file: return std::nullopt;
        }
        return std::nullopt;
    }
    // For a binding the declared type picks the getter, which resolves the unit and checks the
    // kind. Brightness matters for colours only.
    switch (vt) {
        case ValueType::string:
        case ValueType::enums: return toValueOpt(value.getString(layout, scope, &type));
        case ValueType::integer: return toValueOpt(value.getInteger(layout, scope, &type));
        case ValueType::double_: return toValueOpt(value.getDouble(layout, scope, &type));
        case ValueType::boolean: return toValueOpt(value.getBool(layout, scope, &type));
        case ValueType::dateTime: return toValueOpt(value.getDateTime(layout, scope, &type));
        case ValueType::duration: return toValueOpt(value.getDuration(layout, scope, &type));
        case ValueType::color: return toValueOpt(value.getColor(layout, scope, brightness));
        case ValueType::type: return toValueOpt(value.getType(layout, scope, &type));
        case ValueType::file: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace keystone
