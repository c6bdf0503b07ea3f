// The "popup" window feature, in a form WebKitGTK reports: the engine tells a new window's
// features to the program only as window properties, and there a window.open with "popup" (and no
// size) looks exactly like one without features (the opener's size, the same bars). So in the
// window's own documents (the top frame and its same-origin frames), a window.open that asks for a
// popup by that feature alone is given the popup's default size, which the engine does report.
// Nothing else changes: the call, its arguments, its gesture and what it returns are the page's.
(function () {
  'use strict';
  var open = window.open;
  if (typeof open !== 'function') return;
  // The default popup size of the program (core/policy/new_window_policy.hpp).
  var SIZE = 'width=500,height=650';
  // https://html.spec.whatwg.org/multipage/nav-history-apis.html#concept-window-open-features-tokenize
  // (simplified: "key", "key=value", separated by commas or white space).
  function tokens(features) {
    var out = {};
    String(features).toLowerCase().split(/[\s,]+/).forEach(function (part) {
      if (!part) return;
      var at = part.indexOf('=');
      out[at < 0 ? part : part.slice(0, at)] = at < 0 ? '' : part.slice(at + 1);
    });
    return out;
  }
  // https://html.spec.whatwg.org/multipage/nav-history-apis.html#concept-window-open-features-parse-boolean
  function yes(value) {
    if (value === '' || value === 'yes' || value === 'true') return true;
    var number = parseInt(value, 10);
    return !isNaN(number) && number !== 0;
  }
  function sized(features) {
    if (features === undefined || features === null) return features;
    var asked = tokens(features);
    if (!('popup' in asked) || !yes(asked.popup)) return features;
    if ('width' in asked || 'height' in asked || 'innerwidth' in asked || 'innerheight' in asked) return features;
    return String(features) + ',' + SIZE;
  }
  window.open = function (url, target, features) {
    if (arguments.length < 3) return open.apply(this, arguments);
    return open.call(this, url, target, sized(features));
  };
})();
