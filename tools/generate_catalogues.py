#!/usr/bin/python3
"""Generates the C++ icon tables and the font catalogue from the key lists.

Inputs: data/icons/*.txt (keys in table order, aliases in a second column),
data/icons/cupertino_codepoints.tsv, data/fonts/fonts.tsv and the icon fonts
in resources/fonts/ (the Material code points come from the fonts' ligature
tables). Outputs: src/keystone/icons/generated/ and src/keystone/fonts/generated/.

Fails on any key it cannot map to a glyph and on any table whose counts differ
from the expected ones. With --check it writes nothing and fails when a
checked-in file differs from what it would write.

Needs Debian's python3-fonttools (and python3-brotli for the woff2 fonts).
"""

import csv
import keyword
import pathlib
import re
import sys

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
FONTS = ROOT / "resources" / "fonts"
ICONS_OUT = ROOT / "src" / "keystone" / "icons" / "generated"
FONTS_OUT = ROOT / "src" / "keystone" / "fonts" / "generated"

# rows, distinct glyphs, aliases
EXPECTED_ICONS = {
    "material_filled": (2233, 2183, 50),
    "material_sharp": (2200, 2150, 50),
    "material_rounded": (2199, 2150, 49),
    "material_outlined": (2193, 2143, 50),
    "cupertino_outlined": (849, 805, 44),
    "cupertino_filled": (473, 441, 40),
}
EXPECTED_FONTS = 1598
EXPECTED_FONT_FAMILY_EXCEPTIONS = 100

MATERIAL = {
    # table: (font file, key suffix)
    "material_filled": ("material-icons.woff2", ""),
    "material_sharp": ("material-icons-sharp.woff2", "_sharp"),
    "material_rounded": ("material-icons-round.woff2", "_rounded"),
    "material_outlined": ("material-icons-outlined.woff2", "_outlined"),
}
CUPERTINO_FONT = "CupertinoIcons.ttf"

# Toolkit names whose font name differs other than by spelt-out numbers.
RENAMED = {"door_back_door": "door_back", "door_front_door": "door_front", "try_sms_star": "try"}
NUMBER_WORDS = {
    "onetwothree": "123", "threesixty": "360", "threed": "3d",
    "one": "1", "two": "2", "three": "3", "four": "4", "five": "5", "six": "6", "seven": "7",
    "eight": "8", "nine": "9", "ten": "10", "eleven": "11", "twelve": "12", "thirteen": "13",
    "fourteen": "14", "fifteen": "15", "sixteen": "16", "seventeen": "17", "eighteen": "18",
    "nineteen": "19", "twenty": "20", "thirty": "30", "sixty": "60",
}
TENS = {"twenty": 20, "thirty": 30, "sixty": 60}


class GeneratorError(Exception):
    pass


def fail(message):
    raise GeneratorError(message)


def read_key_list(name):
    rows = []
    for line_no, line in enumerate((DATA / "icons" / f"{name}.txt").read_text().splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) > 2 or not re.fullmatch(r"[a-z][a-z0-9_]*", parts[0]):
            fail(f"{name}.txt:{line_no}: malformed line {line!r}")
        rows.append((parts[0], parts[1] if len(parts) == 2 else None))
    keys = [k for k, _ in rows]
    if len(set(keys)) != len(keys):
        fail(f"{name}: a key stands twice")
    return rows


def ligatures(font_path):
    """Maps each ligature name of an icon font to its code point."""
    font = TTFont(font_path)
    cmap = font.getBestCmap()
    char_of = {glyph: chr(cp) for cp, glyph in cmap.items()}
    code_of = {}
    for cp, glyph in sorted(cmap.items()):
        code_of.setdefault(glyph, cp)
    out = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if sub.LookupType == 7:
                sub = sub.ExtSubTable
            if sub.LookupType != 4:
                continue
            for first, ligs in sub.ligatures.items():
                for lig in ligs:
                    if first not in char_of or any(c not in char_of for c in lig.Component):
                        continue
                    name = char_of[first] + "".join(char_of[c] for c in lig.Component)
                    if lig.LigGlyph in code_of:
                        out[name] = code_of[lig.LigGlyph]
    return font["name"].getDebugName(1), out


def font_name_candidates(stem):
    """The names under which the font may know a toolkit stem."""
    if stem in RENAMED:
        return [RENAMED[stem]]
    if stem.endswith("_"):  # a name that would clash with a keyword: "class_"
        return [stem[:-1]]
    words = stem.split("_")
    if words[0] not in NUMBER_WORDS:
        return [stem]
    candidates = [stem]  # two_wheeler keeps its words
    if words[0] in TENS and len(words) > 1 and words[1] in NUMBER_WORDS and len(NUMBER_WORDS[words[1]]) == 1:
        number, rest = str(TENS[words[0]] + int(NUMBER_WORDS[words[1]])), words[2:]
    else:
        number, rest = NUMBER_WORDS[words[0]], words[1:]
    if not rest:
        return candidates + [number]
    # The font joins the number to the next word with or without an underscore.
    return candidates + [number + rest[0] + "".join("_" + w for w in rest[1:]), number + "_" + "_".join(rest)]


