// The Badging API for the window's own top document: navigator.setAppBadge(contents) and
// navigator.clearAppBadge() set and clear the program's badge (the same one the count in front of
// the document's title sets), through the page bridge. Injected after the bridge into the top-level
// document only; the shell admits the call only from a document of the window's own origins.
// The arguments are checked here as the API's own definition has them (a whole number from 0 up
// to 2^53 - 1; 0 clears; no argument sets a badge without a number).
(function () {
  'use strict';
  var internals = window.__SHELL_INTERNALS__;
  if (!internals || typeof internals.invoke !== 'function' || 'setAppBadge' in navigator) return;
  var invoke = internals.invoke;
  var PromiseCtor = Promise;
  var TypeErrorCtor = TypeError;
  var DOMExceptionCtor = DOMException;
  var StringCtor = String;
  var isFinite = Number.isFinite;
  var trunc = Math.trunc;
  var toNumber = Number;
  var defineProperty = Object.defineProperty;
  var MAX = 9007199254740991;

  function send(contents) {
    return new PromiseCtor(function (resolve, reject) {
      invoke('plugin:__shell__|set_app_badge', { contents: contents }).then(
        function () { resolve(undefined); },
        function (error) { reject(new DOMExceptionCtor(StringCtor(error), 'NotAllowedError')); });
    });
  }

  function setAppBadge(contents) {
    if (contents === undefined) return send(null);
    var value = toNumber(contents);
    if (!isFinite(value)) return PromiseCtor.reject(new TypeErrorCtor('The badge must be a finite number.'));
    value = trunc(value);
    if (value < 0 || value > MAX) return PromiseCtor.reject(new TypeErrorCtor('The badge is out of range.'));
    return send(value);
  }

  function clearAppBadge() {
    return send(0);
  }

  defineProperty(navigator, 'setAppBadge', { value: setAppBadge, configurable: true, writable: true });
  defineProperty(navigator, 'clearAppBadge', { value: clearAppBadge, configurable: true, writable: true });
})();
