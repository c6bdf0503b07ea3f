// Who asks, the shell's side: runs in the shell's isolated world of the window's top document only
// (a world no page script reaches). It passes on what this document's own calls claim
// (wkg_asker_page.js) to native code, in order and before the engine's own request for the same
// call: "<key> begin alert <ms>", "<key> end media", ... with, for a beginning, how long ago (ms) the
// user last pressed in this document (-1 when never): a press the engine reports as the user's, in
// this document, not in a frame. The question before leaving the page has no call to wrap: it is
// claimed while this document's own beforeunload event runs.
//
// The key is not in this script: the program gives it to this world of its own view alone, once
// the document has committed. A popup's view runs the same scripts on the same handler and never
// gets it, so nothing it claims counts for the window. What this document claims before its key
// comes is not sent (the engine's request comes first and is judged unclaimed).
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shellAsks;
  // A popup's view shares the window's scripts and handlers (a related view takes its user content
  // manager): a document with an opener is not the window's, and claims nothing for it. (One that
  // let go of its opener runs on, but without the key.)
  if (!handler || window !== window.top || window.opener) return;
  var post = Function.prototype.call.bind(handler.postMessage);
  var now = performance.now.bind(performance);
  var pressed = -1;
  var key = typeof window.__shellAskKey === 'string' ? window.__shellAskKey : '';
  // Beginnings not sent for want of the key, by kind: their ends are not sent either.
  var unsent = {};
  window.__shellSetAskKey = function (given) { key = String(given); };

  function pressedAgo() {
    return pressed < 0 ? -1 : Math.max(0, Math.round(now() - pressed));
  }
  function send(phase, kind) {
    if (phase === 'begin' && !key) {
      unsent[kind] = (unsent[kind] || 0) + 1;
      return;
    }
    if (phase === 'end' && unsent[kind] > 0) {
      unsent[kind] -= 1;
      return;
    }
    if (!key) return;
    post(handler, key + ' ' + phase + ' ' + kind + (phase === 'begin' ? ' ' + pressedAgo() : ''));
  }

  ['pointerdown', 'mousedown', 'keydown', 'touchstart'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (event.isTrusted === true) pressed = now();
    }, true);
  });
  ['alert', 'confirm', 'prompt', 'print', 'media'].forEach(function (kind) {
    ['begin', 'end'].forEach(function (phase) {
      window.addEventListener('shell-asks:' + phase + ':' + kind, function () { send(phase, kind); }, true);
    });
  });
  window.addEventListener('beforeunload', function () {
    send('begin', 'beforeunload');
    setTimeout(function () { send('end', 'beforeunload'); }, 0);
  }, true);
})();
