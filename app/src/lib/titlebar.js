// Title-bar script: turns the hosted web client's header into the frameless window's title bar.
// Injected into the top-level document of every page, before the page's own scripts. The page's
// elements do not exist yet then, so all work happens in a 250 ms mount step. Everything it keeps
// lives in the DOM; it defines nothing in the page's global scope.
(function () {
  var STYLE_ID = 'velmoran-titlebar-styles';
  var CONTROLS_ID = 'velmoran-titlebar-controls';
  var HEADER = 'header[role="banner"]';
  var NO_DRAG = 'button, a, input, select, .no-drag, #' + CONTROLS_ID;
  var DRAG_REGION_ATTRIBUTE = 'data-shell-drag-region';
  var SVG_NS = 'http://www.w3.org/2000/svg';

  var STYLES =
    'header[role="banner"] { -webkit-app-region: drag !important; app-region: drag !important; ' +
    'user-select: none !important; }\n' +
    'header[role="banner"] button, header[role="banner"] a, header[role="banner"] input, ' +
    'header[role="banner"] select, .no-drag, ' +
    '#velmoran-titlebar-controls { -webkit-app-region: no-drag !important; app-region: no-drag !important; }\n' +
    '.velmoran-win-btn { width: 28px; height: 28px; display: inline-flex; align-items: center; ' +
    'justify-content: center; background: transparent; border: none; color: #949ba4; cursor: pointer; ' +
    'transition: background-color 0.15s, color 0.15s; padding: 0; outline: none; ' +
    '-webkit-app-region: no-drag !important; app-region: no-drag !important; }\n' +
    '.velmoran-win-btn:hover { background-color: rgba(255, 255, 255, 0.1); color: #ffffff; }\n' +
    '.velmoran-win-close:hover { background-color: #e81123 !important; color: #ffffff !important; }\n';

  // Sends a window-control command through whichever bridge object the page has; the reply is
  // neither awaited nor handled.
  function send(command) {
    var internals = window.__SHELL_INTERNALS__;
    if (internals && typeof internals.invoke === 'function') {
      internals.invoke(command);
      return;
    }
    var api = window.__SHELL__;
    if (api && api.core && typeof api.core.invoke === 'function') api.core.invoke(command);
  }

  function icon(width, height, child, attributes) {
    var svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('width', width);
    svg.setAttribute('height', height);
    svg.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    var shape = document.createElementNS(SVG_NS, child);
    for (var name in attributes) shape.setAttribute(name, attributes[name]);
    svg.appendChild(shape);
    return svg;
  }

  function button(className, title, command, svg) {
    var b = document.createElement('button');
    b.className = className;
    b.title = title;
    b.appendChild(svg);
    b.addEventListener('click', function (event) {
      event.stopPropagation();
      send(command);
    });
    return b;
  }

  function onHeaderMouseDown(event) {
    // Where the system moves the window from the header's drag region itself (it is the window's
    // caption there), every press on it is the system's.
    if (window.__SHELL_SYSTEM_DRAG_REGIONS__ === true) return;
    // A press on the marked header itself belongs to the shell's drag-region support, which moves
    // or maximises on it; handling it here too would send every gesture twice.
    if (event.target === event.currentTarget) return;
    if (event.target && event.target.closest && event.target.closest(NO_DRAG)) return;
    if (event.detail === 2) {
      send('toggle_maximize_window');
    } else if (event.button === 0) {
      send('start_drag_window');
    }
  }

  function mount() {
    // 1. The style sheet, once per document (again if the page removed it).
    if (!document.getElementById(STYLE_ID)) {
      var style = document.createElement('style');
      style.id = STYLE_ID;
      style.textContent = STYLES;
      if (document.head) document.head.appendChild(style);
    }
    // 2. The header, unless the controls are already mounted (checked first: a lookup by id costs
    // nothing, while the header search walks the page up to the header).
    if (document.getElementById(CONTROLS_ID)) return;
    var header = document.querySelector(HEADER);
    if (!header) return;
    // 3. The shell's drag-region marker.
    header.setAttribute(DRAG_REGION_ATTRIBUTE, '');
    // 4. The container and its three buttons.
    var controls = document.createElement('div');
    controls.id = CONTROLS_ID;
    controls.setAttribute('class', 'no-drag');
    controls.setAttribute(
      'style',
      'display:inline-flex;align-items:center;height:100%;margin-left:6px;' +
        'border-left:1px solid rgba(255,255,255,0.12);padding-left:4px;-webkit-app-region:no-drag;' +
        'app-region:no-drag;'
    );
    controls.appendChild(
      button('velmoran-win-btn', 'Minimize', 'minimize_window',
        icon('10', '1', 'rect', { width: '10', height: '1', fill: 'currentColor' }))
    );
    controls.appendChild(
      button('velmoran-win-btn', 'Maximize', 'toggle_maximize_window',
        icon('10', '10', 'rect', {
          width: '8', height: '8', x: '1', y: '1', fill: 'none', stroke: 'currentColor', 'stroke-width': '1',
        }))
    );
    controls.appendChild(
      button('velmoran-win-btn velmoran-win-close', 'Close', 'close_window',
        icon('10', '10', 'path', { d: 'M1 1 L9 9 M9 1 L1 9', stroke: 'currentColor', 'stroke-width': '1.2' }))
    );
    // 5. At the end of the header's right-hand area (its last element child), or of the header.
    (header.lastElementChild || header).appendChild(controls);
    // 6. Presses on the header move or maximise the window.
    header.addEventListener('mousedown', onHeaderMouseDown);
  }

  setInterval(mount, 250);
})();
