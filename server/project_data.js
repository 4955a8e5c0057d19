'use strict';
// The content of a project as the stateful server keeps it: layouts and their
// content by kind, changed only by whole, checked transactions.

const KINDS = ['layout', 'folder', 'page', 'component', 'element', 'structure', 'apiGroup', 'api'];
const LAYOUT_LISTS = ['folders', 'pages', 'components', 'elements', 'structures', 'apiGroups', 'apis', 'assets'];
const ASSET_TYPES = ['image', 'svg', 'rive', 'lottie'];

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isText = (v) => typeof v === 'string' && v.length > 0;

// Reads one step into {action, kind, record}; kind is null for a "none" step.
// Returns null when the step is not a well-formed save or delete.
function readStep(step) {
  if (!isObject(step) || (step.action !== 'save' && step.action !== 'delete') || !isObject(step.data)) return null;
  const element = step.data;
  if (element.type === 'none') return { action: step.action, kind: null, record: null };
  if (element.type !== 'layout' || !isObject(element.data)) return null;
  const kind = element.data.type;
  const record = element.data.data;
  if (!KINDS.includes(kind) || !isObject(record) || !isText(record.id)) return null;
  if (kind !== 'layout' && !isText(record.layoutId)) return null;
  return { action: step.action, kind, record };
}

// Deeper records are refused before they are stored or relayed: far above any
// real element (the program's readers stop at the same depth), far below what
// encoding them again for a broadcast needs of the stack.
const MAX_DEPTH = 200;

// Whether a parsed JSON value nests at most MAX_DEPTH arrays and objects; walked
// without recursion, so any input is safe to ask about.
function withinDepth(value, max = MAX_DEPTH) {
  const stack = [[value, 1]];
  while (stack.length > 0) {
    const [v, depth] = stack.pop();
    if (v === null || typeof v !== 'object') continue;
    if (depth > max) return false;
    for (const key in v) stack.push([v[key], depth + 1]);
  }
  return true;
}

// Checks a whole list before any of it is applied: every step well formed and
// not too deep, every save into a layout of this project (or one created
// earlier in the same list), and no step, save or delete, that names a layout
// another project holds. Returns the read steps or null.
function checkTransaction(store, projectId, steps) {
  if (!Array.isArray(steps) || !withinDepth(steps)) return null;
  const layouts = new Set(store.layoutsOf(projectId));
  const ours = (layoutId) => {
    const owner = store.layoutOwner(layoutId);
    return owner === undefined || owner === projectId;
  };
  const read = [];
  for (const step of steps) {
    const s = readStep(step);
    if (!s) return null;
    if (s.kind === 'layout') {
      if (!ours(s.record.id)) return null;
      if (s.action === 'save') {
        if (s.record.projectId !== projectId) return null;
        layouts.add(s.record.id);
      } else {
        layouts.delete(s.record.id);
      }
    } else if (s.kind !== null) {
      if (!ours(s.record.layoutId)) return null;
      if (s.action === 'save' && !layouts.has(s.record.layoutId)) return null;
    }
    read.push(s);
  }
  return read;
}

// Applies checked steps in order, in the caller's transaction. A layout keeps
// only its own fields and an API group only itself; deleting a layout takes its
// content with it. Returns the assets that went with deleted layouts.
function applyTransaction(store, projectId, read) {
  const removedAssets = [];
  for (const s of read) {
    if (s.kind === null) continue;
    if (s.action === 'delete') {
      store.deleteRecord(projectId, s.kind, s.record.id);
      if (s.kind === 'layout') {
        for (const gone of store.deleteLayoutContent(projectId, s.record.id)) {
          if (gone.kind === 'asset') removedAssets.push(gone.id);
        }
      }
      continue;
    }
    let record = s.record;
    if (s.kind === 'layout') {
      record = { ...record };
      for (const list of LAYOUT_LISTS) delete record[list];
    } else if (s.kind === 'apiGroup') {
      record = { ...record };
      delete record.apis;
    }
    store.putRecord(projectId, s.kind, record);
  }
  return removedAssets;
}

// The download: every layout with its content, grouped APIs inside their group.
function projectDataJson(store, projectId) {
  const content = {};
  for (const kind of [...KINDS, 'asset']) content[kind] = [];
  for (const { kind, record } of store.records(projectId)) content[kind].push(record);
  const of = (kind, layoutId) => content[kind].filter((r) => r.layoutId === layoutId);
  const layouts = [];
  for (const layout of content.layout) {
    const apis = of('api', layout.id);
    const groups = of('apiGroup', layout.id);
    const groupIds = new Set(groups.map((g) => g.id));
    layouts.push({
      ...layout,
      folders: of('folder', layout.id),
      pages: of('page', layout.id),
      components: of('component', layout.id),
      elements: of('element', layout.id),
      structures: of('structure', layout.id),
      apiGroups: groups.map((g) => ({ ...g, apis: apis.filter((a) => a.apiGroupId === g.id) })),
      // An API whose group is gone stays visible rather than lost.
      apis: apis.filter((a) => !groupIds.has(a.apiGroupId)),
      assets: of('asset', layout.id),
    });
  }
  return { layouts };
}

module.exports = {
  ASSET_TYPES, MAX_DEPTH, withinDepth, checkTransaction, applyTransaction, projectDataJson, isObject, isText,
};
