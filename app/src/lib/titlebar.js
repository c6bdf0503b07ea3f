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
    // The colours follow the header the controls sit in (see headerColours); the fallbacks are
    // for a dark header.
    '.velmoran-win-btn { width: 28px; height: 28px; display: inline-flex; align-items: center; ' +
    'justify-content: center; background: transparent; border: none; ' +
    'color: var(--velmoran-win-icon, #949ba4); cursor: pointer; ' +
    'transition: background-color 0.15s, color 0.15s; padding: 0; outline: none; ' +
    '-webkit-app-region: no-drag !important; app-region: no-drag !important; }\n' +
    '.velmoran-win-btn:hover { background-color: var(--velmoran-win-hover, rgba(255, 255, 255, 0.1)); ' +
    'color: var(--velmoran-win-strong, #ffffff); }\n' +
    '.velmoran-win-btn:focus-visible { outline: 2px solid var(--velmoran-win-strong, #ffffff); ' +
    'outline-offset: -2px; }\n' +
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

  // "rgb(r, g, b)" or "rgba(r, g, b, a)" as [r, g, b, a]; null for anything else.
  function parseColour(text) {
    var m = /^rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:[,\s\/]+([\d.]+))?\s*\)$/.exec(text || '');
    if (!m) return null;
    return [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])];
  }

  function luminance(c) {
    function channel(v) {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
  }

  function contrast(a, b) {
    var la = luminance(a);
    var lb = luminance(b);
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
  }

  function rgba(c, alpha) {
    return 'rgba(' + Math.round(c[0]) + ', ' + Math.round(c[1]) + ', ' + Math.round(c[2]) + ', ' + alpha + ')';
  }

  // The controls' colours for the header they sit in: its text colour (its computed `color`) where
  // that stands out from its background (the first one not transparent from the header up; the
  // engine's white where none is), black or white by the background otherwise. The icons are that
  // colour slightly muted, and full when hovered; the hover ground and the divider are faint
  // washes of it, so that they show on a light header as on a dark one.
  function headerColours(header) {
    var view = document.defaultView || window;
    if (!view.getComputedStyle) return null;
    var text = parseColour(view.getComputedStyle(header).color);
    var ground = null;
    for (var node = header; node && node.nodeType === 1; node = node.parentElement) {
      var c = parseColour(view.getComputedStyle(node).backgroundColor);
      if (c && c[3] > 0) {
        ground = c;
        break;
      }
    }
    if (!ground) ground = [255, 255, 255, 1];
    if (!text || contrast(text, ground) < 3) {
      text = luminance(ground) > 0.4 ? [0, 0, 0, 1] : [255, 255, 255, 1];
    }
    return {
      icon: rgba(text, 0.75), strong: rgba(text, 1), hover: rgba(text, 0.12), divider: rgba(text, 0.2),
    };
  }

  // Sets the colours on the container, only when they changed (a write would restyle the page).
  function paint(controls, header) {
    var colours = headerColours(header);
    if (!colours) return;
    var key = colours.icon + colours.hover;
    if (controls.getAttribute('data-velmoran-colours') === key) return;
    controls.setAttribute('data-velmoran-colours', key);
    controls.style.setProperty('--velmoran-win-icon', colours.icon);
    controls.style.setProperty('--velmoran-win-strong', colours.strong);
    controls.style.setProperty('--velmoran-win-hover', colours.hover);
    controls.style.borderLeft = '1px solid ' + colours.divider;
  }

  // The middle control is named "Restore" (its tooltip and its name) while the window is
  // maximised, "Maximize" otherwise. Asked of the shell at mount and whenever the page's size changes.
  function nameMaximize(b) {
    var internals = window.__SHELL_INTERNALS__;
    if (!internals || typeof internals.invoke !== 'function') return;
    var asked = internals.invoke('plugin:window|is_maximized');
    if (!asked || typeof asked.then !== 'function') return;
    asked.then(function (maximized) {
      var name = maximized === true ? 'Restore' : 'Maximize';
      if (b.title !== name) b.title = name;
      b.setAttribute('aria-label', name);
    }, function () {});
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
    b.setAttribute('aria-label', title);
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
    // nothing, while the header search walks the page up to the header). Mounted controls follow
    // their header's colours, which the page may change (a light or dark theme).
    var mounted = document.getElementById(CONTROLS_ID);
    if (mounted) {
      var owner = mounted.closest ? mounted.closest(HEADER) : null;
      if (owner) paint(mounted, owner);
      return;
    }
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
    var maximize = button('velmoran-win-btn', 'Maximize', 'toggle_maximize_window',
      icon('10', '10', 'rect', {
        width: '8', height: '8', x: '1', y: '1', fill: 'none', stroke: 'currentColor', 'stroke-width': '1',
      }));
    controls.appendChild(maximize);
    controls.appendChild(
      button('velmoran-win-btn velmoran-win-close', 'Close', 'close_window',
        icon('10', '10', 'path', { d: 'M1 1 L9 9 M9 1 L1 9', stroke: 'currentColor', 'stroke-width': '1.2' }))
    );
    // 5. At the end of the header's right-hand area (its last element child), or of the header.
    (header.lastElementChild || header).appendChild(controls);
    paint(controls, header);
    // 6. Presses on the header move or maximise the window.
    header.addEventListener('mousedown', onHeaderMouseDown);
    // 7. The maximise control's name follows the window's state.
    nameMaximize(maximize);
    if (window.addEventListener) {
      window.addEventListener('resize', function () {
        if (maximize.isConnected !== false) nameMaximize(maximize);
      });
    }
  }

  setInterval(mount, 250);
})();
