// The title-bar script under Node with a small fake DOM: its header presses move or maximise the
// window through the bridge, and stand down where the system moves the window from the header's
// drag region itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const titlebar = readFileSync(new URL('../src/lib/titlebar.js', import.meta.url), 'utf8');
const systemDragRegions = readFileSync(new URL('../../shell/src/page/system_drag_regions.js', import.meta.url), 'utf8');

function element(tag) {
  const node = {
    tag, children: [], attributes: {}, listeners: {}, lastElementChild: null,
    setAttribute(name, value) { this.attributes[name] = value; if (name === 'id') this.id = value; },
    appendChild(child) { this.children.push(child); this.lastElementChild = child; child.parent = this; return child; },
    addEventListener(type, fn) { (this.listeners[type] ??= []).push(fn); },
    closest() { return null; },
  };
  return node;
}

// A page with the service's header and a span in it; `before` runs first (as an earlier page script).
function page(before) {
  const sent = [];
  const header = element('header');
  const title = element('span');
  header.appendChild(title);
  header.lastElementChild = null;  // the header's right-hand area: none, so the controls go at its end
  const byId = {};
  const all = (node) => [node, ...node.children.flatMap(all)];
  const document = {
    head: element('head'),
    createElement: (tag) => element(tag),
    createElementNS: (_ns, tag) => element(tag),
    getElementById: (id) => [...all(document.head), ...all(header)].find((n) => n.id === id) ?? byId[id] ?? null,
    querySelector: (selector) => (selector === 'header[role="banner"]' ? header : null),
  };
  let tick = null;
  const context = vm.createContext({ document, setInterval: (fn) => { tick = fn; } });
  context.window = context;
  context.__SHELL_INTERNALS__ = { invoke: (command) => sent.push(command) };
  if (before) vm.runInContext(before, context);
  vm.runInContext(titlebar, context);
  tick();
  const press = (detail) =>
    header.listeners.mousedown.forEach((fn) => fn({ target: title, currentTarget: header, button: 0, detail }));
  return { sent, press, style: document.head.children[0].textContent };
}

test('a press on the header drags the window and a double press maximises it', () => {
  const p = page();
  p.press(1);
  p.press(2);
  assert.deepEqual(p.sent, ['start_drag_window', 'toggle_maximize_window']);
  // The drag region in both spellings the engines know.
  assert.match(p.style, /header\[role="banner"\] \{ -webkit-app-region: drag !important; app-region: drag !important;/);
});

test('where the system moves the window from the drag region, the header presses are its alone', () => {
  const p = page(systemDragRegions);
  p.press(1);
  p.press(2);
  assert.deepEqual(p.sent, []);
});
