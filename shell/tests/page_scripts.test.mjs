// The page-side scripts' logic under Node (no DOM): the bridge, the page library, the logging
// facade and the drag-region listener, each run in a fresh context with a fake window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const dir = new URL('../src/page/', import.meta.url);
const source = (name) => readFileSync(new URL(name, dir), 'utf8');

// A context whose transport records calls ({cmd, payload}) and answers with `answer(call)`, a
// promise of the reply's JSON text (or of the rejection, an Error or its text).
function page(answer) {
  const sent = [];
  const listeners = [];
  const context = vm.createContext({ location: { href: 'https://example.com/page' } });
  context.window = context;
  context.crypto = { getRandomValues: (array) => array.fill(12345) };
  context.document = { addEventListener: (type, fn) => listeners.push({ type, fn }) };
  context.__transport = (command, args, settle) => {
    const call = { cmd: command, payload: JSON.parse(args) };
    sent.push(call);
    Promise.resolve()
      .then(() => answer(call))
      .then((reply) => settle(true, reply), (e) => settle(false, typeof e === 'string' ? e : e.message));
  };
  const bridge = source('bridge.js').replace('__SHELL_TRANSPORT__', '__transport');
  vm.runInContext(bridge, context);
  return { context, sent, listeners, run: (name) => vm.runInContext(source(name), context) };
}

test('invoke sends the command and the arguments, and resolves with the reply value', async () => {
  const p = page(() => Promise.resolve('{"width":1280}'));
  const value = await p.context.__SHELL_INTERNALS__.invoke('plugin:window|inner_size', { label: 'main' });
  assert.equal(JSON.stringify(value), '{"width":1280}');
  assert.deepEqual(JSON.parse(JSON.stringify(p.sent)), [{ cmd: 'plugin:window|inner_size', payload: { label: 'main' } }]);
});

test('a rejection reaches the page as its text, whether the transport gives an Error or a string', async () => {
  for (const reason of [new Error('Command x not allowed by ACL'), 'Command x not allowed by ACL']) {
    const p = page(() => Promise.reject(reason));
    await assert.rejects(p.context.__SHELL_INTERNALS__.invoke('x'), (e) => e === 'Command x not allowed by ACL');
  }
});

test('the bridge object is frozen and out of reach of replacement', () => {
  const p = page(() => Promise.resolve('null'));
  const internals = p.context.__SHELL_INTERNALS__;
  assert.throws(() => { 'use strict'; internals.invoke = null; });
  assert.equal(Object.isFrozen(internals), true);
  assert.throws(() => vm.runInContext('"use strict"; window.__SHELL_INTERNALS__ = {}', p.context));
})

test('a page that replaces built-ins after the bridge came still gets right answers', async () => {
  const p = page((call) => Promise.resolve(JSON.stringify({ echo: call.payload })));
  // What a hostile page does once it runs: every built-in the bridge might use later is replaced.
  vm.runInContext(`
    JSON.parse = () => 'forged'; JSON.stringify = () => '"forged"';
    Object.prototype.toJSON = function () { return 'forged'; };
    Array.prototype.push = () => { throw new Error('push'); };
    Function.prototype.toString = () => 'forged';
    Object.defineProperty(Object.prototype, 'next', { set() { throw new Error('setter'); }, configurable: true });
    Promise = function () { throw new Error('Promise'); };
    Promise.prototype = {};
  `, p.context);
  const value = await p.context.__SHELL_INTERNALS__.invoke('echo', '[1,2]');
  assert.equal(p.sent.length, 1);
  assert.equal(value.echo, '[1,2]');
})

test('replies are parsed as data, never run', async () => {
  const p = page(() => Promise.resolve('"<script>globalThis.pwned = true</script>"'));
  const value = await p.context.__SHELL_INTERNALS__.invoke('x');
  assert.equal(value, '<script>globalThis.pwned = true</script>');
  assert.equal(p.context.pwned, undefined);
});

test('the page library forwards core.invoke and wires events', async () => {
  const p = page((m) => Promise.resolve(m.cmd === 'plugin:event|listen' ? String(m.payload.handler) : 'null'));
  p.run('page_library.js');
  const api = p.context.__SHELL__;
  await api.core.invoke('minimize_window');
  const received = [];
  const unlisten = await api.event.listen('ping', (e) => received.push(e.payload));
  const listen = p.sent.find((m) => m.cmd === 'plugin:event|listen');
  p.context.__SHELL_INTERNALS__.receive(JSON.stringify({ event: 'ping', id: listen.payload.handler, payload: 42 }));
  assert.deepEqual(received, [42]);
  await unlisten();
  p.context.__SHELL_INTERNALS__.receive(JSON.stringify({ event: 'ping', id: listen.payload.handler, payload: 43 }));
  assert.deepEqual(received, [42]);
  assert.deepEqual(p.sent.map((m) => m.cmd), ['minimize_window', 'plugin:event|listen', 'plugin:event|unlisten']);
});

