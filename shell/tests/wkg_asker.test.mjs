// Who asks, on Linux: the page-world script of the top document (wkg_asker_page.js) in one context
// and the shell's isolated world (wkg_asker.js) in another, joined as the engine joins them: both
// see the same window's events. What reaches native code is what the isolated world posts; the
// program gives the isolated world its key once the document has committed (`key`, or `early`:
// found already set when the script starts), and each line it posts begins with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const read = (path) => readFileSync(new URL(path, import.meta.url), 'utf8');

function top({ opener = null, key = 'k1', early = false } = {}) {
  const log = [];  // what native code hears, and when the engine hears the page's own call
  const shared = new EventTarget();
  shared.alert = (message) => { log.push(`engine alert ${message}`); };
  shared.confirm = () => { log.push('engine confirm'); return true; };
  shared.prompt = () => { throw new Error('dialogs are suppressed'); };
  shared.print = () => { log.push('engine print'); };
  class MediaDevices {}
  let settle;
  MediaDevices.prototype.getUserMedia = function () {
    log.push('engine media');
    return new Promise((resolve, reject) => { settle = { resolve, reject }; });
  };

  let clock = 1000;
  const listeners = [];
  const isolatedWindow = {
    webkit: { messageHandlers: { shellAsks: { postMessage(text) {
      const given = text.slice(0, text.indexOf(' '));
      log.push(given === current.key ? text.slice(given.length + 1) : text);
    } } } },
    opener,
    addEventListener(type, fn, capture) {
      listeners.push({ type, fn });
      shared.addEventListener(type, fn, capture);
    },
  };
  isolatedWindow.top = isolatedWindow;
  isolatedWindow.window = isolatedWindow;
  const current = { key };
  if (early && key) isolatedWindow.__shellAskKey = key;
  const isolated = vm.createContext({ window: isolatedWindow, performance: { now: () => clock }, setTimeout });
  vm.runInContext(read('../src/platform/gtk/wkg_asker.js'), isolated);
  const give = (given) => {
    current.key = given;
    if (isolatedWindow.__shellSetAskKey) isolatedWindow.__shellSetAskKey(given);
  };
  if (key && !early) give(key);

  const page = vm.createContext({ window: shared, EventTarget, Event, MediaDevices });
  vm.runInContext(read('../src/platform/gtk/wkg_asker_page.js'), page);
  const press = (trusted) => {
    for (const l of listeners) if (l.type === 'mousedown') l.fn({ isTrusted: trusted });
  };
  return { log, shared, page, media: new MediaDevices(), settle: () => settle, press, give,
           advance: (ms) => { clock += ms; } };
}

test('the top document claims each dialog just before the engine hears of it, and ends the claim after', () => {
  const t = top();
  assert.equal(vm.runInContext('window.confirm("sure?")', t.page), true);
  vm.runInContext('window.alert("hi")', t.page);
  assert.throws(() => vm.runInContext('window.prompt("name")', t.page), /suppressed/);
  assert.deepEqual(t.log, ['begin confirm -1', 'engine confirm', 'end confirm', 'begin alert -1', 'engine alert hi',
                           'end alert', 'begin prompt -1', 'end prompt']);
  assert.equal(vm.runInContext('window.alert.name + window.alert.length', t.page), 'alert' + t.shared.alert.length);
});

test('a media claim lasts until its promise settles, either way', async () => {
  const t = top();
  const asked = t.media.getUserMedia({ audio: true });
  assert.deepEqual(t.log, ['begin media -1', 'engine media']);
  t.settle().reject(new Error('NotAllowedError'));
  await assert.rejects(asked);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(t.log.slice(2), ['end media']);
});

test('a claim says how long ago the user pressed in the document; a page-made press does not count', () => {
  const t = top();
  t.press(false);
  vm.runInContext('window.print()', t.page);
  t.press(true);
  t.advance(1200);
  vm.runInContext('window.print()', t.page);
  assert.deepEqual(t.log.filter((line) => line.startsWith('begin')), ['begin print -1', 'begin print 1200']);
});

test('a document with an opener claims nothing for the window', () => {
  const t = top({ opener: {} });
  vm.runInContext('window.alert("from a popup")', t.page);
  assert.deepEqual(t.log, ['engine alert from a popup']);
});

test('an event another script sends with a made-up kind or phase says nothing', () => {
  const t = top();
  vm.runInContext(`
    window.dispatchEvent(new Event('shell-asks:begin:notification'));
    window.dispatchEvent(new Event('shell-asks:grant:media'));
    window.dispatchEvent(new Event('shell-asks:begin'));`, t.page);
  assert.deepEqual(t.log, []);
});

test('nothing is claimed before the key comes, nor the end of a call begun then; after, every line has the key', async () => {
  const t = top({ key: null });
  vm.runInContext('window.alert("early")', t.page);
  const asked = t.media.getUserMedia({ audio: true });
  assert.deepEqual(t.log, ['engine alert early', 'engine media']);
  t.give('k1');
  t.settle().resolve('stream');
  await asked;
  await new Promise((resolve) => setImmediate(resolve));
  vm.runInContext('window.alert("later")', t.page);
  assert.deepEqual(t.log.slice(2), ['begin alert -1', 'engine alert later', 'end alert']);
  // A key given anew (the program's next commit) replaces the last.
  t.give('k2');
  vm.runInContext('window.print()', t.page);
  assert.deepEqual(t.log.slice(5), ['begin print -1', 'engine print', 'end print']);
});

test('a key given before the script starts is found', () => {
  const t = top({ early: true });
  vm.runInContext('window.alert("hi")', t.page);
  assert.deepEqual(t.log, ['begin alert -1', 'engine alert hi', 'end alert']);
});
