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
  const context = { JSON, Promise, Object, String, Error, Map, location: { href: 'https://example.com/' } };
  context.window = context;
  if (webview) {
    context.chrome = {
      webview: {
        postMessage: (value) => posted.push(JSON.parse(JSON.stringify(value))),
        addEventListener: (type, fn) => listeners.push({ type, fn }),
      },
    };
  }
  vm.createContext(context);
  const transport = read('../src/platform/win32/wv2_transport.js');
  const bridge = read('../src/page/bridge.js').replace('__SHELL_CALL_KEY__', KEY).replace('__SHELL_TRANSPORT__', transport);
  vm.runInContext(bridge, context);
  // What PostWebMessageAsJson delivers: a message event whose data is the parsed JSON.
  const deliver = (json) => listeners.filter((l) => l.type === 'message').forEach((l) => l.fn({ data: JSON.parse(json) }));
  return { internals: context.__SHELL_INTERNALS__, posted, deliver };
}

test('a call is posted with its id, and the reply with that id settles it', async () => {
  const p = page();
  const first = p.internals.invoke('minimize_window', {});
  const second = p.internals.invoke('plugin:window|is_maximized');
  assert.equal(p.posted.length, 2);
  const [a, b] = p.posted;
  assert.notEqual(a.id, b.id);
  assert.deepEqual(JSON.parse(a.message), { cmd: 'minimize_window', key: KEY, payload: {}, url: 'https://example.com/' });
  // Out of order, and a reply for nobody, which is ignored.
  p.deliver(JSON.stringify({ __shellReply: 999, ok: true, body: '1' }));
  p.deliver(JSON.stringify({ __shellReply: b.id, ok: false, body: 'Command x not allowed by ACL' }));
  p.deliver(JSON.stringify({ __shellReply: a.id, ok: true, body: '{"v":"</script><script>x()</script>"}' }));
  assert.deepEqual(await first, { v: '</script><script>x()</script>' });
  await assert.rejects(second, (reason) => reason === 'Command x not allowed by ACL');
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
