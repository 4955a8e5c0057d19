// The records of the form-input kinds: their JSON inside the core union, the
// records of new elements, reading failures, usages and the kind operations.

#include "keystone/elements/component.hpp"
#include "keystone/elements/core_properties.hpp"
#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/element.hpp"
#include "keystone/layout/layout.hpp"
#include "sprig/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace keystone;
using sprig::Json;

namespace {

// Keeps the object's own order, so comparing the result with a list checks order as well as
// presence. The expected lists are not alphabetical and hold only while Json keeps insertion
// order.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// "Disabled Active Color" -> "disabledActiveColor": each unit of a bound
// record is bound to the variable named after its usage title.
std::string camel(std::string_view title) {
    // A space is dropped and raises the flag that capitalises the next character. "Min Lines"
    // gives m, i, n, then the space sets the flag, so L stays a capital: minLines.
    std::string out;
    bool up = false;
    for (char c : title) {
        if (c == ' ') {
            up = true;
            continue;
        }
        // Emptiness is tested before the flag, so the first letter is lowered even after a leading
        // space. The casts to unsigned char matter because tolower and toupper are undefined for
        // negative char values.
        out += out.empty() ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                           : (up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        up = false;
    }
    return out;
}

// The title given here must be the one the record reports, because the usages test turns each
// reported title back into a variable name. "Border Width" follows borderWidth, and a usage titled
// "Border Width" must then list exactly that id.
Unit bound(const std::string& title, ValueKind kind) { return Unit::ofVariable(camel(title), {}, kind); }
Unit boundBool(const std::string& t) { return bound(t, ValueKind::boolean); }
Unit boundString(const std::string& t) { return bound(t, ValueKind::string); }
Unit boundColor(const std::string& t) { return bound(t, ValueKind::color); }
Unit boundDouble(const std::string& t) { return bound(t, ValueKind::double_); }
Unit boundInt(const std::string& t) { return bound(t, ValueKind::integer); }

// A style slot that follows the layout's text style with this id.
TextElementStyle styleRef(const std::string& id) { return {id, TextElementStyleData::empty()}; }

// Only the colour is bound, so the border as a whole contributes a single id, as the usages test
// expects for its title.
ElementBorder boundBorder(const std::string& title) {
    ElementBorder b = ElementBorder::empty();
    b.color = boundColor(title);
    return b;
}

// Like the border, one bound colour stands for the whole shadow and yields one id.
ContainerShadow boundShadow(const std::string& title) {
    ContainerShadow s = ContainerShadow::empty();
    s.color = boundColor(title);
    return s;
}

// Records in which every unit is bound to its own variable, every optional part
// is present and every style slot follows its own text style, so that a field
// written under another key, or reported under another title, shows.
FormProperties boundForm() { return {boundBool("Validate")}; }

// Each style id repeats its JSON key, since the usages test derives the expected ids from the
// keys. The border type is underline because a new record has outline, so a reader that dropped
// the field would show. Designated initialisers must follow the declaration order of the struct,
// so reordering its fields means reordering this list.
TextFieldProperties boundTextField() {
    return {
        .initialValue = boundString("Initial Value"),
        .enabled = boundBool("Enabled"),
        .obscure = boundBool("Obscure"),
        .fill = boundColor("Fill"),
        .color = boundColor("Color"),
        .cursorColor = boundColor("Cursor Color"),
        .minLines = boundInt("Min Lines"),
        .maxLines = boundInt("Max Lines"),
        .maxLength = boundInt("Max Length"),
        .style = styleRef("style"),
        .borderType = TextFieldBorderType::underline,
        .borderColor = boundColor("Border Color"),
        .focusedBorderColor = boundColor("Focused Border Color"),
        .errorBorderColor = boundColor("Error Border Color"),
        .disabledBorderColor = boundColor("Disabled Border Color"),
        .borderWidth = boundDouble("Border Width"),
        .borderRadius = ElementRadius::same(boundDouble("Border Radius")),
        .label = boundString("Label"),
        .labelStyle = styleRef("labelStyle"),
        .labelColor = boundColor("Label Color"),
        .hint = boundString("Hint"),
        .hintStyle = styleRef("hintStyle"),
        .hintColor = boundColor("Hint Color"),
        .helper = boundString("Helper"),
        .helperStyle = styleRef("helperStyle"),
        .helperColor = boundColor("Helper Color"),
        .errorStyle = styleRef("errorStyle"),
        .errorColor = boundColor("Error Color"),
    };
}

// Both optional parts, the disabled label style and the border, are filled here. The test for
// absent parts resets them on its own copy and relies on there being four style slots to start
// from.
CheckboxProperties boundCheckbox() {
    return {
        .value = boundBool("Value"),
        .enabled = boundBool("Enabled"),
        .label = boundString("Label"),
        .labelStyle = styleRef("labelStyle"),
        .disabledLabelStyle = styleRef("disabledLabelStyle"),
        .labelColor = boundColor("Label Color"),
        .disabledLabelColor = boundColor("Disabled Label Color"),
        .helper = boundString("Helper"),
        .helperStyle = styleRef("helperStyle"),
        .helperColor = boundColor("Helper Color"),
        .errorStyle = styleRef("errorStyle"),
        .errorColor = boundColor("Error Color"),
        .border = boundBorder("Border"),
        .radius = ElementRadius::same(boundDouble("Radius")),
        .activeColor = boundColor("Active Color"),
        .disabledActiveColor = boundColor("Disabled Active Color"),
        .iconColor = boundColor("Icon Color"),
        .checkboxSize = boundDouble("Checkbox Size"),
        .iconSize = boundDouble("Icon Size"),
    };
}

// The first item gets a fresh id on each call, so records from two calls are not equal. A test
// that compares must keep one record and compare against that, as the round trip test does with
// its core variable.
RadioProperties boundRadio() {
    RadioItemProperties first = RadioItemProperties::empty();
    // The only item value that follows a variable. The expected usages therefore hold one "Item"
    // entry, with the id "item", although there are two items.
    first.value = Unit::ofVariable("item");
    // A fixed id, an integer literal and a text label: an item's value need not be of the same
    // kind as its label, and none of these units adds an id to the usages.
    RadioItemProperties second{"rad-item_2", Unit::ofValue(IntegerValue{7, std::nullopt}), units::stringValue("Seven")};
    // The text "type" inside the type details is the id that the usage titled "Type" has to carry.
    return {
        .value = boundString("Value"),
        .type = NormalTypeDetails{ValueType::type, true, std::string("type"), std::nullopt},
        .items = {first, second},
        .enabled = boundBool("Enabled"),
        .labelStyle = styleRef("labelStyle"),
        .disabledLabelStyle = styleRef("disabledLabelStyle"),
        .labelColor = boundColor("Label Color"),
        .disabledLabelColor = boundColor("Disabled Label Color"),
        .helper = boundString("Helper"),
        .helperStyle = styleRef("helperStyle"),
        .helperColor = boundColor("Helper Color"),
        .errorStyle = styleRef("errorStyle"),
        .errorColor = boundColor("Error Color"),
        .activeColor = boundColor("Active Color"),
        .disabledActiveColor = boundColor("Disabled Active Color"),
        .border = boundBorder("Border"),
        .disabledBorder = boundBorder("Disabled Border"),
        .radioSize = boundDouble("Radio Size"),
        .radioPadding = boundDouble("Radio Padding"),
    };
}

// No part of this record is optional. Its two style slots, for helper and error, account for the
// two "Style" entries in the expected usages.
SliderProperties boundSlider() {
    return {
        .value = boundDouble("Value"),
        .enabled = boundBool("Enabled"),
        .min = boundDouble("Min"),
        .max = boundDouble("Max"),
        .stepSize = boundDouble("Step Size"),
        .helper = boundString("Helper"),
        .helperStyle = styleRef("helperStyle"),
        .helperColor = boundColor("Helper Color"),
        .errorStyle = styleRef("errorStyle"),
        .errorColor = boundColor("Error Color"),
        .activeTrackColor = boundColor("Active Track Color"),
        .inactiveTrackColor = boundColor("Inactive Track Color"),
        .disabledActiveTrackColor = boundColor("Disabled Active Track Color"),
        .disabledInactiveTrackColor = boundColor("Disabled Inactive Track Color"),
        .thumbColor = boundColor("Thumb Color"),
        .disabledThumbColor = boundColor("Disabled Thumb Color"),
        .sliderHeight = boundDouble("Slider Height"),
        .thumbSize = boundDouble("Thumb Size"),
    };
}

// The first shadow list holds a bound and an unbound shadow. The expected usages have one "Shadow"
// entry with the single id "shadow", so a list is reported once and its unbound member adds no id.
SwitchProperties boundSwitch() {
    return {
        .value = boundBool("Value"),
        .enabled = boundBool("Enabled"),
        .activeTrackColor = boundColor("Active Track Color"),
        .inactiveTrackColor = boundColor("Inactive Track Color"),
        .disabledActiveTrackColor = boundColor("Disabled Active Track Color"),
        .disabledInactiveTrackColor = boundColor("Disabled Inactive Track Color"),
        .activeThumbColor = boundColor("Active Thumb Color"),
        .inactiveThumbColor = boundColor("Inactive Thumb Color"),
        .disabledActiveThumbColor = boundColor("Disabled Active Thumb Color"),
        .disabledInactiveThumbColor = boundColor("Disabled Inactive Thumb Color"),
        .shadow = {boundShadow("Shadow"), ContainerShadow::empty()},
        .disabledShadow = {boundShadow("Disabled Shadow")},
        .thumbMargin = boundDouble("Thumb Margin"),
        .duration = bound("Duration", ValueKind::duration),
    };
}

// One row of expectations for a form-input kind. The table-driven tests loop over these rows, so a
// kind added to the table is covered by all of them. For each kind in the table, boundUsages is
// emptyUsages with extra titles in front, such as "Value" and "Style", which a new element does
// not report.
struct KindCase {
    ElementType type;
    std::string runtimeType;
    std::vector<std::string> keys;          // of the record's JSON, in order
    std::vector<std::string> optionalKeys;  // may be missing or null
    // A function rather than a stored record, so each test builds its own and cannot disturb
    // another.
    std::function<CoreElementProperties()> boundRecord;
    std::vector<std::string> emptyUsages;  // titles of a new element's usages
    std::vector<std::string> boundUsages;  // titles of the bound record's usages
};

// Turns a function that returns a plain record into one that returns the union holding it. Variant
// cannot be deduced from Variant::Record, so callers have to name it, as in
// make<FormElementProperties>(&boundForm). The pointer is captured by value and stays usable after
// make returns.
template <typename Variant>
std::function<CoreElementProperties()> make(typename Variant::Record (*f)()) {
    return [f] { return CoreElementProperties{Variant{f()}}; };
}

// Built on the first call and then shared by reference. The tests only read it, so the order in
// which they run does not matter.
const std::vector<KindCase>& kindCases() {
    // The lists of a row are tied together and change together. The text field has 28 keys; all
    // but borderType are reported, which gives 27 bound titles. Leaving out "Initial Value" and
    // the five "Style" entries gives the 21 titles of a new element.
    static const std::vector<KindCase> cases{
        {ElementType::form, "form", {"validate"}, {}, make<FormElementProperties>(&boundForm), {"Validate"}, {"Validate"}},
        {ElementType::textField,
         "textField",
         {"initialValue", "enabled", "obscure", "fill", "color", "cursorColor", "minLines", "maxLines", "maxLength",
          "style", "borderType", "borderColor", "focusedBorderColor", "errorBorderColor", "disabledBorderColor",
          "borderWidth", "borderRadius", "label", "labelStyle", "labelColor", "hint", "hintStyle", "hintColor", "helper",
          "helperStyle", "helperColor", "errorStyle", "errorColor"},
         {"label", "hint", "helper"},
         make<TextFieldElementProperties>(&boundTextField),
         {"Enabled", "Obscure", "Fill", "Color", "Cursor Color", "Min Lines", "Max Lines", "Max Length", "Border Color",
          "Focused Border Color", "Error Border Color", "Disabled Border Color", "Border Width", "Border Radius", "Label",
          "Label Color", "Hint", "Hint Color", "Helper", "Helper Color", "Error Color"},
         {"Initial Value", "Style", "Style", "Style", "Style", "Style", "Enabled", "Obscure", "Fill", "Color",
          "Cursor Color", "Min Lines", "Max Lines", "Max Length", "Border Color", "Focused Border Color",
          "Error Border Color", "Disabled Border Color", "Border Width", "Border Radius", "Label", "Label Color", "Hint",
          "Hint Color", "Helper", "Helper Color", "Error Color"}},
        {ElementType::checkbox,
         "checkbox",
         {"value", "enabled", "label", "labelStyle", "disabledLabelStyle", "labelColor", "disabledLabelColor", "helper",
          "helperStyle", "helperColor", "errorStyle", "errorColor", "border", "radius", "activeColor",
          "disabledActiveColor", "iconColor", "checkboxSize", "iconSize"},
         {"disabledLabelStyle", "border"},
         make<CheckboxElementProperties>(&boundCheckbox),
         {"Enabled", "Label", "Label Color", "Disabled Label Color", "Helper", "Helper Color", "Error Color", "Border",
          "Radius", "Active Color", "Disabled Active Color", "Icon Color", "Checkbox Size", "Icon Size"},
         {"Value", "Style", "Style", "Style", "Style", "Enabled", "Label", "Label Color", "Disabled Label Color", "Helper",
          "Helper Color", "Error Color", "Border", "Radius", "Active Color", "Disabled Active Color", "Icon Color",
          "Checkbox Size", "Icon Size"}},
        {ElementType::radio,
         "radio",
         {"value", "type", "items", "enabled", "labelStyle", "disabledLabelStyle", "labelColor", "disabledLabelColor",
          "helper", "helperStyle", "helperColor", "errorStyle", "errorColor", "activeColor", "disabledActiveColor",
          "border", "disabledBorder", "radioSize", "radioPadding"},
         {"disabledLabelStyle", "border", "disabledBorder"},
         make<RadioElementProperties>(&boundRadio),
         {"Enabled", "Label Color", "Disabled Label Color", "Helper", "Helper Color", "Error Color", "Active Color",
          "Disabled Active Color", "Border", "Disabled Border", "Radio Size", "Radio Padding"},
         {"Value", "Type", "Item", "Style", "Style", "Style", "Style", "Enabled", "Label Color", "Disabled Label Color",
          "Helper", "Helper Color", "Error Color", "Active Color", "Disabled Active Color", "Border", "Disabled Border",
          "Radio Size", "Radio Padding"}},
        {ElementType::slider,
         "slider",
         {"value", "enabled", "min", "max", "stepSize", "helper", "helperStyle", "helperColor", "errorStyle",
          "errorColor", "activeTrackColor", "inactiveTrackColor", "disabledActiveTrackColor",
          "disabledInactiveTrackColor", "thumbColor", "disabledThumbColor", "sliderHeight", "thumbSize"},
         {},
         make<SliderElementProperties>(&boundSlider),
         {"Enabled", "Min", "Max", "Step Size", "Helper", "Helper Color", "Error Color", "Active Track Color",
          "Inactive Track Color", "Disabled Active Track Color", "Disabled Inactive Track Color", "Thumb Color",
          "Disabled Thumb Color", "Slider Height", "Thumb Size"},
         {"Value", "Style", "Style", "Enabled", "Min", "Max", "Step Size", "Helper", "Helper Color", "Error Color",
          "Active Track Color", "Inactive Track Color", "Disabled Active Track Color", "Disabled Inactive Track Color",
          "Thumb Color", "Disabled Thumb Color", "Slider Height", "Thumb Size"}},
        {ElementType::toggle,
         "toggle",
         {"value", "enabled", "activeTrackColor", "inactiveTrackColor", "disabledActiveTrackColor",
          "disabledInactiveTrackColor", "activeThumbColor", "inactiveThumbColor", "disabledActiveThumbColor",
          "disabledInactiveThumbColor", "shadow", "disabledShadow", "thumbMargin", "duration"},
         {},
         make<SwitchElementProperties>(&boundSwitch),
         {"Enabled", "Active Track Color", "Inactive Track Color", "Disabled Active Track Color",
          "Disabled Inactive Track Color", "Active Thumb Color", "Inactive Thumb Color", "Disabled Active Thumb Color",
          "Disabled Inactive Thumb Color", "Shadow", "Disabled Shadow", "Thumb Margin", "Duration"},
         {"Value", "Enabled", "Active Track Color", "Inactive Track Color", "Disabled Active Track Color",
          "Disabled Inactive Track Color", "Active Thumb Color", "Inactive Thumb Color", "Disabled Active Thumb Color",
          "Disabled Inactive Thumb Color", "Shadow", "Disabled Shadow", "Thumb Margin", "Duration"}},
    };
    return cases;
}

// The fixed texts matter to the tests. Usage titles begin with the element name and a space, so
// the one-letter name lets titles() cut exactly two characters, and usageId and id together form
// the expected file id "page_1 el_1".
Element elementOf(ElementType type, CoreElementProperties core) {
    Element e;
    e.id = "el_1";
    e.name = "E";
    e.type = type;
    e.layoutId = "layout_1";
    e.usageId = "page_1";
    e.properties.core = std::move(core);
    return e;
}

// The titles without the element name, and the id lists.
std::vector<std::string> titles(const std::vector<Usage>& usages) {
    std::vector<std::string> out;
    // Drops "E ", so "E Label" becomes "Label". It fits only elements named with one letter, and
    // substr throws if a title is shorter than two characters. Order and repeats are kept, so list
    // comparisons check both.
    for (const auto& u : usages) out.push_back(u.title.substr(2));
    return out;
}

// Goes through text rather than handing the Json object straight back, so writing and parsing are
// part of what is tested.
CoreElementProperties roundTrip(const CoreElementProperties& core) {
    return coreElementPropertiesFromJson(Json::parse(toJson(core).dump()));
}

}  // namespace

TEST(FormKinds, NewRecordsRoundTripThroughTheUnionWithTheirKeysInOrder) {
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.runtimeType);
        const CoreElementProperties core = emptyCoreProperties(c.type);
        const Json j = toJson(core);
        // The union wrapper has its own key order: the record first, then the kind's name.
        EXPECT_EQ(keysOf(j), (std::vector<std::string>{"properties", "runtimeType"}));
        EXPECT_EQ(j["runtimeType"], c.runtimeType);
        EXPECT_EQ(keysOf(j["properties"]), c.keys);
        // Since the key check above has passed, null here means that an absent part is written as
        // null, not left out.
        for (const auto& key : c.optionalKeys) EXPECT_TRUE(j["properties"][key].is_null()) << key;
        const CoreElementProperties back = roundTrip(core);
        EXPECT_EQ(kindOf(back), c.type);
        EXPECT_EQ(back, core);
        // Equal records could still be written differently, so the text is compared too.
        EXPECT_EQ(toJson(back).dump(), j.dump());
    }
}

