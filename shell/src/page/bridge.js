// The page bridge's internal object, window.__SHELL_INTERNALS__, injected into the top-level
// document before the page's own scripts. invoke(command, args) sends one call and returns a promise
// that resolves with the reply's value or rejects with the rejection text.
//
// The page is not trusted with anything here. Every built-in the bridge uses is captured now, before
// any page script runs, so a page that later replaces JSON, Promise, prototype methods or its own
// postMessage changes nothing the bridge does. The call key is not in this script at all: the
// backend's transport (a function expression filled in below) holds it where page script cannot
// reach it, and builds the message itself around the arguments, which the bridge serialises here.
(function () {
  'use strict';
  if (window.__SHELL_INTERNALS__) return;
  var PromiseCtor = Promise;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var freeze = Object.freeze;
  var defineProperty = Object.defineProperty;
  var create = Object.create;
  var StringCtor = String;
  var Uint32 = Uint32Array;
  var cryptoObject = window.crypto;
  var randomValues = cryptoObject.getRandomValues.bind(cryptoObject);

  // A random starting point in [1, 2^30): ids of one document never meet those of the one before.
  function randomStart() {
    var word = new Uint32(1);
    randomValues(word);
    return 1 + (word[0] % 0x3fffffff);
  }

  // transport(command, argumentsText, settle): sends one call; settle(ok, body) receives the reply
  // (JSON text of the value, or the rejection text) exactly once.
  var transport = __SHELL_TRANSPORT__;

  var callbacks = create(null);
  var nextCallback = randomStart();

  // At most MAX_IN_FLIGHT calls travel at once; later ones wait here, in order, and go as earlier
  // ones settle. A page that fires calls faster than they are answered fills this queue instead of
  // the engine's message channel, where the window's input would wait behind every queued call.
  // The queue is a chain of records made as literals (no array methods, no property setters).
  var MAX_IN_FLIGHT = 1000;
  var inFlight = 0;
  var head = null;
  var tail = null;

  function travel(call) {
    inFlight++;
    var done = false;
    function settle(ok, body) {
      if (done) return;
      done = true;
      inFlight--;
      deliver(call, ok, body);
      if (head !== null) {
        var next = head;
        head = next.next;
        if (head === null) tail = null;
        next.next = null;
        travel(next);
      }
    }
    try {
      transport(call.command, call.args, settle);
    } catch (error) {
      settle(false, StringCtor(error));
    }
  }

  function deliver(call, ok, body) {
    if (!ok) {
      call.reject(typeof body === 'string' ? body : StringCtor(body));
      return;
    }
    var value;
    try {
      value = typeof body === 'string' ? parse(body) : body;
    } catch (error) {
      call.reject('the reply cannot be read: ' + StringCtor(error));
      return;
    }
    call.resolve(value);
  }

  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      if (typeof command !== 'string') {
        reject('the command name must be a string');
        return;
      }
      var text;
      try {
        text = stringify(args === undefined ? {} : args);
      } catch (error) {
        reject('the arguments cannot be sent: ' + StringCtor(error));
        return;
      }
      if (typeof text !== 'string') {
        reject('the arguments cannot be sent: they have no JSON form');
        return;
      }
      var call = { command: command, args: text, resolve: resolve, reject: reject, next: null };
      if (inFlight < MAX_IN_FLIGHT) {
        travel(call);
      } else if (tail === null) {
        head = tail = call;
      } else {
        tail.next = call;
        tail = call;
      }
    });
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

  defineProperty(window, '__SHELL_INTERNALS__', {
    value: freeze({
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
