// Goes before every other page script where the system itself moves the window from the page's
// drag regions (the engine takes them as the window's caption). Defined before the page's own
// scripts run, and for good: a page cannot take it back.
Object.defineProperty(window, '__SHELL_SYSTEM_DRAG_REGIONS__', {
  value: true,
  writable: false,
  configurable: false,
  enumerable: false,
});
