#!/usr/bin/env python3
"""The demo: a stand-in of the hosted chat (demo/site) served over HTTPS on loopback, and the program
built for it (the e2e-release build, which trusts the stand-in's certificate for 127.0.0.1 only),
started with a profile of its own. The window closes the demo.

  demo/run_demo.py APP CERT KEY PORT [--check]

With --check (for CI), the demo ends with status 0 once the title bar has mounted its controls on
the stand-in page, 1 if it does not within a minute.
"""
import http.server
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
# The program's palette, which the site's pages share with the program's own pages.
PALETTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "src", "lib", "palette.css")
mounted = threading.Event()
offline_until = [0.0]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kw):
        super().__init__(*args, directory=SITE, **kw)

    def do_GET(self):
        if time.monotonic() < offline_until[0]:
            # As if the service were down: the connection closes without an answer.
            self.close_connection = True
            self.connection.close()
            return
        if self.path == "/palette.css":
            with open(PALETTE, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/css")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def do_POST(self):
        if self.path == "/mounted":
            mounted.set()
        elif self.path == "/go-offline":
            offline_until[0] = time.monotonic() + 10
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    app, cert, key, port = sys.argv[1:5]
    check = "--check" in sys.argv[5:]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="velmoran-demo-")
    print(f"demo: the stand-in chat is at https://127.0.0.1:{port}/ (profile in {profile})")
    # Its profile and its log both in the demo's own folder.
    program = subprocess.Popen([app], env=dict(os.environ, XDG_DATA_HOME=profile, XDG_STATE_HOME=profile))
    if not check:
        return program.wait()
    ok = mounted.wait(60)
    print("demo: the window opened on the stand-in page with its controls mounted" if ok else
          "demo: FAILED: the title bar's controls did not mount within a minute")
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
