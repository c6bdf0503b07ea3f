// The Windows backend's bridge transport (web messages) with the real bridge script, against a
// fake window.chrome.webview that records what the page posts and delivers native messages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const read = (path) => readFileSync(new URL(path, import.meta.url), 'utf8');
const KEY = '0123456789abcdef0123456789abcdef';

function page({ webview = true } = {}) {
  const posted = [];
  const listeners = [];
  const context = vm.createContext({ location: { href: 'https://example.com/' } });
  context.window = context;
  context.crypto = { getRandomValues: (array) => array.fill(777) };
  if (webview) {
    context.chrome = {
      webview: {
        postMessage: (value) => posted.push(value),
        addEventListener: (type, fn) => listeners.push({ type, fn }),
      },
    };
  }
  const transport = read('../src/platform/win32/wv2_transport.js');
  const bridge = read('../src/page/bridge.js').replace('__SHELL_TRANSPORT__', transport).replace('__SHELL_CALL_KEY__', KEY);
  vm.runInContext(bridge, context);
  // What PostWebMessageAsJson delivers: a message event whose data is the parsed JSON.
  const deliver = (json) => listeners.filter((l) => l.type === 'message').forEach((l) => l.fn({ data: JSON.parse(json) }));
  return { context, internals: context.__SHELL_INTERNALS__, posted, deliver };
}

test('a call is posted as one string with its id, and the reply with that id settles it', async () => {
  const p = page();
  const first = p.internals.invoke('minimize_window', {});
  const second = p.internals.invoke('plugin:window|is_maximized');
  assert.equal(p.posted.length, 2);
  assert.equal(typeof p.posted[0], 'string');
  const [a, b] = p.posted.map((text) => JSON.parse(text));
  assert.equal(b.id, a.id + 1);
  assert.ok(a.id >= 1 && a.id < 2 ** 30);
  assert.deepEqual(a, { id: a.id, cmd: 'minimize_window', key: KEY, payload: '{}' });
  // Out of order, and a reply for nobody, which is ignored.
  p.deliver(JSON.stringify({ __shellReply: 999, ok: true, body: '1' }));
  p.deliver(JSON.stringify({ __shellReply: b.id, ok: false, body: 'Command x not allowed by ACL' }));
  p.deliver(JSON.stringify({ __shellReply: a.id, ok: true, body: '{"v":"</script><script>x()</script>"}' }));
  assert.equal((await first).v, '</script><script>x()</script>');
  await assert.rejects(second, (reason) => reason === 'Command x not allowed by ACL');
});

test('a page that replaces every built-in it can reach never sees the key, and its calls still work', async () => {
  const p = page();
  // Everything the overrides receive is kept, and searched for the key afterwards.
  vm.runInContext(`
    var seen = [];
    var values = Object.values;
    function keep() {
      for (var i = 0; i < arguments.length; i++) {
        var v = arguments[i];
        try { seen.push(v !== null && typeof v === 'object' ? values(v).join(',') : String(v)); } catch (e) {}
      }
    }
    var realStringify = JSON.stringify, realParse = JSON.parse, realPush = Array.prototype.push;
    JSON.stringify = function (v) { keep(v, this); return realStringify(v); };
    JSON.parse = function (t) { keep(t); return realParse(t); };
    Object.prototype.toJSON = function () { keep(this, JSON); return this; };
    Array.prototype.push = function () { keep.apply(null, arguments); return realPush.apply(this, arguments); };
    Function.prototype.toString = function () { keep(this); return 'function () {}'; };
    String.prototype.charCodeAt = function () { keep(this); return 0; };
    chrome.webview.postMessage = function (m) { keep(m); };
    window.postMessage = function (m) { keep(m); };
    Promise = function () { keep(arguments); throw new Error('no promises'); };
    Object.defineProperty(Object.prototype, 'next', { set(v) { keep(v); }, get() { return null; }, configurable: true });
  `, p.context);
  const pending = [];
  for (let i = 0; i < 1200; i++) pending.push(p.internals.invoke('plugin:window|is_maximized', { n: i }));
  assert.equal(p.posted.length, 1000);  // past the in-flight limit the rest wait in the bridge
  for (const text of p.posted.slice()) {
    p.deliver(JSON.stringify({ __shellReply: JSON.parse(text).id, ok: true, body: 'false' }));
  }
  assert.equal(p.posted.length, 1200);
  for (const text of p.posted.slice(1000)) {
    p.deliver(JSON.stringify({ __shellReply: JSON.parse(text).id, ok: true, body: 'true' }));
  }
  const values = await Promise.all(pending);
  assert.equal(values.filter((v) => v === false).length, 1000);
  assert.equal(values.filter((v) => v === true).length, 200);
  const seen = vm.runInContext('seen', p.context);
  assert.equal(seen.some((text) => text.includes(KEY)), false, 'the key reached page script');
});

test('native events reach the listener registered through the bridge', () => {
  const p = page();
  const seen = [];
  const id = p.internals.transformCallback((event) => seen.push(event));
  p.deliver(JSON.stringify({ __shellEvent: JSON.stringify({ event: 'ping', id, payload: { n: 1 } }) }));
  p.deliver(JSON.stringify({ unrelated: true }));
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [{ event: 'ping', id, payload: { n: 1 } }]);
});

test('without the engine object every call is refused', async () => {
  const p = page({ webview: false });
  await assert.rejects(p.internals.invoke('minimize_window'), (reason) => reason === 'the page bridge is not available');
});

test('a call whose arguments exceed the limit is refused in the page, before anything is posted', async () => {
  const p = page();
  // The arguments' JSON text is {"v":"…"}: 8 characters around the string.
  const under = p.internals.invoke('plugin:x|y', { v: 'a'.repeat(1024 * 1024 - 8) });
  assert.equal(p.posted.length, 1);
  await assert.rejects(p.internals.invoke('plugin:x|y', { v: 'a'.repeat(1024 * 1024 - 7) }),
    (reason) => reason === "the call's arguments are too large");
  assert.equal(p.posted.length, 1);
  // The refusal settles only its own call; the one below the limit is still answered.
  p.deliver(JSON.stringify({ __shellReply: JSON.parse(p.posted[0]).id, ok: true, body: '1' }));
  assert.equal(await under, 1);
});