TEST(FormKinds, BoundRecordsRoundTripEveryField) {
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.runtimeType);
        const CoreElementProperties core = c.boundRecord();
        ASSERT_EQ(kindOf(core), c.type);
        // Without this difference, a reader that ignored its input and returned defaults could
        // pass the round trip below.
        EXPECT_NE(core, emptyCoreProperties(c.type));
        const Json j = toJson(core);
        EXPECT_EQ(keysOf(j["properties"]), c.keys);
        // Complements the test of new records: there the optional parts are null, here each one
        // must really be written.
        for (const auto& key : c.optionalKeys) EXPECT_FALSE(j["properties"][key].is_null()) << key;
        EXPECT_EQ(roundTrip(core), core);
    }
}

TEST(FormKinds, ToggleIsTheSwitchRecord) {
    // The C++ types say Switch while the element type and the JSON say toggle. The JSON name is
    // what stored data depends on.
    const Json j = toJson(CoreElementProperties{SwitchElementProperties{SwitchProperties::empty()}});
    EXPECT_EQ(j["runtimeType"], "toggle");
    const CoreElementProperties back = coreElementPropertiesFromJson(j);
    ASSERT_TRUE(std::holds_alternative<SwitchElementProperties>(back));
    EXPECT_EQ(std::get<SwitchElementProperties>(back).properties, SwitchProperties::empty());

    Json wrong = j;
    // Only the kind's name changes and the record stays valid, so the failure can only come from
    // the name.
    wrong["runtimeType"] = "switch";
    try {
        coreElementPropertiesFromJson(wrong);
        FAIL() << "read a union kind that does not exist";
    } catch (const sprig::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid union type \"switch\"!"), std::string::npos) << e.what();
    }
}

