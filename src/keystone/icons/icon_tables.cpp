/*
 * Resolves icon names to glyphs. A family and a style pick one of the tables, and the name is then
 * compared with that table's keys. The find functions answer null when nothing matches, and the
 * get functions turn that null into UnexpectedError. A returned glyph is the one the row points
 * at, not a copy.
 */
#include "keystone/icons/icon_tables.hpp"
#include "keystone/core/unexpected_error.hpp"
#include "keystone/icons/cupertino_icons.hpp"
#include "keystone/icons/icon_lookup.hpp"
#include "keystone/icons/material_icons.hpp"

namespace keystone {

namespace {

// Rows are searched in table order; the keys are unique, so the first equal
// key is the only one.
const IconGlyph* find(std::span<const IconKey> keys, std::string_view name) noexcept {
    for (const IconKey& key : keys) {
        if (key.name == name) return key.glyph;
    }
    return nullptr;
}

// Throwing form for callers that already know their table; the per-table functions at the end
// share it.
const IconGlyph& get(IconTable table, std::string_view name) {
    if (const IconGlyph* glyph = findIconGlyph(table, name)) return *glyph;
    throw UnexpectedError();
}

}  // namespace

std::span<const IconKey> iconTableKeys(IconTable table) noexcept {
    // Has no default label, so a compiler that warns about unhandled enumerators points here when
    // a table is added. A value outside the enumerators ends at the empty span, where a look-up
    // finds nothing.
    switch (table) {
        case IconTable::materialFilled:
            return icon_tables::kMaterialFilled();
        case IconTable::materialSharp:
            return icon_tables::kMaterialSharp();
        case IconTable::materialRounded:
            return icon_tables::kMaterialRounded();
        case IconTable::materialOutlined:
            return icon_tables::kMaterialOutlined();
        case IconTable::cupertinoFilled:
            return icon_tables::kCupertinoFilled();
        case IconTable::cupertinoOutlined:
            return icon_tables::kCupertinoOutlined();
    }
    return {};
}

const IconGlyph* findIconGlyph(IconTable table, std::string_view name) noexcept {
    return find(iconTableKeys(table), name);
}

std::optional<IconTable> iconTableFor(std::string_view family, std::string_view style) noexcept {
    // Both names are compared whole, case included. "cupertino" with "sharp" matches the family
    // but no style and drops out to nullopt, as "asset" does with any style.
    if (family == "material") {
        if (style == "filled") return IconTable::materialFilled;
        if (style == "sharp") return IconTable::materialSharp;
        if (style == "rounded") return IconTable::materialRounded;
        if (style == "outlined") return IconTable::materialOutlined;
    } else if (family == "cupertino") {
        if (style == "filled") return IconTable::cupertinoFilled;
        if (style == "outlined") return IconTable::cupertinoOutlined;
    }
    return std::nullopt;
}

const IconGlyph* findIconGlyph(std::string_view family, std::string_view style, std::string_view name) noexcept {
    const auto table = iconTableFor(family, style);
    // A missing table and an unknown name both come back as null, so a caller cannot tell them
    // apart.
    return table ? findIconGlyph(*table, name) : nullptr;
}

const IconGlyph& getIconGlyph(std::string_view family, std::string_view style, std::string_view name) {
    if (const IconGlyph* glyph = findIconGlyph(family, style, name)) return *glyph;
    throw UnexpectedError();
}

// The function fixes the table here, so an unknown name is the only reason to throw.
const IconGlyph& getMaterialIcon(std::string_view name) { return get(IconTable::materialFilled, name); }
const IconGlyph& getMaterialIconSharp(std::string_view name) { return get(IconTable::materialSharp, name); }
const IconGlyph& getMaterialIconRounded(std::string_view name) { return get(IconTable::materialRounded, name); }
const IconGlyph& getMaterialIconOutlined(std::string_view name) { return get(IconTable::materialOutlined, name); }
const IconGlyph& getCupertinoIcon(std::string_view name) { return get(IconTable::cupertinoFilled, name); }
const IconGlyph& getCupertinoIconOutlined(std::string_view name) { return get(IconTable::cupertinoOutlined, name); }

}  // namespace keystone
