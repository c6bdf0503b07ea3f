// The page bridge's transport over WebView2's web messages, a function expression that the bridge
// script receives. Each call is posted as {id, message}; its reply comes back as the message
// {"__shellReply": id, "ok": bool, "body": text}, and native events as {"__shellEvent": text}.
// Both are data that the page parses; nothing the native side sends is run as script.
(function () {
  var webview = window.chrome && window.chrome.webview;
  if (!webview) return function () { return Promise.reject('the page bridge is not available'); };
  var post = webview.postMessage.bind(webview);
  var pending = new Map();
  var next = 1;
  webview.addEventListener('message', function (event) {
    var data = event.data;
    if (!data || typeof data !== 'object') return;
    if (typeof data.__shellEvent === 'string') {
      if (window.__SHELL_INTERNALS__) window.__SHELL_INTERNALS__.receive(data.__shellEvent);
      return;
    }
    var entry = pending.get(data.__shellReply);
    if (!entry) return;
    pending.delete(data.__shellReply);
    if (data.ok) entry.resolve(data.body); else entry.reject(data.body);
  });
  return function (message) {
    return new Promise(function (resolve, reject) {
      var id = next++;
      pending.set(id, { resolve: resolve, reject: reject });
      post({ id: id, message: message });
    });
  };
})()
