// The page bridge's transport over WebView2's web messages, a function expression that the bridge
// script receives. WebView2 gives the shell no script world of its own, so the key lives here, in
// this closure, and nothing that carries it ever meets page code: the message is a string written
// by hand around the arguments' JSON text (JSON.stringify of a plain string consults nothing the
// page can define), and every built-in used later was captured now, before any page script ran.
// Each call is posted as that string; its reply comes back as the message
// {"__shellReply": id, "ok": bool, "body": text}, and native events as {"__shellEvent": text}. Both
// are data that the page parses; nothing the native side sends is run as script.
(function () {
  var KEY = '__SHELL_CALL_KEY__';
  // The limit of the native side, in characters: a call above it is refused here, before anything
  // of it is copied into a message.
  var MAX_ARGUMENT_CHARS = 1024 * 1024;
  var webview = window.chrome && window.chrome.webview;
  if (!webview) return function (command, args, settle) { settle(false, 'the page bridge is not available'); };
  var post = webview.postMessage.bind(webview);
  var stringify = JSON.stringify;
  var descriptor = typeof MessageEvent === 'function' ? Object.getOwnPropertyDescriptor(MessageEvent.prototype, 'data')
                                                      : undefined;
  var dataGetter = descriptor && descriptor.get ? Function.prototype.call.bind(descriptor.get) : null;
  var pending = Object.create(null);
  var word = new Uint32Array(1);
  window.crypto.getRandomValues(word);
  var next = 1 + (word[0] % 0x3fffffff);  // call ids start at a random point in each document

  function dataOf(event) {
    if (dataGetter) {
      try {
        return dataGetter(event);
      } catch (error) {
        // Not a MessageEvent of this engine: read it plainly.
      }
    }
    return event.data;
  }

  webview.addEventListener('message', function (event) {
    var data = dataOf(event);
    if (!data || typeof data !== 'object') return;
    if (typeof data.__shellEvent === 'string') {
      if (window.__SHELL_INTERNALS__) window.__SHELL_INTERNALS__.receive(data.__shellEvent);
      return;
    }
    var id = data.__shellReply;
    if (typeof id !== 'number') return;
    var settle = pending[id];
    if (!settle) return;
    delete pending[id];
    settle(data.ok === true, data.body);
  });

  return function (command, args, settle) {
    if (typeof args === 'string' && args.length > MAX_ARGUMENT_CHARS) {
      settle(false, "the call's arguments are too large");
      return;
    }
    var id = next++;
    pending[id] = settle;
    post('{"id":' + id + ',"cmd":' + stringify(command) + ',"key":"' + KEY + '","payload":' + stringify(args) + '}');
  };
})()
