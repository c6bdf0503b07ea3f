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
  // The window-control commands it sends (not the state it asks for).
  context.__SHELL_INTERNALS__ = { invoke: (command) => { if (!command.startsWith('plugin:')) sent.push(command); } };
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

// A page whose header has the given computed colours (`ground`: the header's background, `body`:
// the page's below it), with a bridge that answers whether the window is maximised.
function styledPage({ color, ground = 'rgba(0, 0, 0, 0)', body = 'rgba(0, 0, 0, 0)', maximized = false }) {
  const styles = new Map();
  function node(tag, parent) {
    const n = {
      tag, nodeType: 1, children: [], attributes: {}, listeners: {}, parentElement: parent ?? null,
      lastElementChild: null, isConnected: true, title: '',
      style: { props: {}, setProperty(name, value) { this.props[name] = value; } },
      setAttribute(name, value) { this.attributes[name] = value; if (name === 'id') this.id = value; },
      getAttribute(name) { return name in this.attributes ? this.attributes[name] : null; },
      appendChild(child) { this.children.push(child); this.lastElementChild = child; child.parentElement = this; return child; },
      addEventListener(type, fn) { (this.listeners[type] ??= []).push(fn); },
      closest(selector) {
        for (let at = this; at; at = at.parentElement) if (selector === 'header[role="banner"]' && at === header) return at;
        return null;
      },
    };
    return n;
  }
  const html = node('html');
  const bodyNode = html.appendChild(node('body'));
  const header = bodyNode.appendChild(node('header'));
  header.lastElementChild = null;
  styles.set(header, { color, backgroundColor: ground });
  styles.set(bodyNode, { color: 'rgb(0, 0, 0)', backgroundColor: body });
  styles.set(html, { color: 'rgb(0, 0, 0)', backgroundColor: 'rgba(0, 0, 0, 0)' });
  const all = (n) => [n, ...n.children.flatMap(all)];
  const head = node('head');
  const document = {
    head,
    createElement: (tag) => node(tag),
    createElementNS: (_ns, tag) => node(tag),
    getElementById: (id) => [...all(head), ...all(html)].find((n) => n.id === id) ?? null,
    querySelector: (selector) => (selector === 'header[role="banner"]' ? header : null),
  };
  let tick = null;
  const context = vm.createContext({
    document, setInterval: (fn) => { tick = fn; },
    getComputedStyle: (n) => styles.get(n) ?? { color: 'rgb(0, 0, 0)', backgroundColor: 'rgba(0, 0, 0, 0)' },
  });
  context.window = context;
  context.__SHELL_INTERNALS__ = {
    invoke: (command) => (command === 'plugin:window|is_maximized' ? Promise.resolve(maximized) : Promise.resolve(null)),
  };
  vm.runInContext(titlebar, context);
  tick();
  const controls = document.getElementById('velmoran-titlebar-controls');
  return { controls, styles, header, tick, style: head.children[0].textContent };
}

test('the controls take their colours from the header they sit in', () => {
  const cases = [
    // [what, header's colour, its background, the page's background, icon, hover ground, divider]
    ['a dark header with light text', 'rgb(227, 235, 228)', 'rgb(15, 29, 23)', undefined,
      'rgba(227, 235, 228, 0.75)', 'rgba(227, 235, 228, 0.12)', 'rgba(227, 235, 228, 0.2)'],
    ['a white header with dark text', 'rgb(32, 33, 36)', 'rgb(255, 255, 255)', undefined,
      'rgba(32, 33, 36, 0.75)', 'rgba(32, 33, 36, 0.12)', 'rgba(32, 33, 36, 0.2)'],
    ['a transparent header on a light page', 'rgb(20, 20, 20)', 'rgba(0, 0, 0, 0)', 'rgb(250, 250, 250)',
      'rgba(20, 20, 20, 0.75)', 'rgba(20, 20, 20, 0.12)', 'rgba(20, 20, 20, 0.2)'],
    // Text that does not stand out from the ground: black on light, white on dark.
    ['white text on a white header', 'rgb(255, 255, 255)', 'rgb(255, 255, 255)', undefined,
      'rgba(0, 0, 0, 0.75)', 'rgba(0, 0, 0, 0.12)', 'rgba(0, 0, 0, 0.2)'],
    ['no background anywhere: the engine\'s white', 'rgb(250, 250, 250)', 'rgba(0, 0, 0, 0)', undefined,
      'rgba(0, 0, 0, 0.75)', 'rgba(0, 0, 0, 0.12)', 'rgba(0, 0, 0, 0.2)'],
    ['dark text on a dark header', 'rgb(20, 20, 20)', 'rgb(10, 10, 10)', undefined,
      'rgba(255, 255, 255, 0.75)', 'rgba(255, 255, 255, 0.12)', 'rgba(255, 255, 255, 0.2)'],
  ];
  for (const [what, color, ground, body, icon, hover, divider] of cases) {
    const { controls } = styledPage({ color, ground, body });
    assert.equal(controls.style.props['--velmoran-win-icon'], icon, what);
    assert.equal(controls.style.props['--velmoran-win-hover'], hover, what);
    assert.equal(controls.style.borderLeft, '1px solid ' + divider, what);
  }
});

test('the controls follow a header that changes its colours', () => {
  const p = styledPage({ color: 'rgb(227, 235, 228)', ground: 'rgb(15, 29, 23)' });
  p.styles.set(p.header, { color: 'rgb(32, 33, 36)', backgroundColor: 'rgb(255, 255, 255)' });
  p.tick();
  assert.equal(p.controls.style.props['--velmoran-win-strong'], 'rgba(32, 33, 36, 1)');
});

test('the style sheet uses the header colours and shows the keyboard focus', () => {
  const { style } = styledPage({ color: 'rgb(0, 0, 0)', ground: 'rgb(255, 255, 255)' });
  assert.match(style, /\.velmoran-win-btn \{[^}]*color: var\(--velmoran-win-icon, #949ba4\)/);
  assert.match(style, /\.velmoran-win-btn:hover \{ background-color: var\(--velmoran-win-hover/);
  assert.match(style, /\.velmoran-win-btn:focus-visible \{ outline: 2px solid var\(--velmoran-win-strong/);
});

test('the maximise control is named Restore while the window is maximised', async () => {
  for (const [maximized, name] of [[false, 'Maximize'], [true, 'Restore']]) {
    const { controls } = styledPage({ color: 'rgb(0, 0, 0)', ground: 'rgb(255, 255, 255)', maximized });
    await new Promise((resolve) => setImmediate(resolve));
    const middle = controls.children[1];
    assert.equal(middle.title, name);
    assert.equal(middle.attributes['aria-label'], name);
    assert.equal(controls.children[0].attributes['aria-label'], 'Minimize');
  }
});