TEST(FormKinds, EveryRequiredKeyIsRequiredAndOptionalOnesMayBeMissingOrNull) {
    for (const auto& c : kindCases()) {
        // Starts from a record with every part present. Each variant below changes one key, so a
        // throw can be put down to that key.
        const Json full = toJson(c.boundRecord())["properties"];
        for (const auto& key : c.keys) {
            SCOPED_TRACE(c.runtimeType + "." + key);
            const bool optional = std::ranges::find(c.optionalKeys, key) != c.optionalKeys.end();
            Json missing = full;
            missing.erase(key);
            Json null = full;
            null[key] = nullptr;
            Json wrongType = full;
            // A bare string is wrong for each key in the table, whether it holds a unit, a style,
            // a list or a border. Even borderType, which is written as a string, must refuse a
            // name it does not know.
            wrongType[key] = "text";
            // The null is a placeholder, replaced by a variant before each read.
            Json wrapped{{"properties", nullptr}, {"runtimeType", c.runtimeType}};
            if (optional) {
                // Missing and null must read alike, and writing the record again must put the key
                // back in its place, as null.
                for (const Json* variant : {&missing, &null}) {
                    wrapped["properties"] = *variant;
                    const Json written = toJson(coreElementPropertiesFromJson(wrapped))["properties"];
                    EXPECT_EQ(keysOf(written), c.keys);
                    EXPECT_TRUE(written[key].is_null());
                }
            } else {
                for (const Json* variant : {&missing, &null}) {
                    wrapped["properties"] = *variant;
                    EXPECT_THROW(coreElementPropertiesFromJson(wrapped), sprig::FormatError);
                }
            }
            // Optional means that a key may be absent, not that it may be malformed, so this
            // applies to both groups.
            wrapped["properties"] = wrongType;
            EXPECT_THROW(coreElementPropertiesFromJson(wrapped), sprig::FormatError);
        }
    }
}

