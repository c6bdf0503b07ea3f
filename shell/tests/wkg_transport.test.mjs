// The Linux backend's bridge transport: the page side (wkg_transport.js, with the real bridge) in
// one context, the shell's isolated world (wkg_isolated.js) in another with its own globals, joined
// as the engine joins them: the page side's window.postMessage hands a port over, and the isolated
// world's "message" listener sees it with the window as its source.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const read = (path) => readFileSync(new URL(path, import.meta.url), 'utf8');
const KEY = '0123456789abcdef0123456789abcdef';
const tick = () => new Promise((resolve) => setTimeout(resolve, 5));

// answer(text) gives the native side's reply to one posted message: a promise of the reply text.
const windowProxy_of = (f) => f.windowProxy;

function frame(answer, { hostileFirst = '', key = KEY } = {}) {
  const sent = [];
  const windowProxy = {};  // the one window both worlds see; identity is what the isolated world checks
  const isolated = vm.createContext({ MessageEvent, MessagePort, location: { href: 'https://chat.example/room/1' } });
  const isolatedListeners = [];
  isolated.window = isolated;
  isolated.top = isolated;
  isolated.webkit = { messageHandlers: { shell: { postMessage: (text) => { sent.push(text); return answer(text); } } } };
  isolated.addEventListener = (type, fn) => isolatedListeners.push({ type, fn });
  if (key) isolated.__shellCallKey = key;  // as the program gives it to its own view's world
  vm.runInContext(read('../src/platform/gtk/wkg_isolated.js'), isolated);
  const ownWindow = vm.runInContext('window', isolated);
  const deliver = (data, source, ports) => {
    for (const l of isolatedListeners) {
      if (l.type !== 'message') continue;
      const event = new MessageEvent('message', { data, ports });
      Object.defineProperty(event, 'source', { value: source === windowProxy ? ownWindow : source });
      l.fn(event);
    }
  };

  const page = vm.createContext({ MessageChannel, MessageEvent, MessagePort, location: { href: 'https://chat.example/room/1' } });
  page.window = page;
  page.crypto = { getRandomValues: (array) => array.fill(4242) };
  page.postMessage = (data, target, transfer) => setTimeout(() => deliver(data, windowProxy, transfer || []), 0);
  const bridge = read('../src/page/bridge.js').replace('__SHELL_TRANSPORT__', read('../src/platform/gtk/wkg_transport.js'));
  vm.runInContext(bridge, page);
  if (hostileFirst) vm.runInContext(hostileFirst, page);
  const setKey = (k) => isolated.__shellSetKey(k);
  return { page, sent, deliver, windowProxy, setKey, internals: page.__SHELL_INTERNALS__ };
}

test('a call reaches native code with the key and the document address from the isolated world', async () => {
  const f = frame(async (text) => (JSON.parse(text).cmd === 'bad' ? Promise.reject(new Error('Command bad not allowed by ACL')) : '{"ok":1}'));
  await tick();
  assert.equal((await f.internals.invoke('plugin:window|is_maximized', { a: [1] })).ok, 1);
  await assert.rejects(f.internals.invoke('bad'), (reason) => reason === 'Command bad not allowed by ACL');
  assert.deepEqual(JSON.parse(f.sent[0]), { cmd: 'plugin:window|is_maximized', key: KEY, url: 'https://chat.example/room/1',
                                            payload: '{"a":[1]}' });
});

test("calls wait for the call key, and a world that never gets it (a popup's) posts nothing", async () => {
  const f = frame(async () => '1', { key: '' });
  await tick();
  const early = f.internals.invoke('plugin:window|minimize');
  await tick();
  assert.equal(f.sent.length, 0);
  f.setKey(KEY);
  assert.equal(await early, 1);
  assert.equal(JSON.parse(f.sent[0]).key, KEY);
  f.setKey('another');  // given once: a later one changes nothing
  await f.internals.invoke('plugin:window|minimize');
  assert.equal(JSON.parse(f.sent[1]).key, KEY);
});

test('a call over 1 MiB is refused in the isolated world and never posted to native code', async () => {
  const f = frame(async () => 'null');
  await tick();
  await assert.rejects(f.internals.invoke('plugin:event|emit', { payload: 'x'.repeat(1024 * 1024) }),
                       (reason) => reason === "the call's arguments are too large");
  assert.equal(f.sent.length, 0);
  assert.equal(await f.internals.invoke('plugin:event|emit', { payload: 'x'.repeat(1000) }), null);
  assert.equal(f.sent.length, 1);
});

test('a port handed over by any other window, or a second one, is never adopted', async () => {
  const f = frame(async () => 'null');
  await tick();  // the bridge's own port is adopted
  const { port1, port2 } = new MessageChannel();
  f.deliver('shell-bridge-port', { name: 'an iframe' }, [port2]);
  f.deliver('shell-bridge-port', windowProxy_of(f), [port2]);
  port1.postMessage([1, 'plugin:window|minimize', '{}']);
  await tick();
  port1.close();
  assert.equal(f.sent.length, 0);
});

test('a page that replaces built-ins, postMessage and the message data getter still gets right answers', async () => {
  const hostile = `
    JSON.parse = () => 'forged'; JSON.stringify = () => '"forged"';
    Object.prototype.toJSON = function () { return 'forged'; };
    Array.prototype.push = () => { throw new Error('push'); };
    Function.prototype.toString = () => 'forged';
    Promise = function () { throw new Error('Promise'); };
    window.postMessage = () => { throw new Error('postMessage'); };
    MessagePort.prototype.postMessage = () => { throw new Error('port'); };
    Object.defineProperty(MessageEvent.prototype, 'data', { get() { return ['forged', true, '"forged"']; } });
  `;
  const f = frame(async (text) => JSON.stringify(JSON.parse(text).cmd), { hostileFirst: hostile });
  await tick();
  assert.equal(await f.internals.invoke('plugin:window|title'), 'plugin:window|title');
  assert.equal(JSON.parse(f.sent[0]).key, KEY);
});
