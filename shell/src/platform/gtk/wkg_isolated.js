// The page bridge's transport on WebKitGTK, native side of the page: runs in the shell's own
// script world of the top-level frame only, where no page script can reach it (its globals,
// prototypes and this closure are its own), and where alone the "shell" message handler exists.
// It adopts the channel that the page-side transport hands over from this same frame, and for each
// call builds the message (key, command, this document's own address, the arguments as text) and
// posts it. A message from any other window (an iframe, an opener) is never looked at.
//
// The call key is not in this script: the program gives it to this world of its own view alone,
// once the document has committed (a popup's view runs the same scripts, and never gets it). Calls
// made before it comes wait for it.
(function () {
  'use strict';
  var KEY = typeof window.__shellCallKey === 'string' ? window.__shellCallKey : '';
  // The native side refuses a message over 1 MiB; a call whose arguments alone have more characters
  // than that is refused here, before it is copied out of the page's process.
  var MAX_ARGUMENT_CHARS = 1024 * 1024;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shell;
  if (!handler || window !== window.top) return;
  var adopted = false;
  var waiting = [];
  window.__shellSetKey = function (key) {
    if (KEY) return;
    KEY = String(key);
    var ready = waiting;
    waiting = [];
    for (var i = 0; i < ready.length; i++) ready[i]();
  };
  // This world's built-ins are its own, out of the page's reach; the two it reads messages with are
  // still taken now, so that even a hole in that separation could not change what is read or sent.
  var dataOf = Function.prototype.call.bind(Object.getOwnPropertyDescriptor(MessageEvent.prototype, 'data').get);
  var postTo = Function.prototype.call.bind(MessagePort.prototype.postMessage);

  function text(value) {
    return typeof value === 'string' ? value : String(value);
  }

  function send(call, answer, url) {
    var message = '{"cmd":' + JSON.stringify(call[1]) + ',"key":"' + KEY + '","url":' + JSON.stringify(url) +
                  ',"payload":' + JSON.stringify(call[2]) + '}';
    var sent;
    try {
      sent = handler.postMessage(message);
    } catch (error) {
      answer(false, text(error && error.message !== undefined ? error.message : error));
      return;
    }
    sent.then(function (reply) { answer(true, text(reply)); },
              function (error) { answer(false, text(error && error.message !== undefined ? error.message : error)); });
  }

  // Kept out of the message handler: a closure made there would keep every call's arguments alive
  // with its reply function until the reply comes.
  function wait(call, answer, url) {
    waiting.push(function () { send(call, answer, url); });
  }

  function adopt(port) {
    port.onmessage = function (event) {
      var call = dataOf(event);
      if (!Array.isArray(call) || call.length !== 3 || typeof call[1] !== 'string' || typeof call[2] !== 'string') {
        return;
      }
      var id = call[0];
      var answer = function (ok, body) { postTo(port, [id, ok, body]); };
      if (call[2].length > MAX_ARGUMENT_CHARS) {
        answer(false, "the call's arguments are too large");
        return;
      }
      (KEY ? send : wait)(call, answer, location.href);
    };
  }

  window.addEventListener('message', function (event) {
    if (adopted || event.source !== window || dataOf(event) !== 'shell-bridge-port') return;
    if (!event.ports || event.ports.length !== 1) return;
    adopted = true;
    event.stopImmediatePropagation();
    adopt(event.ports[0]);
  }, true);
})();