TEST(FormKinds, LiteralsWithoutAValueAreWrittenAsLiterals) {
    // Two different ways of saying nothing: a literal whose value is null, and a colour literal
    // that wraps a null colour. Comparing dumps tells them apart and also fixes their key order.
    const Json noValue = Json::parse(R"({"runtimeType":"value","value":null})");
    const Json noColor = Json::parse(R"({"runtimeType":"value","value":{"value":null,"runtimeType":"color"}})");
    // A checkbox's disabled colours hold a colour value without a colour; the
    // other kinds' hold no value at all. Both are written, never left out.
    const Json checkbox = CheckboxProperties::empty().toJson();
    EXPECT_EQ(checkbox["disabledActiveColor"].dump(), noColor.dump());
    EXPECT_EQ(checkbox["disabledLabelColor"].dump(), noColor.dump());
    EXPECT_EQ(checkbox["label"].dump(), noValue.dump());
    EXPECT_EQ(SliderProperties::empty().toJson()["disabledThumbColor"].dump(), noValue.dump());
    EXPECT_EQ(RadioProperties::empty().toJson()["disabledActiveColor"].dump(), noValue.dump());
    EXPECT_EQ(SwitchProperties::empty().toJson()["inactiveThumbColor"].dump(), noValue.dump());
    const Json textField = TextFieldProperties::empty().toJson();
    EXPECT_EQ(textField["initialValue"].dump(), noValue.dump());
    EXPECT_EQ(textField["maxLength"].dump(), noValue.dump());
    EXPECT_EQ(textField["borderType"], "outline");
    // Here the label itself is optional and so null, whereas the checkbox label above is a unit
    // that holds an empty literal.
    EXPECT_TRUE(textField["label"].is_null());

    const auto back = CheckboxProperties::fromJson(checkbox);
    // Reading must not merge the two shapes. If the wrapped colour came back as
    // units::colorValue(std::nullopt), the record would no longer equal a new one and would be
    // written differently.
    EXPECT_NE(back.disabledActiveColor, units::colorValue(std::nullopt));
    EXPECT_EQ(back, CheckboxProperties::empty());
}