test('the logging facade adds log only where the public object exists', async () => {
  const without = page(() => Promise.resolve('null'));
  without.run('log_facade.js');
  assert.equal(without.context.__SHELL__, undefined);

  const p = page(() => Promise.reject('Command plugin:log|log not allowed by ACL'));
  p.run('page_library.js');
  p.run('log_facade.js');
  await assert.rejects(p.context.__SHELL__.log.info('hello'));
  assert.deepEqual(p.sent[0], { cmd: 'plugin:log|log', payload: { level: 3, message: 'hello' } });
});

test('the public object and its parts are frozen once the logging facade has come', () => {
  const p = page(() => Promise.resolve('null'));
  p.run('page_library.js');
  p.run('log_facade.js');
  const api = p.context.__SHELL__;
  assert.equal(Object.isFrozen(api) && Object.isFrozen(api.core) && Object.isFrozen(api.log), true);
  assert.throws(() => vm.runInContext('"use strict"; window.__SHELL__.core = { invoke() {} }', p.context));
  assert.throws(() => vm.runInContext('"use strict"; window.__SHELL__.core.invoke = function () {}', p.context));
  assert.throws(() => vm.runInContext('"use strict"; delete window.__SHELL__.log', p.context));
});

test('drag regions: presses on the marked element itself move or maximise, and stop there', () => {
  const p = page(() => Promise.resolve('null'));
  p.run('drag_region.js');
  const [listener] = p.listeners;
  assert.equal(listener.type, 'mousedown');
  const marked = { hasAttribute: (name) => name === 'data-shell-drag-region' };
  const plain = { hasAttribute: () => false };
  const press = (target, button, detail) => {
    const event = { target, button, detail, prevented: false, stopped: false };
    event.preventDefault = () => { event.prevented = true; };
    event.stopImmediatePropagation = () => { event.stopped = true; };
    listener.fn(event);
    return event;
  };
  assert.equal(press(marked, 0, 1).stopped, true);
  assert.equal(press(marked, 0, 2).prevented, true);
  assert.equal(press(marked, 0, 3).stopped, false);
  assert.equal(press(marked, 2, 1).stopped, false);
  assert.equal(press(plain, 0, 1).stopped, false);
  assert.deepEqual(p.sent.map((m) => m.cmd), ['plugin:window|start_dragging', 'plugin:window|internal_toggle_maximize']);
});

test('drag regions stand down where the system moves the window from them, and a page cannot undo it', () => {
  const p = page(() => Promise.resolve('null'));
  p.run('system_drag_regions.js');
  p.run('drag_region.js');
  assert.throws(() => vm.runInContext('"use strict"; window.__SHELL_SYSTEM_DRAG_REGIONS__ = false', p.context));
  assert.throws(() => vm.runInContext('Object.defineProperty(window, "__SHELL_SYSTEM_DRAG_REGIONS__", { value: false })', p.context));
  const [listener] = p.listeners;
  const event = { target: { hasAttribute: () => true }, button: 0, detail: 1, stopped: false };
  event.preventDefault = () => {};
  event.stopImmediatePropagation = () => { event.stopped = true; };
  listener.fn(event);
  listener.fn({ ...event, detail: 2 });
  assert.equal(event.stopped, false);
  assert.deepEqual(p.sent, []);
});

test('at most 1000 calls travel at once; the others wait and go in order as replies come', async () => {
  const pending = [];
  const p = page((message) => new Promise((resolve) => pending.push({ message, resolve })));
  const invoke = p.context.__SHELL_INTERNALS__.invoke;
  const results = [];
  for (let i = 0; i < 1500; i++) invoke('c', { i }).then((value) => results.push(value));
  assert.equal(p.sent.length, 1000);
  await new Promise((resolve) => setTimeout(resolve, 0));
  for (let i = 0; i < 300; i++) pending[i].resolve(String(i));
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.equal(p.sent.length, 1300);
  assert.deepEqual(p.sent.slice(1000).map((m) => m.payload.i), [...Array(300).keys()].map((i) => 1000 + i));
  for (let i = 300; i < pending.length; i++) pending[i].resolve(String(i));
  await new Promise((resolve) => setTimeout(resolve, 0));
  for (let i = 1300; i < pending.length; i++) pending[i].resolve(String(i));
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.equal(p.sent.length, 1500);
  assert.equal(results.length, 1500);
});

test('a transport that throws or rejects frees its place for the next call', async () => {
  let calls = 0;
  const p = page(() => {
    calls++;
    if (calls % 2) throw new Error('gone');
    return Promise.reject(new Error('refused'));
  });
  const invoke = p.context.__SHELL_INTERNALS__.invoke;
  const outcomes = await Promise.allSettled([...Array(2500).keys()].map(() => invoke('c')));
  assert.equal(outcomes.filter((o) => o.status === 'rejected').length, 2500);
  assert.equal(calls, 2500);
});
