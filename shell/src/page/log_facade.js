// The logging facade: adds window.__SHELL__.log, whose functions send "plugin:log|log". It does
// nothing on a page without the public API object.
(function () {
  'use strict';
  var api = window.__SHELL__;
  if (!api || !api.core || typeof api.core.invoke !== 'function' || api.log) return;
  function sender(level) {
    return function (message, options) {
      var args = { level: level, message: String(message) };
      if (options && typeof options === 'object') {
        for (var key in options) {
          if (Object.prototype.hasOwnProperty.call(options, key)) args[key] = options[key];
        }
      }
      return api.core.invoke('plugin:log|log', args);
    };
  }
  Object.defineProperty(api, 'log', {
    value: Object.freeze({
      trace: sender(1),
      debug: sender(2),
      info: sender(3),
      warn: sender(4),
      error: sender(5),
    }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
  Object.freeze(api);
})();
