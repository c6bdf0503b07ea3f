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
  Object.defineProperty(window, '__SHELL__', {
    value: { core: Object.freeze({ invoke: invoke }), event: Object.freeze({ listen: listen, emit: emit }) },
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
