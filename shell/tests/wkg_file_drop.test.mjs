// The files-in script of the Linux backend (wkg_file_drop.js), in a context of its own with a small
// DOM: the parts native code hands over become the files of the drop or paste, the page gets a
// browser's events (and no drop when its dragover did not accept it), and nothing goes to a frame
// or to a document of another origin.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const script = readFileSync(new URL('../src/platform/gtk/wkg_file_drop.js', import.meta.url), 'utf8');
const ORIGIN = 'https://chat.example';
const b64 = (text) => Buffer.from(text).toString('base64');

class Element {
  constructor(id, accepts = true) {
    this.id = id;
    this.accepts = accepts;  // whether the page's dragover listener cancels it
    this.events = [];
  }
  dispatchEvent(event) {
    this.events.push(event);
    return !(event.type === 'dragover' && this.accepts);
  }
}
class HTMLIFrameElement extends Element {}

function world({ at, focused, origin = ORIGIN }) {
  class DataTransfer {
    constructor() { this.files = []; this.data = {}; this.items = { add: (file) => this.files.push(file) }; }
    setData(type, value) { this.data[type] = value; }
  }
  class Event { constructor(type, init) { this.type = type; Object.assign(this, init); } }
  const context = vm.createContext({
    atob, File, DataTransfer, DragEvent: Event, ClipboardEvent: Event, location: { origin },
    HTMLIFrameElement, HTMLFrameElement: class {}, HTMLObjectElement: class {}, HTMLEmbedElement: class {},
    screenX: 0, screenY: 0,
    document: { elementFromPoint: () => at, activeElement: focused, body: null, documentElement: null },
  });
  context.window = context;
  context.top = context;
  vm.runInContext(script, context);
  return context.__shellFiles;
}

const described = [{ name: 'notes.txt', type: 'text/plain' }, { name: 'empty.bin', type: '' }];

test('the parts become the files of a drop, with the events a browser gives', async () => {
  const zone = new Element('zone');
  const files = world({ at: zone });
  files.part(7, 0, b64('first part, '));
  files.part(7, 0, b64('second part'));
  files.part(8, 0, b64('another delivery'));  // never mixed in
  assert.equal(files.drop(7, ORIGIN, 10, 20, described, ['https://example.com/']), 'delivered');
  assert.deepEqual(zone.events.map((e) => e.type), ['dragenter', 'dragover', 'drop']);
  const drop = zone.events[2];
  assert.equal(drop.clientX, 10);
  assert.equal(drop.clientY, 20);
  const got = drop.dataTransfer.files;
  assert.deepEqual(got.map((f) => [f.name, f.type, f.size]), [['notes.txt', 'text/plain', 23], ['empty.bin', '', 0]]);
  assert.equal(await got[0].text(), 'first part, second part');
  assert.equal(drop.dataTransfer.data['text/uri-list'], 'https://example.com/');
});

test('a page whose dragover does not accept the drop gets dragleave and no drop', () => {
  const text = new Element('text', false);
  assert.equal(world({ at: text }).drop(1, ORIGIN, 0, 0, described, []), 'the page did not accept the drop there');
  assert.deepEqual(text.events.map((e) => e.type), ['dragenter', 'dragover', 'dragleave']);
});

test('a paste goes to the focused element', async () => {
  const field = new Element('field');
  const files = world({ focused: field });
  files.part(3, 0, b64('PNG'));
  assert.equal(files.paste(3, ORIGIN, [{ name: 'image.png', type: 'image/png' }]), 'delivered');
  assert.deepEqual(field.events.map((e) => e.type), ['paste']);
  assert.equal(await field.events[0].clipboardData.files[0].text(), 'PNG');
});

test('nothing goes to a frame, nor to a document of another origin than the one judged', () => {
  const frame = new HTMLIFrameElement('frame');
  const inFrame = world({ at: frame, focused: frame });
  assert.equal(inFrame.drop(1, ORIGIN, 0, 0, described, []), 'the drop point is in a frame');
  assert.equal(inFrame.paste(2, ORIGIN, described), 'the focus is in a frame');
  assert.deepEqual(frame.events, []);

  const zone = new Element('zone');
  const elsewhere = world({ at: zone, focused: zone, origin: 'https://evil.example' });
  assert.equal(elsewhere.drop(1, ORIGIN, 0, 0, described, []), 'the window shows another document');
  assert.equal(elsewhere.paste(2, ORIGIN, described), 'the window shows another document');
  assert.deepEqual(zone.events, []);
});