def resolve_aliases(table, rows, lookup_other=None):
    """Gives each row the index of the row whose glyph it shows."""
    index = {k: i for i, (k, _) in enumerate(rows)}
    target_of = []
    for i, (key, target) in enumerate(rows):
        if target is None:
            target_of.append(("self", i))
        elif target in index:
            j = index[target]
            if j >= i or rows[j][1] is not None:
                fail(f"{table}: alias {key} must show an earlier key that is no alias, not {target}")
            target_of.append(("self", j))
        elif lookup_other is not None and lookup_other(target) is not None:
            target_of.append(("other", lookup_other(target)))
        else:
            fail(f"{table}: alias {key} shows unknown key {target}")
    return target_of


def check_counts(table, rows, distinct):
    aliases = sum(1 for _, t in rows if t is not None)
    got = (len(rows), distinct, aliases)
    if got != EXPECTED_ICONS[table]:
        fail(f"{table}: rows, distinct glyphs, aliases are {got}, expected {EXPECTED_ICONS[table]}")
    return got


HEADER = "// Generated by tools/generate_catalogues.py from {source}. Do not edit.\n"


def cpp_string(s):
    if not re.fullmatch(r"[A-Za-z0-9_]*", s):
        fail(f"unexpected character in {s!r}")
    return f'"{s}"'


def emit_glyphs(var, family_var, glyphs):
    lines = [f"constinit const IconGlyph {var}[{len(glyphs)}] = {{"]
    for gid, (cp, mirrored) in enumerate(glyphs):
        lines.append(f"    {{0x{cp:04X}, {family_var}, {'true' if mirrored else 'false'}, {gid}}},")
    lines.append("};")
    return lines


def emit_keys(var, glyph_var, keys):
    lines = [f"constinit const IconKey {var}[{len(keys)}] = {{"]
    for key, (arr, gid) in keys:
        lines.append(f"    {{{cpp_string(key)}, &{arr or glyph_var}[{gid}]}},")
    lines.append("};")
    return lines


def generate_material(table):
    font_file, suffix = MATERIAL[table]
    family, ligs = ligatures(FONTS / font_file)
    rows = read_key_list(table)
    targets = resolve_aliases(table, rows)
    glyph_of_row = {}
    glyphs = []
    keys = []
    for i, (key, _) in enumerate(rows):
        kind, j = targets[i]
        if j != i:
            keys.append((key, (None, glyph_of_row[j])))
            continue
        if not key.endswith(suffix):
            fail(f"{table}: key {key} lacks the suffix {suffix}")
        stem = key[: len(key) - len(suffix)] if suffix else key
        found = [c for c in font_name_candidates(stem) if c in ligs]
        if len(found) != 1:
            fail(f"{table}: cannot map key {key} to one glyph of {font_file} (candidates found: {found})")
        glyph_of_row[i] = len(glyphs)
        glyphs.append((ligs[found[0]], False))
        keys.append((key, (None, glyph_of_row[i])))
    counts = check_counts(table, rows, len(glyphs))
    camel = "".join(w.capitalize() for w in table.split("_"))
    out = [HEADER.format(source=f"data/icons/{table}.txt and resources/fonts/{font_file}").rstrip("\n"),
           "// Each glyph is one row of the font; an alias points at its target's glyph.",
           "",
           '#include "keystone/icons/icon_tables.hpp"',
           "",
           "namespace keystone::icon_tables {",
           "",
           "namespace {",
           "",
           f'constexpr std::string_view kFamily = "{family}";',
           ""]
    out += emit_glyphs("kGlyphs", "kFamily", glyphs)
    out.append("")
    out += emit_keys("kKeys", "kGlyphs", keys)
    out += ["", "}  // namespace", "",
            f"std::span<const IconKey> k{camel}() noexcept {{ return kKeys; }}",
            "", "}  // namespace keystone::icon_tables", ""]
    return {ICONS_OUT / f"{table}.cpp": "\n".join(out)}, counts


