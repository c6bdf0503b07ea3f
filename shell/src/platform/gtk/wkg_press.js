// Tells the program, before the engine asks about the navigation that follows, which link or form
// the user activated in the top-level document. Runs in the program's own script world (the
// transport's: wkg_isolated.js) in the top frame of the window's own documents; only events the
// engine itself dispatched (isTrusted: a press or a key of the user's, or a submission the engine
// carries out) are told, and no page script can reach this world or its handler. A press in a
// frame is a frame's document's and is never seen here.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shellPress;
  if (!handler || window !== window.top) return;
  var post = Function.prototype.call.bind(handler.postMessage, handler);
  var closest = Function.prototype.call.bind(Element.prototype.closest);
  var getAttribute = Function.prototype.call.bind(Element.prototype.getAttribute);
  var hasAttribute = Function.prototype.call.bind(Element.prototype.hasAttribute);
  var query = Function.prototype.call.bind(Document.prototype.querySelector);
  // Read through the prototypes: a form's own fields named "action" or "target" shadow its properties.
  function getter(type, name) {
    return Function.prototype.call.bind(Object.getOwnPropertyDescriptor(type.prototype, name).get);
  }
  var actionOf = getter(HTMLFormElement, 'action');
  var formActionOf = getter(HTMLButtonElement, 'formAction');
  var inputFormActionOf = getter(HTMLInputElement, 'formAction');

  // Whether a link or form with this target navigates this window (the top frame): no target, or
  // one that names this browsing context ("_parent" and "_top" are itself at the top).
  function here(target) {
    if (target === null || target === undefined) {
      var base = query(document, 'base[target]');
      target = base ? getAttribute(base, 'target') : '';
    }
    target = String(target).toLowerCase();
    return target === '' || target === '_self' || target === '_top' || target === '_parent';
  }

  function tell(kind, url) {
    try {
      post(JSON.stringify({ kind: kind, url: String(url) }));
    } catch (error) {
      // The handler is gone with the document.
    }
  }

  window.addEventListener('click', function (event) {
    if (!event.isTrusted || event.button !== 0 || !(event.target instanceof Element)) return;
    var link = closest(event.target, 'a[href], area[href]');
    // A link that saves its target is a download, which the engine asks about as such.
    if (link && !hasAttribute(link, 'download') && here(getAttribute(link, 'target'))) tell('link', link.href);
  }, true);

  window.addEventListener('submit', function (event) {
    var form = event.target;
    if (!event.isTrusted || !(form instanceof HTMLFormElement)) return;
    var submitter = event.submitter;
    var target = submitter && hasAttribute(submitter, 'formtarget') ? getAttribute(submitter, 'formtarget')
                                                                    : getAttribute(form, 'target');
    if (!here(target)) return;
    var action = actionOf(form);
    if (submitter && hasAttribute(submitter, 'formaction')) {
      action = submitter instanceof HTMLInputElement ? inputFormActionOf(submitter) : formActionOf(submitter);
    }
    tell('form', action);
  }, true);
})();
