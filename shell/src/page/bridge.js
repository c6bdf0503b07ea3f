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

  function invoke(command, args) {
    if (typeof command !== 'string') return Promise.reject('the command name must be a string');
    var message;
    try {
      message = stringify({ cmd: command, key: KEY, payload: args === undefined ? {} : args, url: location.href });
    } catch (error) {
      return Promise.reject('the arguments cannot be sent: ' + String(error));
    }
    return transport(message).then(
      function (reply) {
        return typeof reply === 'string' ? parse(reply) : reply;
      },
      function (error) {
        throw error && typeof error === 'object' && 'message' in error ? error.message : error;
      }
    );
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
