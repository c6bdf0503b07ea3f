// The page bridge's internal object, window.__SHELL_INTERNALS__, injected into the top-level
// document before the page's own scripts. invoke(command, args) sends one call and returns a promise
// that resolves with the reply's value or rejects with the rejection text. The per-run call key and
// the transport are held in this closure only; nothing the page can reach exposes them.
(function () {
  'use strict';
  if (window.__SHELL_INTERNALS__) return;
  var KEY = '__SHELL_CALL_KEY__';
  var transport = __SHELL_TRANSPORT__;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var location = window.location;
  var callbacks = Object.create(null);
  var nextCallback = 1;

  // At most MAX_IN_FLIGHT calls travel at once; later ones wait here, in order, and go as earlier
  // ones settle. A page that fires calls faster than they are answered fills this queue instead of
  // the engine's message channel, where the window's input would wait behind every queued call.
  var MAX_IN_FLIGHT = 1000;
  var inFlight = 0;
  var waiting = []; // message, resolve, reject of each waiting call, flat, oldest first from head
  var head = 0;

  function travel(message) {
    inFlight++;
    var sent;
    try {
      sent = Promise.resolve(transport(message));
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent.then(arrived, arrived);
    return sent;
  }

  function arrived() {
    inFlight--;
    if (head === waiting.length) return;
    var message = waiting[head];
    var resolve = waiting[head + 1];
    var reject = waiting[head + 2];
    waiting[head] = waiting[head + 1] = waiting[head + 2] = undefined;
    head += 3;
    if (head === waiting.length) {
      waiting = [];
      head = 0;
    }
    travel(message).then(resolve, reject);
  }

  function send(message) {
    if (inFlight < MAX_IN_FLIGHT) return travel(message);
    return new Promise(function (resolve, reject) {
      waiting.push(message, resolve, reject);
    });
  }

  function invoke(command, args) {
    if (typeof command !== 'string') return Promise.reject('the command name must be a string');
    var message;
    try {
      message = stringify({ cmd: command, key: KEY, payload: args === undefined ? {} : args, url: location.href });
    } catch (error) {
      return Promise.reject('the arguments cannot be sent: ' + String(error));
    }
    return send(message).then(readReply, rejectionText);
  }

  function readReply(reply) {
    return typeof reply === 'string' ? parse(reply) : reply;
  }

  function rejectionText(error) {
    throw error && typeof error === 'object' && 'message' in error ? error.message : error;
  }

  // Events from the native side arrive as JSON text: {"event": name, "id": listener, "payload": value}.
  function receive(text) {
    var message = parse(text);
    var callback = callbacks[message.id];
    if (callback) callback({ event: message.event, id: message.id, payload: message.payload });
  }

  function transformCallback(callback) {
    var id = nextCallback++;
    callbacks[id] = callback;
    return id;
  }

  function unregisterCallback(id) {
    delete callbacks[id];
  }

  Object.defineProperty(window, '__SHELL_INTERNALS__', {
    value: Object.freeze({
      invoke: invoke,
      receive: receive,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
