#!/usr/bin/env python3
"""Regenerates the conformance data in this folder from a checkout of web-platform-tests/wpt.

    weburl/tests/data/regenerate.py PATH/TO/wpt

Reads the three data files at their places in the WPT tree, keeps the cases only (the free-text
comment strings, the "comment" fields and URL Pattern's "//" fields go), and writes them here under
the same relative paths, one case a line. Non-ASCII text is written as \\u escapes, so lone
surrogates survive exactly as the suite has them. Record the commit and the SHA-256 of each source
file in README.md when you refresh.
"""
import hashlib
import json
import pathlib
import sys

FILES = [
    "url/resources/urltestdata.json",
    "url/resources/setters_tests.json",
    "urlpattern/resources/urlpatterntestdata.json",
]
COMMENT_KEYS = ("comment", "//")


def strip_case(case):
    return {k: v for k, v in case.items() if k not in COMMENT_KEYS}


def cases_only(relative, data):
    if relative.endswith("setters_tests.json"):
        return {setter: [strip_case(c) for c in cases] for setter, cases in data.items() if setter != "comment"}
    return [strip_case(c) for c in data if isinstance(c, dict)]


def dump_lines(items):
    return "[\n" + ",\n".join(json.dumps(i, ensure_ascii=True) for i in items) + "\n]"


def dump(data):
    if isinstance(data, list):
        return dump_lines(data) + "\n"
    parts = [json.dumps(k) + ": " + dump_lines(v) for k, v in data.items()]
    return "{\n" + ",\n".join(parts) + "\n}\n"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: regenerate.py PATH/TO/wpt")
    source = pathlib.Path(sys.argv[1])
    here = pathlib.Path(__file__).resolve().parent
    for relative in FILES:
        raw = (source / relative).read_bytes()
        data = json.loads(raw.decode("utf-8"))
        out = here / relative
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(dump(cases_only(relative, data)), encoding="ascii")
        print(f"{relative}  sha256 {hashlib.sha256(raw).hexdigest()}")


if __name__ == "__main__":
    main()
