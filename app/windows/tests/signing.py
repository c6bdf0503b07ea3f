#!/usr/bin/python3
"""Authenticode signing of the Windows build, through the signing script that
cmake/authenticode.cmake writes from the cache variables (run here with `cmake -P`, as the
configure step runs it) and the installer script's own signing steps:
- a throwaway self-signed code-signing certificate is made here with openssl, as a PKCS#12 file with
  a password and as a PEM certificate with its key;
- the settings a configure refuses: a PEM certificate without its key, a password variable that is
  no variable's name, a key or timestamp without a certificate, a certificate that does not exist;
- the executable signed the way the build signs it after linking, with either form; the PKCS#12
  password is taken from the environment variable named in the settings; a wrong password fails
  the step and leaves the file as it was;
- the installer built by makensis from the built executable with the script given (-DSIGN, as the
  build gives it), so its uninstaller and the installer are signed by makensis itself;
- each verified by osslsigncode with the throwaway certificate as the only trusted CA, and refused
  with another certificate as the CA;
- the uninstaller exists only inside the installer (written when it runs), so the installer is run
  silently under Wine in a prefix of its own, and the uninstall.exe and velmoran-chat.exe it writes
  are verified too;
- a timestamp from a time-stamping server on loopback (openssl's TSA) when a URL is given;
- with no certificate configured, the build's own executable and installer carry no signature.

Usage: signing.py <velmoran-chat.exe> <velmoran-chat-setup.exe, or "-" when the build signs>
                  <cmake> <authenticode.cmake> <makensis> <.nsi> <.ico> <LICENSE> <work folder>
"""
import http.server
import os
import shutil
import subprocess
import sys
import threading

PASSWORD_VARIABLE = "VELMORAN_TEST_SIGN_PASSWORD"
PASSWORD = "throwaway password"

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("signing: FAILED:", what)


def run(*args, env=None, cwd=None):
    return subprocess.run(list(args), capture_output=True, text=True, env=env, cwd=cwd, timeout=120)


def openssl(*args, cwd):
    done = run("openssl", *args, cwd=cwd)
    if done.returncode != 0:
        sys.exit(f"signing: openssl {args[0]} failed: {done.stderr}")


def make_certificates(work):
    """The code-signing certificate (PEM, key, and PKCS#12 with a password), another one that
    signed nothing, and a time-stamping authority."""
    for name, usage in (("cert", "codeSigning"), ("other", "codeSigning"), ("tsa", "timeStamping")):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-keyout", f"{'key' if name == 'cert' else name + '-key'}.pem", "-out", f"{name}.pem",
                "-subj", f"/CN=Throwaway {name} {usage}",
                "-addext", "keyUsage=critical,digitalSignature",
                "-addext", f"extendedKeyUsage=critical,{usage}",
                "-addext", "basicConstraints=critical,CA:FALSE", cwd=work)
    openssl("pkcs12", "-export", "-in", "cert.pem", "-inkey", "key.pem", "-out", "cert.p12",
            "-passout", "pass:" + PASSWORD, cwd=work)
    with open(os.path.join(work, "tsa.cnf"), "w") as f:
        f.write("[tsa]\ndefault_tsa = tsa_config\n[tsa_config]\nserial = tsa-serial\n"
                "signer_cert = tsa.pem\nsigner_key = tsa-key.pem\nsigner_digest = sha256\n"
                "default_policy = 1.2.3.4.1\ndigests = sha1, sha256, sha384, sha512\n"
                "accuracy = secs:1\ness_cert_id_alg = sha256\n")
    with open(os.path.join(work, "tsa-serial"), "w") as f:
        f.write("01\n")