TEST(FormKinds, NewRecordsHoldTheirDefaults) {
    // Both are empty, so no variable can supply the values read below; they have to come from the
    // literals in the new records.
    const Layout layout;
    const Scope scope;
    const SwitchProperties toggle = SwitchProperties::empty();
    EXPECT_EQ(toggle.activeTrackColor, units::colorValue(0xFF18181B));
    EXPECT_EQ(toggle.disabledActiveTrackColor, units::colorValue(0xFF8B8B8D));
    const auto duration = toggle.duration.getDuration(layout, scope);
    // getDuration may return nothing, and the next two lines dereference the result, so the test
    // has to stop here in that case.
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->unit, DurationUnit::milliseconds);
    EXPECT_EQ(duration->durationValue(), 150);

    const SliderProperties slider = SliderProperties::empty();
    EXPECT_EQ(slider.max.getDouble(layout, scope), 10.0);
    EXPECT_EQ(slider.inactiveTrackColor, units::colorValue(0xFF27272A));

    const TextFieldProperties field = TextFieldProperties::empty();
    EXPECT_EQ(field.maxLines.getInteger(layout, scope), 1);
    EXPECT_EQ(field.borderRadius, ElementRadius::same(units::doubleValue(4.0)));

    const CheckboxProperties box = CheckboxProperties::empty();
    EXPECT_EQ(box.checkboxSize.getDouble(layout, scope), 24.0);
    EXPECT_EQ(box.iconSize.getDouble(layout, scope), 16.0);
    EXPECT_EQ(box.radius, ElementRadius::same(units::doubleValue(4.0)));

    EXPECT_EQ(FormProperties::empty().validate.getBool(layout, scope), false);
}

