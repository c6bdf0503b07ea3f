// Who asks, page side: runs in the page's own world of the window's top document only, before any
// page script. The engine does not say which document raises a dialog or asks for the microphone,
// so this document's own calls say it for themselves: each of alert, confirm, prompt, print,
// getUserMedia and getDisplayMedia tells the shell's isolated world (wkg_asker.js), by an event on
// this window ("shell-asks:begin:alert", ...: the type alone says it, as an event's other data may
// not cross between worlds) that no other document can send (a frame of another origin cannot reach this
// window's events), just before it reaches the engine and again once it is over. A call that goes around
// these (a frame's, or this document's through another window) is not claimed, and the program
// answers it as a stranger's: dismissed or refused. No page script can claim for a frame.
(function () {
  'use strict';
  var target = window;
  var dispatchOn = Function.prototype.call.bind(EventTarget.prototype.dispatchEvent);
  var Plain = Event;
  var apply = Function.prototype.call.bind(Function.prototype.apply);
  var define = Object.defineProperty;
  var describe = Object.getOwnPropertyDescriptor;
  var getPrototypeOf = Object.getPrototypeOf;
  var then = Function.prototype.call.bind(Promise.prototype.then);

  function tell(phase, kind) {
    dispatchOn(target, new Plain('shell-asks:' + phase + ':' + kind));
  }

  // Replaces owner[name] with a function of the same name and length that claims around the call;
  // for a promise, the claim ends when it settles.
  function claim(object, name, kind, settles) {
    var owner = object;
    var found = describe(owner, name);
    while (!found && (owner = getPrototypeOf(owner))) found = describe(owner, name);
    if (!found || typeof found.value !== 'function') return;
    var original = found.value;
    var wrapper = {
      [name]: function () {
        tell('begin', kind);
        var result;
        try {
          result = apply(original, this, arguments);
        } catch (error) {
          tell('end', kind);
          throw error;
        }
        if (settles && result && typeof result.then === 'function') {
          then(result, function () { tell('end', kind); }, function () { tell('end', kind); });
        } else {
          tell('end', kind);
        }
        return result;
      },
    }[name];
    define(wrapper, 'length', { value: original.length });
    define(owner, name, { value: wrapper, writable: found.writable, enumerable: found.enumerable,
                          configurable: found.configurable });
  }

  claim(window, 'alert', 'alert', false);
  claim(window, 'confirm', 'confirm', false);
  claim(window, 'prompt', 'prompt', false);
  claim(window, 'print', 'print', false);
  if (typeof MediaDevices === 'function') {
    claim(MediaDevices.prototype, 'getUserMedia', 'media', true);
    claim(MediaDevices.prototype, 'getDisplayMedia', 'media', true);
  }
})();