def generate_cupertino():
    family = TTFont(FONTS / CUPERTINO_FONT)["name"].getDebugName(1)
    with open(DATA / "icons" / "cupertino_codepoints.tsv", newline="") as f:
        code = {r["name"]: (int(r["codepoint"], 16), r["mirrored"] == "1") for r in csv.DictReader(f, delimiter="\t")}
    outlined = read_key_list("cupertino_outlined")
    filled = read_key_list("cupertino_filled")
    if set(k for k, _ in outlined) & set(k for k, _ in filled):
        fail("cupertino: a key stands in both tables")
    glyphs = []  # shared by both tables: the filled table may show outlined glyphs
    results = {}
    outlined_glyph = {}
    counts = {}
    for table, rows, other in (("cupertino_outlined", outlined, None),
                               ("cupertino_filled", filled, lambda k: outlined_glyph.get(k))):
        targets = resolve_aliases(table, rows, other)
        glyph_of_row = {}
        keys = []
        distinct = set()
        for i, (key, _) in enumerate(rows):
            kind, j = targets[i]
            if kind == "other":
                gid = j
            elif j != i:
                gid = glyph_of_row[j]
            else:
                if key not in code:
                    fail(f"{table}: key {key} has no code point in cupertino_codepoints.tsv")
                gid = len(glyphs)
                glyphs.append(code[key])
            glyph_of_row[i] = gid
            distinct.add(gid)
            keys.append((key, (None, gid)))
        if table == "cupertino_outlined":
            outlined_glyph = {k: glyph_of_row[i] for i, (k, _) in enumerate(rows)}
        counts[table] = check_counts(table, rows, len(distinct))
        results[table] = keys
    out = [HEADER.format(source="data/icons/cupertino_*.txt and data/icons/cupertino_codepoints.tsv").rstrip("\n"),
           "// One glyph list serves both tables: a few filled keys show outlined glyphs.",
           "",
           '#include "keystone/icons/icon_tables.hpp"',
           "",
           "namespace keystone::icon_tables {",
           "",
           "namespace {",
           "",
           f'constexpr std::string_view kFamily = "{family}";',
           ""]
    out += emit_glyphs("kGlyphs", "kFamily", glyphs)
    out.append("")
    out += emit_keys("kOutlinedKeys", "kGlyphs", results["cupertino_outlined"])
    out.append("")
    out += emit_keys("kFilledKeys", "kGlyphs", results["cupertino_filled"])
    out += ["", "}  // namespace", "",
            "std::span<const IconKey> kCupertinoOutlined() noexcept { return kOutlinedKeys; }",
            "std::span<const IconKey> kCupertinoFilled() noexcept { return kFilledKeys; }",
            "", "}  // namespace keystone::icon_tables", ""]
    return {ICONS_OUT / "cupertino.cpp": "\n".join(out)}, counts


def generate_fonts():
    values = []
    for line_no, line in enumerate((DATA / "fonts" / "fonts.tsv").read_text().splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 2 or not re.fullmatch(r"[a-z][A-Za-z0-9]*", parts[0]):
            fail(f"fonts.tsv:{line_no}: malformed line {line!r}")
        name, family = parts
        if family.lower() != name.lower() or not re.fullmatch(r"[A-Z][A-Za-z0-9]*", family):
            fail(f"fonts.tsv:{line_no}: family {family} does not spell {name}")
        if keyword.iskeyword(name) or name in CPP_KEYWORDS:
            fail(f"fonts.tsv:{line_no}: {name} is a C++ keyword")
        values.append((name, family))
    names = [n for n, _ in values]
    if len(set(names)) != len(names):
        fail("fonts.tsv: a name stands twice")
    if len(values) != EXPECTED_FONTS:
        fail(f"fonts.tsv: {len(values)} values, expected {EXPECTED_FONTS}")
    exceptions = sum(1 for n, f in values if f != n[0].upper() + n[1:])
    if exceptions != EXPECTED_FONT_FAMILY_EXCEPTIONS:
        fail(f"fonts.tsv: {exceptions} families differ from the capitalised name, expected {EXPECTED_FONT_FAMILY_EXCEPTIONS}")
    source = HEADER.format(source="data/fonts/fonts.tsv").rstrip("\n")
    enum = [source, "// The values of the font catalogue in index order; include keystone/fonts/font.hpp.",
            "", "#pragma once", "", "#include <cstdint>", "", "namespace keystone {", "",
            "enum class Font : std::uint16_t {"]
    enum += [f"    {n}," for n in names]
    enum += ["};", "", f"inline constexpr int kFontCount = {len(names)};", "", "}  // namespace keystone", ""]
    table = [source, "", '#include "keystone/fonts/font_table.hpp"', "", "namespace keystone::font_table {", "",
             f"constinit const FontEntry kFonts[{len(values)}] = {{"]
    table += [f"    {{{cpp_string(n)}, {cpp_string(f)}}}," for n, f in values]
    table += ["};", "", "}  // namespace keystone::font_table", ""]
    return {FONTS_OUT / "font_enum.hpp": "\n".join(enum), FONTS_OUT / "font_table.cpp": "\n".join(table)}, (
        len(values), exceptions)


CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue",
    "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq",
}


def main(argv):
    check = "--check" in argv[1:]
    files = {}
    report = []
    try:
        for table in MATERIAL:
            out, counts = generate_material(table)
            files.update(out)
            report.append((table, counts))
        out, counts = generate_cupertino()
        files.update(out)
        report += list(counts.items())
        out, (fonts, exceptions) = generate_fonts()
        files.update(out)
    except GeneratorError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    for table, (rows, distinct, aliases) in report:
        print(f"{table}: {rows} rows, {distinct} distinct glyphs, {aliases} aliases")
    print(f"fonts: {fonts} values, {exceptions} families other than the capitalised name")
    stale = []
    for path, text in files.items():
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.relative_to(ROOT))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            if not path.exists() or path.read_text() != text:
                path.write_text(text)
    if stale:
        print("out of date, run tools/generate_catalogues.py: " + ", ".join(map(str, stale)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
