// The page library: the bridge's public API object, window.__SHELL__. Its core.invoke(command,
// args) sends a command through the bridge's internal object and returns a promise of the reply.
(function () {
  'use strict';
  if (window.__SHELL__) return;
  function invoke(command, args, options) {
    var internals = window.__SHELL_INTERNALS__;
    if (!internals || typeof internals.invoke !== 'function') {
      return Promise.reject(new Error('the page bridge is not available'));
    }
    return internals.invoke(command, args === undefined ? {} : args, options);
  }
  Object.defineProperty(window, '__SHELL__', {
    value: { core: Object.freeze({ invoke: invoke }) },
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