TEST(FormKinds, NewRadioItemsGetFreshIds) {
    const RadioProperties a = RadioProperties::empty();
    const RadioProperties b = RadioProperties::empty();
    ASSERT_EQ(a.items.size(), 1u);
    const RadioItemProperties& item = a.items.front();
    EXPECT_TRUE(item.id.starts_with("rad-item_")) << item.id;
    // Longer than the 9 characters of the prefix, so something must follow it. The next check
    // shows that this part differs between two new records.
    EXPECT_GT(item.id.size(), std::string("rad-item_").size());
    EXPECT_NE(item.id, b.items.front().id);
    const Layout layout;
    EXPECT_EQ(item.value.getString(layout, {}), "hello");
    EXPECT_EQ(item.label.getString(layout, {}), "Hello");
    EXPECT_EQ(a.type, TypeDetails::empty(ValueType::string));
    // A new radio group starts with nothing chosen, even though its one item has the value
    // "hello".
    EXPECT_EQ(a.value.getString(layout, {}), std::nullopt);

    // An item's value may be of any kind; its id must be text.
    Json j = boundRadio().toJson();
    // The integer must survive reading as an integer, not turn into the text "7".
    EXPECT_EQ(RadioProperties::fromJson(j).items[1].value, Unit::ofValue(IntegerValue{7, std::nullopt}));
    // The items key is required, but an empty list is a valid value for it.
    j["items"] = Json::array();
    EXPECT_TRUE(RadioProperties::fromJson(j).items.empty());
    // A valid item is put in first and then only its id is spoiled, so the number used as an id is
    // the cause of the throw.
    j["items"] = Json::array({RadioItemProperties::empty().toJson()});
    j["items"][0]["id"] = 3;
    EXPECT_THROW(RadioProperties::fromJson(j), sprig::FormatError);
}