def serve_timestamps(work):
    """An RFC 3161 server on loopback: each query answered by openssl ts -reply."""
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            with lock:
                with open(os.path.join(work, "query.tsq"), "wb") as f:
                    f.write(query)
                reply = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf",
                                        "-queryfile", "query.tsq", "-out", "reply.tsr"], cwd=work,
                                       capture_output=True)
                body = open(os.path.join(work, "reply.tsr"), "rb").read() if reply.returncode == 0 else b""
            self.send_response(200 if body else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def sign_script(cmake, module, folder, **settings):
    """Runs the configure step's signing module with these cache settings in `folder` (the build
    folder of `cmake -P`); returns (status, output, the script it wrote)."""
    os.makedirs(folder, exist_ok=True)
    defines = [f"-D{name}={value}" for name, value in settings.items()]
    done = run(cmake, *defines, "-P", module, cwd=folder)
    return done.returncode, done.stdout + done.stderr, os.path.join(folder, "authenticode", "sign")


def verify(path, ca, tsa_ca=None):
    args = ["osslsigncode", "verify", "-CAfile", ca]
    if tsa_ca:
        args += ["-TSA-CAfile", tsa_ca]
    done = run(*args, "-in", path)
    return done.returncode == 0, done.stdout + done.stderr


def main():
    built_exe, built_setup, cmake, module, makensis, nsi, icon, license_file, work = sys.argv[1:10]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    make_certificates(work)
    ca = os.path.join(work, "cert.pem")
    other_ca = os.path.join(work, "other.pem")
    with_password = dict(os.environ, **{PASSWORD_VARIABLE: PASSWORD})
    without_password = {k: v for k, v in os.environ.items() if k != PASSWORD_VARIABLE}

    def cert(name):
        return os.path.join(work, name)

    refused = (
        ("a PEM certificate without its key", dict(VELMORAN_SIGN_CERT=cert("cert.pem"))),
        ("a missing certificate", dict(VELMORAN_SIGN_CERT=cert("missing.p12"))),
        ("a key without a certificate", dict(VELMORAN_SIGN_KEY=cert("key.pem"))),
        ("a timestamp without a certificate", dict(VELMORAN_SIGN_TIMESTAMP_URL="http://127.0.0.1:1/")),
        ("a password variable that is no name", dict(VELMORAN_SIGN_CERT=cert("cert.p12"),
                                                     VELMORAN_SIGN_PASSWORD_ENV="PASS WORD")),
        ("a timestamp URL that is not http", dict(VELMORAN_SIGN_CERT=cert("cert.p12"),
                                                 VELMORAN_SIGN_TIMESTAMP_URL="ftp://127.0.0.1/")),
    )
    for i, (what, settings) in enumerate(refused):
        status, out, script = sign_script(cmake, module, os.path.join(work, f"refused-{i}"), **settings)
        expect(status != 0 and not os.path.exists(script), f"the configure step refuses {what}: {out}")
    status, out, script = sign_script(cmake, module, os.path.join(work, "unsigned"))
    expect(status == 0 and not os.path.exists(script), f"no certificate, no signing script: {out}")

    status, out, p12_script = sign_script(cmake, module, os.path.join(work, "p12"),
                                          VELMORAN_SIGN_CERT=cert("cert.p12"),
                                          VELMORAN_SIGN_PASSWORD_ENV=PASSWORD_VARIABLE)
    expect(status == 0, f"configuring with the PKCS#12 file: {out}")
    status, out, pem_script = sign_script(cmake, module, os.path.join(work, "pem"), VELMORAN_SIGN_CERT=cert("cert.pem"),
                                          VELMORAN_SIGN_KEY=cert("key.pem"))
    expect(status == 0, f"configuring with the PEM certificate and key: {out}")
    with open(p12_script) as f:
        expect(PASSWORD not in f.read(), "the password is not written into the script")

    # Built without a certificate: nothing signed.
    if built_setup != "-":
        for path in (built_exe, built_setup):
            ok, out = verify(path, ca)
            expect(not ok and "No signature found" in out, f"{os.path.basename(path)} of the build is unsigned: {out}")

    # The executable, as the build signs it after linking: PKCS#12 with the password from the
    # environment, and PEM certificate and key (no password variable set).
    for script, env, name in ((p12_script, with_password, "p12"), (pem_script, without_password, "pem")):
        exe = os.path.join(work, f"velmoran-chat-{name}.exe")
        shutil.copy(built_exe, exe)
        done = run(script, exe, env=env)
        expect(done.returncode == 0, f"signing with the {name} script: {done.stdout}{done.stderr}")
        ok, out = verify(exe, ca)
        expect(ok and "Signature verification: ok" in out, f"{name}-signed executable verifies: {out}")
        ok, out = verify(exe, other_ca)
        expect(not ok, f"{name}-signed executable is refused with another CA: {out}")

    # A wrong password: the step fails and the file is left as it was.
    exe = os.path.join(work, "velmoran-chat-wrong.exe")
    shutil.copy(built_exe, exe)
    done = run(p12_script, exe, env=dict(os.environ, **{PASSWORD_VARIABLE: "wrong"}))
    expect(done.returncode != 0, "a wrong password fails the signing step")
    expect(open(exe, "rb").read() == open(built_exe, "rb").read(), "a failed signing leaves the file unchanged")
    expect(not [f for f in os.listdir(work) if ".signed." in f], "a failed signing leaves no partial file")

    # Timestamped through the URL in the settings.
    server = serve_timestamps(work)
    status, out, ts_script = sign_script(cmake, module, os.path.join(work, "timestamped"),
                                         VELMORAN_SIGN_CERT=cert("cert.p12"), VELMORAN_SIGN_PASSWORD_ENV=PASSWORD_VARIABLE,
                                         VELMORAN_SIGN_TIMESTAMP_URL=f"http://127.0.0.1:{server.server_address[1]}/")
    expect(status == 0, f"configuring with a timestamp URL: {out}")
    exe = os.path.join(work, "velmoran-chat-timestamped.exe")
    shutil.copy(built_exe, exe)
    done = run(ts_script, exe, env=with_password)
    expect(done.returncode == 0, f"signing with a timestamp: {done.stdout}{done.stderr}")
    ok, out = verify(exe, ca, os.path.join(work, "tsa.pem"))
    expect(ok and "Timestamp Server Signature verification: ok" in out, f"the timestamp verifies: {out}")
    server.shutdown()

    # The installer: makensis with the build's signing script signs the uninstaller and itself.
    exe = os.path.join(work, "velmoran-chat-p12.exe")
    setup = os.path.join(work, "velmoran-chat-setup.exe")
    done = run(makensis, "-V2", f"-DEXE={exe}", f"-DICON={icon}", f"-DLICENSE={license_file}", f"-DOUT={setup}",
               f"-DSIGN={p12_script}", nsi, env=with_password)
    expect(done.returncode == 0, f"makensis with signing: {done.stdout}{done.stderr}")
    ok, out = verify(setup, ca)
    expect(ok and "Signature verification: ok" in out, f"the installer verifies: {out}")
    ok, out = verify(setup, other_ca)
    expect(not ok, f"the installer is refused with another CA: {out}")

    # What the installer writes, under Wine: the uninstaller it carries, and the program.
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
    subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=180)
    done = subprocess.run(["wine", setup, "/S", r"/D=C:\SignedVelmoran"], env=env, capture_output=True,
                          timeout=120)
    expect(done.returncode == 0, f"silent install: status {done.returncode}")
    installed = os.path.join(work, "prefix", "drive_c", "SignedVelmoran")
    for name in ("uninstall.exe", "velmoran-chat.exe"):
        path = os.path.join(installed, name)
        ok, out = verify(path, ca) if os.path.exists(path) else (False, "not installed")
        expect(ok and "Signature verification: ok" in out, f"installed {name} verifies: {out}")
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)

    if failures:
        print(f"signing: {len(failures)} failed")
        return 1
    print("signing: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
