// Who asks, the shell's side: runs in the shell's isolated world of the window's top document only
// (a world no page script reaches). It passes on what this document's own calls claim
// (wkg_asker_page.js) to native code, in order and before the engine's own request for the same
// call: "begin alert", "end media", ... with, for a beginning, how long ago (ms) the user last
// pressed in this document (-1 when never): a press the engine reports as the user's, in this
// document, not in a frame. The question before leaving the page has no call to wrap: it is claimed
// while this document's own beforeunload event runs.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shellAsks;
  // A popup's view may share the window's scripts and handlers (a related view takes its user
  // content manager): a document with an opener is not the window's, and claims nothing for it.
  if (!handler || window !== window.top || window.opener) return;
  var post = Function.prototype.call.bind(handler.postMessage);
  var now = performance.now.bind(performance);
  var pressed = -1;

  function pressedAgo() {
    return pressed < 0 ? -1 : Math.max(0, Math.round(now() - pressed));
  }
  function send(phase, kind) {
    post(handler, phase + ' ' + kind + (phase === 'begin' ? ' ' + pressedAgo() : ''));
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
