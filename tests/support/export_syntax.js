#!/usr/bin/env node
// Reads the files of an exported project with real parsers and prints every
// syntax error: source files with the tree-sitter grammar of the exported
// language, the manifest and analysis options as YAML. Exits with 1 when any
// file has an error, 2 when it cannot run. Usage: export_syntax.js FILE...
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { createRequire } = require('node:module');

// The parsers are installed with the server's packages.
const serverRequire = createRequire(path.join(__dirname, '..', '..', 'server', 'package.json'));
let Parser, Dart, YAML;
try {
  Parser = serverRequire('@sengac/tree-sitter');
  Dart = serverRequire('@sengac/tree-sitter-dart');
  YAML = serverRequire('yaml');
} catch (e) {
  console.error(`the parsers are not installed (run npm ci in server): ${e.message}`);
  process.exit(2);
}

const parser = new Parser();
parser.setLanguage(Dart);

function snippet(text) {
  const line = text.split('\n')[0];
  return JSON.stringify(line.length > 60 ? line.slice(0, 60) + '…' : line);
}

function dartErrors(file, source) {
  const errors = [];
  // Walked with a stack: deep trees must not exhaust the script's own stack.
  const stack = [parser.parse(source).rootNode];
  while (stack.length) {
    const node = stack.pop();
    if (node.isError || node.isMissing) {
      const at = `${file}:${node.startPosition.row + 1}:${node.startPosition.column + 1}`;
      const what = node.isMissing ? `MISSING ${node.type}` : 'ERROR';
      errors.push(`${at}: ${what} at ${snippet(source.slice(node.startIndex, node.endIndex))}`);
    }
    if (node.hasError || node.isMissing) for (let i = node.childCount - 1; i >= 0; --i) stack.push(node.child(i));
  }
  return errors;
}

function yamlErrors(file, source) {
  const doc = YAML.parseDocument(source, { uniqueKeys: true });
  return [...doc.errors, ...doc.warnings].map((e) => {
    const [line, col] = e.linePos ? [e.linePos[0].line, e.linePos[0].col] : [0, 0];
    return `${file}:${line}:${col}: ${e.code} ${e.message.split('\n')[0]}`;
  });
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: export_syntax.js FILE...');
  process.exit(2);
}
let failed = false;
for (const file of files) {
  const source = fs.readFileSync(file, 'utf8');
  const errors = /\.ya?ml$/.test(file) ? yamlErrors(file, source) : dartErrors(file, source);
  if (errors.length) {
    failed = true;
    for (const e of errors) console.log(e);
  } else {
    console.log(`${file}: ok`);
  }
}
process.exit(failed ? 1 : 0);