TEST(FormKinds, UsagesOfNewRecordsAreTheAlwaysReportedTitlesWithoutIds) {
    const Layout layout;
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.runtimeType);
        const Element element = elementOf(c.type, emptyCoreProperties(c.type));
        // The qualifier is needed: the variable being declared already hides the function's name
        // inside its own initialiser.
        const auto usages = keystone::usages(element.properties.core, layout, element);
        EXPECT_EQ(titles(usages), c.emptyUsages);
        for (const auto& u : usages) {
            // New records hold literals and no style references, so a title is reported with
            // nothing listed under it.
            EXPECT_TRUE(u.idsList.empty()) << u.title;
            EXPECT_EQ(u.place, InfoPlace::element);
            // The element's usageId and id, joined by a space.
            EXPECT_EQ(u.fileId, "page_1 el_1");
        }
    }
}

TEST(FormKinds, UsagesReportEachPropertyUnderItsOwnTitle) {
    const Layout layout;
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.runtimeType);
        const Element element = elementOf(c.type, c.boundRecord());
        const auto usages = keystone::usages(element.properties.core, layout, element);
        EXPECT_EQ(titles(usages), c.boundUsages);
        // The style slots follow text styles named after their keys, in key order.
        std::vector<std::string> styles;
        // Picks the style slots by their spelling: keys ending in "Style", and the plain "style"
        // that the suffix test misses because of its small s. For the checkbox this gives
        // labelStyle, disabledLabelStyle, helperStyle and errorStyle.
        for (const auto& key : c.keys)
            if (key.ends_with("Style") || key == "style") styles.push_back(key);
        std::size_t style = 0;
        for (const auto& u : usages) {
            const std::string title = u.title.substr(2);
            if (title == "Style") {
                // Guards the indexing below in case more style entries are reported than there are
                // slots.
                ASSERT_LT(style, styles.size());
                // All these entries share the title "Style", so only their position tells them
                // apart: the first must carry the first slot's id, and so on.
                EXPECT_EQ(u.idsList, std::vector<std::string>{styles[style++]});
            } else {
                // An exact one-element list, so a field reported under its neighbour's title fails
                // by its id.
                EXPECT_EQ(u.idsList, std::vector<std::string>{camel(title)}) << title;
            }
        }
        // Catches the opposite case, a slot that was not reported at all.
        EXPECT_EQ(style, styles.size());
    }
}

