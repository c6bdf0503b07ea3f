// Drag regions: a primary press whose target itself carries the data-shell-drag-region attribute
// moves the window (one press) or maximises/restores it (a double press). The press goes no further:
// no default action, no later listeners. Presses on the marked element's descendants are the page's.
// Where the system moves the window from the page's drag regions itself, this stands down.
(function () {
  'use strict';
  var ATTRIBUTE = 'data-shell-drag-region';
  document.addEventListener('mousedown', function (event) {
    if (window.__SHELL_SYSTEM_DRAG_REGIONS__ === true) return;
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    var target = event.target;
    if (!target || typeof target.hasAttribute !== 'function' || !target.hasAttribute(ATTRIBUTE)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    var internals = window.__SHELL_INTERNALS__;
    if (!internals) return;
    internals
      .invoke(event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging')
      .catch(function () {});
  });
})();
