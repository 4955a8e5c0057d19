'use strict';
// The content of one project as the stateful server keeps it: layouts and their
// content by kind, changed only by whole, checked transactions.

const KINDS = ['layout', 'folder', 'page', 'component', 'element', 'structure', 'apiGroup', 'api'];
const LAYOUT_LISTS = ['folders', 'pages', 'components', 'elements', 'structures', 'apiGroups', 'apis', 'assets'];
const ASSET_TYPES = ['image', 'svg', 'rive', 'lottie'];

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isText = (v) => typeof v === 'string' && v.length > 0;

function createProjectData() {
  const content = {};
  for (const kind of KINDS) content[kind] = new Map();
  content.asset = new Map();
  return content;
}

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

// Checks a whole list before any of it is applied: every step well formed, every
// save into a layout of this project (or one created earlier in the same list),
// and no layout id that another project already holds. Returns the read steps or
// null.
function checkTransaction(content, projectId, steps, layoutOwner) {
  if (!Array.isArray(steps)) return null;
  const layouts = new Set(content.layout.keys());
  const read = [];
  for (const step of steps) {
    const s = readStep(step);
    if (!s) return null;
    if (s.kind === 'layout') {
      if (s.action === 'save') {
        if (s.record.projectId !== projectId) return null;
        const owner = layoutOwner.get(s.record.id);
        if (owner !== undefined && owner !== projectId) return null;
        layouts.add(s.record.id);
      } else {
        layouts.delete(s.record.id);
      }
    } else if (s.kind !== null && s.action === 'save' && !layouts.has(s.record.layoutId)) {
      return null;
    }
    read.push(s);
  }
  return read;
}

// Applies checked steps in order. A layout keeps only its own fields and an API
// group only itself; deleting a layout takes its content with it. Returns the
// assets that went with deleted layouts.
function applyTransaction(content, projectId, read, layoutOwner) {
  const removedAssets = [];
  for (const s of read) {
    if (s.kind === null) continue;
    const table = content[s.kind];
    if (s.action === 'delete') {
      table.delete(s.record.id);
      if (s.kind === 'layout') {
        layoutOwner.delete(s.record.id);
        for (const kind of [...KINDS, 'asset']) {
          for (const [id, r] of content[kind]) {
            if (kind !== 'layout' && r.layoutId === s.record.id) {
              content[kind].delete(id);
              if (kind === 'asset') removedAssets.push(id);
            }
          }
        }
      }
      continue;
    }
    let record = s.record;
    if (s.kind === 'layout') {
      record = { ...record };
      for (const list of LAYOUT_LISTS) delete record[list];
      layoutOwner.set(record.id, projectId);
    } else if (s.kind === 'apiGroup') {
      record = { ...record };
      delete record.apis;
    }
    table.set(record.id, record);
  }
  return removedAssets;
}

// The download: every layout with its content, grouped APIs inside their group.
function projectDataJson(content) {
  const of = (kind, layoutId) => [...content[kind].values()].filter((r) => r.layoutId === layoutId);
  const layouts = [];
  for (const layout of content.layout.values()) {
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

module.exports = { ASSET_TYPES, createProjectData, checkTransaction, applyTransaction, projectDataJson, isObject, isText };