TEST(FormKinds, AbsentOptionalPartsReportNoIds) {
    const Layout layout;
    CheckboxProperties box = boundCheckbox();
    box.border.reset();
    box.disabledLabelStyle.reset();
    const Element element = elementOf(ElementType::checkbox, CheckboxElementProperties{box});
    const auto usages = box.usages(layout, element);
    // One style entry fewer, and "Border" still reported, without ids.
    EXPECT_EQ(std::ranges::count(titles(usages), std::string("Style")), 3);
    // Searches the full title, with the element name still in front. The iterator points into
    // usages, which is why the list is kept in a variable; a search in a temporary would give no
    // usable iterator.
    const auto border = std::ranges::find(usages, std::string("E Border"), &Usage::title);
    // Fatal, because dereferencing the end iterator below would be undefined.
    ASSERT_NE(border, usages.end());
    EXPECT_TRUE(border->idsList.empty());

    TextFieldProperties field = boundTextField();
    // An absent label behaves like an absent border: the title stays in the list and only the ids
    // go.
    field.label.reset();
    const auto fieldUsages = field.usages(layout, elementOf(ElementType::textField, TextFieldElementProperties{field}));
    const auto label = std::ranges::find(fieldUsages, std::string("E Label"), &Usage::title);
    ASSERT_NE(label, fieldUsages.end());
    EXPECT_TRUE(label->idsList.empty());
}

TEST(FormKinds, KindOperationsLeaveTheRecordsUnchanged) {
    const Layout layout;
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.runtimeType);
        const CoreElementProperties core = c.boundRecord();
        // These operations return a record instead of changing the one passed in. Equality with
        // the input shows that the form kinds have nothing in their own properties for them to
        // alter.
        EXPECT_EQ(replaceElementId(core, "child_1"), core);
        EXPECT_EQ(addChild(core, "child_2", "el_1", UiState{{"el_1", "disabled"}}), core);
        // A form with children adds nothing to their scope, and must not fail:
        // the tree asks every parent for its entries.
        ElementTree node;
        // The children are listed on the element, not in the core record, so each kind can be
        // given two here, even those that would not normally have any.
        Element element = elementOf(c.type, core);
        element.children = {"child_1", "child_2"};
        node.element = element;
        EXPECT_TRUE(variables(core, layout, node).empty());
    }
}

TEST(FormKinds, AFormWithChildrenBuildsItsTreeAndGivesThemItsOwnScope) {
    // The component's single parameter, "Count", is the one variable that the tree should offer to
    // its elements.
    Component component;
    component.id = "comp_1";
    component.name = "Card";
    component.layoutId = "layout_1";
    component.properties.parameters = {Variable::empty("Count")};
    // Adapts the shared element to the component: usageId is set to comp_1, the component's id,
    // and elementId names the parent. The form passes no parent and is the root.
    const auto element = [](std::string id, std::optional<std::string> parent, ElementType type) {
        Element e = elementOf(type, emptyCoreProperties(type));
        e.id = std::move(id);
        e.elementId = std::move(parent);
        e.usageId = "comp_1";
        return e;
    };
    Element form = element("form_1", std::nullopt, ElementType::form);
    // The link is given from both sides: these ids match the elements below, which in turn name
    // form_1 as their parent.
    form.children = {"box_1", "field_1"};
    const Layout layout;
    const auto tree = ElementTree::build(
        {form, element("box_1", "form_1", ElementType::checkbox), element("field_1", "form_1", ElementType::textField)},
        layout, nullptr, &component);
    // The tree and its counts are checked fatally before use. With no children the final loop
    // would check nothing, and with no variables it would compare empty lists, so both sizes have
    // to be pinned first.
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 2u);
    ASSERT_EQ(tree->variables().size(), 1u);
    // The form adds nothing of its own, so each child sees the same single variable as the root.
    for (const auto& child : tree->children) EXPECT_EQ(child.variables(), tree->variables());
}
