// The page bridge's transport on WebKitGTK, page side: a function expression that the bridge script
// receives. It holds no key and cannot reach native code. It hands each call, as [id, command,
// arguments text], over a private message channel to the shell's isolated script world
// (wkg_isolated.js), which adds the key and the document's address, posts it to native code and
// answers on the same channel with [id, ok, body]. The channel's other end is handed over once,
// now, before any page script runs.
(function () {
  var Channel = MessageChannel;
  var channel = new Channel();
  var port = channel.port1;
  var send = port.postMessage.bind(port);
  var dataOf = Function.prototype.call.bind(Object.getOwnPropertyDescriptor(MessageEvent.prototype, 'data').get);
  var isArray = Array.isArray;
  var pending = Object.create(null);
  var word = new Uint32Array(1);
  window.crypto.getRandomValues(word);
  var next = 1 + (word[0] % 0x3fffffff);  // call ids start at a random point in each document

  port.onmessage = function (event) {
    var reply = dataOf(event);
    if (!isArray(reply) || reply.length !== 3) return;
    var settle = pending[reply[0]];
    if (!settle) return;
    delete pending[reply[0]];
    settle(reply[1] === true, reply[2]);
  };
  window.postMessage('shell-bridge-port', '*', [channel.port2]);

  return function (command, args, settle) {
    var id = next++;
    pending[id] = settle;
    send([id, command, args]);
  };
})()
