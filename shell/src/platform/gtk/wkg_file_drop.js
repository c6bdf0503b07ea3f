// Files that come in from outside the page, page side: runs in the shell's own script world of the
// top-level frame ("shell-files"), which only native code reaches (it evaluates calls here); no page
// script can see or call what is defined here, and nothing here listens to the page. Native code
// hands over each file's bytes in base64 parts, then asks for the drop at a point of the viewport or
// the paste into the focused element. Here the files become File objects in a DataTransfer, and the
// page gets the events a browser gives for a drop (dragenter, dragover, then drop only when the
// page's dragover accepted it, else dragleave) or a paste. Nothing is given to a frame: a point or a
// focus in any frame, or a document of another origin than the one native code judged, gets nothing.
(function () {
  'use strict';
  if (window !== window.top) return;
  var deliveries = Object.create(null);  // delivery id -> per file, its parts (Uint8Arrays)

  function bytesOf(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function transferOf(id, files) {
    var parts = deliveries[id] || [];
    delete deliveries[id];
    var transfer = new DataTransfer();
    for (var i = 0; i < files.length; i++) {
      transfer.items.add(new File(parts[i] || [], files[i].name, { type: files[i].type }));
    }
    return transfer;
  }

  function isFrame(element) {
    return element instanceof HTMLIFrameElement || element instanceof HTMLFrameElement ||
           element instanceof HTMLObjectElement || element instanceof HTMLEmbedElement;
  }

  var api = {
    part: function (id, index, text) {
      var parts = deliveries[id] || (deliveries[id] = []);
      (parts[index] || (parts[index] = [])).push(bytesOf(text));
    },
    forget: function (id) {
      delete deliveries[id];
    },
    drop: function (id, origin, x, y, files, uris) {
      if (location.origin !== origin) return api.forget(id), 'the window shows another document';
      var target = document.elementFromPoint(x, y);
      if (!target) return api.forget(id), 'nothing is at the drop point';
      if (isFrame(target)) return api.forget(id), 'the drop point is in a frame';
      var transfer = transferOf(id, files);
      if (uris.length) {
        transfer.setData('text/uri-list', uris.join('\r\n'));
        transfer.setData('text/plain', uris.join('\n'));
      }
      var init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y,
                   screenX: x + window.screenX, screenY: y + window.screenY, dataTransfer: transfer };
      target.dispatchEvent(new DragEvent('dragenter', init));
      var accepted = !target.dispatchEvent(new DragEvent('dragover', init));
      if (!accepted) {
        target.dispatchEvent(new DragEvent('dragleave', init));
        return 'the page did not accept the drop there';
      }
      target.dispatchEvent(new DragEvent('drop', init));
      return 'delivered';
    },
    paste: function (id, origin, files) {
      if (location.origin !== origin) return api.forget(id), 'the window shows another document';
      var target = document.activeElement || document.body || document.documentElement;
      if (!target) return api.forget(id), 'no element has the focus';
      if (isFrame(target)) return api.forget(id), 'the focus is in a frame';
      var transfer = transferOf(id, files);
      target.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, composed: true,
                                                         clipboardData: transfer }));
      return 'delivered';
    },
  };
  Object.defineProperty(window, '__shellFiles', { value: Object.freeze(api) });
})();
