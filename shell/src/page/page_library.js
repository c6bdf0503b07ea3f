// The page library: the bridge's public API object, window.__SHELL__. core.invoke(command, args)
// sends a command through the bridge's internal object; event.listen(name, handler) and
// event.emit(name, payload) use the shell's event group.
(function () {
  'use strict';
  if (window.__SHELL__) return;
  function internals() {
    var object = window.__SHELL_INTERNALS__;
    return object && typeof object.invoke === 'function' ? object : null;
  }
  function invoke(command, args) {
    var bridge = internals();
    if (!bridge) return Promise.reject('the page bridge is not available');
    return bridge.invoke(command, args === undefined ? {} : args);
  }
  function listen(event, handler) {
    var bridge = internals();
    if (!bridge) return Promise.reject('the page bridge is not available');
    var id = bridge.transformCallback(handler);
    return invoke('plugin:event|listen', { event: event, handler: id }).then(function () {
      return function unlisten() {
        bridge.unregisterCallback(id);
        return invoke('plugin:event|unlisten', { event: event, eventId: id });
      };
    });
  }
  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload === undefined ? null : payload });
  }
  // Its parts can be neither replaced nor changed; the logging facade adds `log` and then freezes
  // the object itself.
  var api = {};
  var fixed = { writable: false, configurable: false, enumerable: true };
  fixed.value = Object.freeze({ invoke: invoke });
  Object.defineProperty(api, 'core', fixed);
  fixed.value = Object.freeze({ listen: listen, emit: emit });
  Object.defineProperty(api, 'event', fixed);
  Object.defineProperty(window, '__SHELL__', {
    value: api,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
