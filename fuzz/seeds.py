#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into OUT/<target>/: records and
messages cut from the test fixtures, small enough to mutate quickly, and the
hand-written seeds of fuzz/seeds/<target>/ (frames, source text, and the
inputs of past findings)."""
import hashlib
import json
import shutil
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
root = here.parent
content = json.loads((root / "tests/keystone/elements/fixtures/content.json").read_text())
showcase = json.loads((root / "tests/keystone/preview/fixtures/showcase.json").read_text())
layout = json.loads((root / "tests/keystone/layout/fixtures/layout.json").read_text())


def dump(value):
    return json.dumps(value, indent=1, ensure_ascii=False)


def one_per_type(elements):
    seen = {}
    for element in elements:
        seen.setdefault(element["type"], element)
    return list(seen.values())


def subtree(fixture, top):
    """The element `top` and its descendants, as the root of its page."""
    by_id = {e["id"]: e for e in fixture["elements"]}
    out, stack = [], [top["id"]]
    while stack:
        element = dict(by_id[stack.pop()])
        if element["id"] == top["id"]:
            element["elementId"] = None
        out.append(element)
        stack.extend(c for c in element.get("children") or [] if c in by_id)
    return out


def step(action, kind, record):
    return {"data": {"data": {"data": record, "type": kind}, "type": "layout"}, "action": action}


def layout_with(elements, pages, components):
    return dict(layout, pages=pages, components=components, elements=elements)


kinds = one_per_type(content["elements"] + showcase["elements"])
records = [("layout", dict(layout))] + [(k, r) for key, k in (
    ("folders", "folder"), ("structures", "structure"), ("apiGroups", "apiGroup"), ("apis", "api"))
    for r in layout[key][:2]]
records += [("page", p) for p in content["pages"]] + [("component", c) for c in content["components"]]
records += [("element", e) for e in kinds]

seeds = {name: [] for name in (
    "json_parse", "layout_read", "project_data_read", "realtime_read", "socket_packet", "dart_format",
    "preview_render")}

seeds["json_parse"] += [dump(layout)] + [dump(r) for _, r in records[1:]]
seeds["layout_read"] += [dump(layout), dump(layout_with(content["elements"], content["pages"], content["components"]))]
seeds["layout_read"] += [dump(layout_with([e], content["pages"][:1], [])) for e in kinds]
seeds["project_data_read"] += [dump({"layouts": [layout]}), dump({"layouts": []})]
seeds["project_data_read"] += [dump([step("save", k, r), step("delete", k, r)]) for k, r in records]
seeds["project_data_read"].append(dump([{"data": {"type": "none"}, "action": "save"}]))
seeds["realtime_read"] += [
    dump({"layoutId": "layout_1", "pageOrComponentId": "page_home", "elementId": "ele_text", "type": "selection"}),
    dump({"layoutId": "layout_1", "pageOrComponentId": "cmp_card", "elementId": None, "type": "selection"}),
]
seeds["realtime_read"] += [dump({"transactions": [step("save", k, r)], "type": "transactions"}) for k, r in records]
for _, r in records[-3:]:
    message = {"projectId": "project_1", "userId": "user_1",
               "data": {"transactions": [step("save", "element", r)], "type": "transactions"}}
    seeds["socket_packet"].append("42" + json.dumps(["realtime-change", message], separators=(",", ":")))

for fixture in (content, showcase):
    owners = {p["id"] for p in fixture["pages"]} | {c["id"] for c in fixture["components"]}
    for page in fixture["pages"]:
        elements = [e for e in fixture["elements"] if e["usageId"] == page["id"] or e["usageId"] not in owners
                    or any(e["usageId"] == c["id"] for c in fixture["components"])]
        seeds["preview_render"].append(dump({"pages": [page], "components": fixture["components"],
                                             "elements": elements}))
    page = fixture["pages"][0]
    for top in fixture["elements"]:
        if top["usageId"] == page["id"] and top.get("children"):
            seeds["preview_render"].append(dump({"pages": [page], "components": fixture["components"],
                                                 "elements": subtree(fixture, top)}))
seeds["preview_render"].append(dump(layout_with(content["elements"], content["pages"], content["components"])))

out = Path(sys.argv[1])
for name, texts in seeds.items():
    target = out / name
    shutil.rmtree(target, ignore_errors=True)
    target.mkdir(parents=True)
    for text in texts:
        data = text.encode()
        (target / hashlib.sha1(data).hexdigest()).write_bytes(data)
    written = len(texts)
    for extra in sorted((here / "seeds" / name).glob("*")) if (here / "seeds" / name).is_dir() else []:
        shutil.copy(extra, target / extra.name)
        written += 1
    if not written:
        sys.exit(f"no seeds for {name}")
