"""A real web chat client for the start-up benchmark: Converse.js, the open-source XMPP client, as
its authors publish it on the npm registry (its built `dist/` folder), fetched at bench time with
npm into a cache folder outside the repository and pinned by exact version and by the tarball's
integrity. Nothing of it is kept in the repository.

The fixture serves its static client under a versioned path (so that, as a service would, it can
let the files be cached for a year) and an index page that starts it in full-screen mode with no
XMPP server to reach: the client boots to its login form. Its boot is taken to the first task
after the first animation frame that shows the login form, by the page's own clock (POST /booted);
the page's load event is reported too (POST /loaded), as the other pages report theirs.
"""
import base64
import hashlib
import os
import shutil
import subprocess
import tarfile
import tempfile

import start_phases

PACKAGE = "converse.js"
VERSION = "14.0.0"
INTEGRITY = "sha512-LFUg030jDalV47vI/vyVPqYPZfJYXFbubq8v0cFDe2zXNeeGEk3Up0Fj/WTzT6t+6do+cAIToy73eAj7RNDj2Q=="
PREFIX = f"/converse-{VERSION}/dist/"  # where the fixture serves its dist/ folder

TYPES = {".js": "text/javascript", ".css": "text/css", ".json": "application/json", ".wasm": "application/wasm",
         ".png": "image/png", ".svg": "image/svg+xml", ".ico": "image/x-icon", ".ttf": "font/ttf",
         ".mp3": "audio/mpeg", ".ogg": "audio/ogg"}


class Missing(Exception):
    """The client could not be had: the message says why and what to do."""


def default_cache():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "velmoran-bench")


def install(cache):
    """The client's dist/ folder in the cache, fetched with npm the first time. Raises Missing."""
    home = os.path.join(cache, f"{PACKAGE}-{VERSION}")
    dist = os.path.join(home, "dist")
    stamp = os.path.join(home, "integrity")
    try:
        with open(stamp) as f:
            if f.read().strip() == INTEGRITY and os.path.isfile(os.path.join(dist, "converse.min.js")):
                return dist
    except OSError:
        pass
    npm = shutil.which("npm")
    if npm is None:
        raise Missing(f"the real client ({PACKAGE} {VERSION}) is fetched with npm, which is not on PATH: "
                      f"install npm (Debian: apt-get install npm) or leave real-client out of --page")
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as scratch:
        run = subprocess.run([npm, "pack", f"{PACKAGE}@{VERSION}", "--pack-destination", scratch, "--silent"],
                             cwd=scratch, capture_output=True, text=True)
        tarball = os.path.join(scratch, f"{PACKAGE}-{VERSION}.tgz")
        if run.returncode != 0 or not os.path.isfile(tarball):
            raise Missing(f"npm could not fetch {PACKAGE}@{VERSION} from its registry "
                          f"(npm pack exited {run.returncode}): {run.stderr.strip()[-400:]}")
        with open(tarball, "rb") as f:
            got = "sha512-" + base64.b64encode(hashlib.sha512(f.read()).digest()).decode()
        if got != INTEGRITY:
            raise Missing(f"{PACKAGE}@{VERSION} from the registry is not the pinned tarball ({got})")
        unpacked = os.path.join(scratch, "unpacked")
        with tarfile.open(tarball) as archive:
            members = [m for m in archive.getmembers()
                       if (m.name.startswith("package/dist/") or m.name == "package/LICENSE")
                       and ".." not in m.name.split("/") and (m.isfile() or m.isdir())]
            try:
                archive.extractall(unpacked, members=members, filter="data")
            except TypeError:  # a Python without extraction filters; the members are checked above
                archive.extractall(unpacked, members=members)
        shutil.rmtree(home, ignore_errors=True)
        os.replace(os.path.join(unpacked, "package"), home)
    with open(stamp, "w") as f:
        f.write(INTEGRITY + "\n")
    return dist


def index_page():
    """The page that hosts the client; the banner header stands for the service's own."""
    return (f"<!doctype html><html><head><meta charset=utf-8><title>Velmoran Chat</title>"
            f"<link rel=stylesheet href={PREFIX}converse.min.css>{start_phases.FIRST_FRAME_SCRIPT.decode()}"
            f"<script type=module src={PREFIX}converse.min.js></script></head><body>"
            f"<header role=banner><span>Velmoran Chat</span><div></div></header>"
            "<script>"
            "addEventListener('load',function(){fetch('/loaded',{method:'POST',"
            "body:String(performance.timeOrigin+performance.now())});});"
            "(function(){"
            "function shown(){return document.querySelector('converse-login-form form input');}"
            "function report(){requestAnimationFrame(function(){setTimeout(function(){"
            "fetch('/booted',{method:'POST',body:String(performance.timeOrigin+performance.now())});},0);});}"
            "if(shown()){report();return;}"
            "var watch=new MutationObserver(function(){if(shown()){watch.disconnect();report();}});"
            "watch.observe(document.documentElement,{childList:true,subtree:true});"
            "})();"
            "</script><script type=module>"  # a module, as the client is: it runs after it
            "converse.initialize({view_mode:'fullscreen',i18n:'en',loglevel:'error',"
            f"assets_path:'{PREFIX}',discover_connection_methods:false,"
            "websocket_url:'wss://127.0.0.1/xmpp-websocket',play_sounds:false});"
            "</script></body></html>").encode()


def static_file(dist, path):
    """(content type, body) of a file of the client under PREFIX, or None."""
    if not path.startswith(PREFIX):
        return None
    relative = os.path.normpath(path[len(PREFIX):])
    if relative.startswith("..") or os.path.isabs(relative):
        return None
    full = os.path.join(dist, relative)
    if not os.path.isfile(full):
        return None
    with open(full, "rb") as f:
        return TYPES.get(os.path.splitext(full)[1], "application/octet-stream"), f.read()
