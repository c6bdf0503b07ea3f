#!/usr/bin/python3
"""Reads velmoran-chat.exe and compares its header and every resource with what the executable
must carry: a 64-bit GUI program with a 1 MiB main stack that imports only the system's known DLLs
(and the common controls, which come from the system's side-by-side store): a DLL that is not
known, imported, would be looked for beside the program first, so such DLLs are loaded from the
system folder at run time instead (and not delay-loaded either, which names them to the loader
all the same); no function that is looked up at run time imported by name as well (an import the
loader cannot resolve on the oldest Windows supported, 10 version 1607, stops the program before
main); eight PNG icon images and icon group 32512; the version block; the one-line manifest (common controls, supported systems, DPI awareness);
language 1033 for all.

Usage: check_resources.py <exe> <ico>   (the .ico the icon images must come from)
"""
import struct
import sys

import pefile

SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "normaliz.dll", "ole32.dll",
               "shell32.dll", "shlwapi.dll", "user32.dll"}
# Looked up at run time (win32_system_dll.hpp), with why: newer than 1607, or a DLL that is not known.
RUN_TIME_LOOKUPS = {
    "SetProcessDpiAwarenessContext": "user32.dll, Windows 10 1703",
    "SetProcessDpiAwareness": "shcore.dll, not a known DLL",
    "DwmSetWindowAttribute": "dwmapi.dll, not a known DLL",
    "DwmExtendFrameIntoClientArea": "dwmapi.dll, not a known DLL",
    "NotifyIpInterfaceChange": "iphlpapi.dll, not a known DLL",
    "CancelMibChangeNotify2": "iphlpapi.dll, not a known DLL",
}
# Common controls 6; Windows 10 and 11 as the systems it is written for; aware of each monitor's DPI
# from the start (per-monitor v2, else per-monitor), as the process also makes itself before main.
MANIFEST = ('<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"><dependency><dependentA'
            'ssembly><assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0'
            '" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly>'
            '</dependency><compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application><sup'
            'portedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/></application></compatibility><application'
            ' xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings><dpiAware xmlns="http://schemas.micro'
            'soft.com/SMI/2005/WindowsSettings">true/pm</dpiAware><dpiAwareness xmlns="http://schemas.microso'
            'ft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness></windowsSettings></appl'
            'ication></assembly>')
problems = []


def check(condition, what):
    if not condition:
        problems.append(what)


def resources(pe):
    """{(type, id): (language, bytes)} for every resource."""
    out = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                out[(kind.id, entry.id)] = (language.id,
                                            pe.get_memory_mapped_image()[data.OffsetToData:data.OffsetToData + data.Size])
    return out


def ico_images(path):
    raw = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", raw, 0)
    images = []
    for i in range(count):
        w, h, colors, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", raw, 6 + 16 * i)
        images.append(raw[offset:offset + size])
    return images


def png_chunks(data):
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "icon image is not a PNG file")
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return chunks


def main():
    exe, ico = sys.argv[1], sys.argv[2]
    pe = pefile.PE(exe)
    check(pe.FILE_HEADER.Machine == 0x8664, "not an x86-64 executable")
    check(pe.OPTIONAL_HEADER.Magic == 0x20B, "not PE32+")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, "not the Windows GUI subsystem")
    check(pe.OPTIONAL_HEADER.SizeOfStackReserve == 1048576,
          f"main-thread stack reserve {pe.OPTIONAL_HEADER.SizeOfStackReserve}, not 1 MiB")
    dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check(dlls <= SYSTEM_DLLS, f"imports DLLs beyond the system's known ones: {sorted(dlls - SYSTEM_DLLS)}")
    delayed = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])}
    check(delayed <= SYSTEM_DLLS, f"delay-loads DLLs beyond the system's known ones: {sorted(delayed - SYSTEM_DLLS)}")
    imported = {function.name.decode(): entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT
                for function in entry.imports if function.name}
    for name, why in RUN_TIME_LOOKUPS.items():
        check(name not in imported, f"{name} ({why}) is imported from {imported.get(name)}: it must be looked up at run time")

    res = resources(pe)
    sizes = [16, 20, 24, 32, 40, 48, 64, 256]
    expected_keys = {(3, i) for i in range(1, len(sizes) + 1)} | {(14, 32512), (16, 1), (24, 1)}
    check(set(res) == expected_keys, f"resources {sorted(res)} instead of {sorted(expected_keys)}")
    for key, (language, _) in res.items():
        check(language == 1033, f"resource {key} has language {language}, not 1033")
    if set(res) != expected_keys:
        return report(exe)

    # Icon images 1..8: the .ico's PNG files byte for byte, each 8-bit RGBA, not interlaced, with only
    # IHDR, IDAT and IEND, of 16, 20, 24, 32, 40, 48, 64 and 256 px (20 and 40: the small and large
    # icons at 125 %, which Windows would otherwise scale from another size).
    images = ico_images(ico) + [b""] * len(sizes)
    for index, size in enumerate(sizes, start=1):
        data = res.get((3, index), (0, b""))[1]
        check(data == images[index - 1], f"icon {index} differs from the .ico's image")
        chunks = png_chunks(data)
        kinds = [kind for kind, _ in chunks]
        check(kinds[:1] == [b"IHDR"] and kinds[-1:] == [b"IEND"] and set(kinds) == {b"IHDR", b"IDAT", b"IEND"},
              f"icon {index} has chunks {kinds}")
        if not kinds or kinds[0] != b"IHDR":
            continue
        w, h, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
        check((w, h, depth, color, interlace) == (size, size, 8, 6, 0),
              f"icon {index}: {w}x{h} depth {depth} colour type {color} interlace {interlace}")

    group = res.get((14, 32512), (0, b""))[1]
    check(struct.unpack_from("<HHH", group, 0) == (0, 1, len(sizes)), f"group icon header is not 0, 1, {len(sizes)}")
    check(len(group) == 6 + 14 * len(sizes), f"group icon is {len(group)} bytes")
    for i, size in enumerate(sizes):
        w, h, colors, reserved, planes, bits, length, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        check((w, h) == ((0, 0) if size == 256 else (size, size)), f"group entry {i} size {w}x{h}")
        check((colors, reserved, planes, bits) == (0, 0, 1, 32), f"group entry {i}: {colors} {reserved} {planes} {bits}")
        check(length == len(res.get((3, i + 1), (0, b""))[1]), f"group entry {i} byte size {length}")
        check(ident == i + 1, f"group entry {i} names icon {ident}")

    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        problems.append("no version block")
        return report(exe)
    # The version block.
    fixed = pe.VS_FIXEDFILEINFO[0]
    check(fixed.Signature == 0xFEEF04BD and fixed.StrucVersion == 0x10000, "fixed version info header")
    check((fixed.FileVersionMS, fixed.FileVersionLS) == (0x10000, 0), "file version is not 1.0.0.0")
    check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x10000, 0), "product version is not 1.0.0.0")
    check(fixed.FileFlagsMask == 0x3F and fixed.FileFlags == 0, "file flags")
    check(fixed.FileOS == 0x40004 and fixed.FileType == 1 and fixed.FileSubtype == 0, "file OS, type or subtype")
    check(fixed.FileDateMS == 0 and fixed.FileDateLS == 0, "file date")
    tables = [table for info in pe.FileInfo[0] if info.Key == b"StringFileInfo" for table in info.StringTable]
    check(len(tables) == 1 and tables[0].LangID == b"000004b0", "string tables: one, keyed 000004b0")
    if tables:
        entries = [(k.decode(), v.decode()) for k, v in tables[0].entries.items()]
        check(entries == [("CompanyName", "velmoran"), ("FileDescription", "Velmoran Chat"), ("FileVersion", "1.0.0"),
                          ("ProductName", "Velmoran Chat"), ("ProductVersion", "1.0.0")],
              f"version strings {entries}")
    translations = [var.entry for info in pe.FileInfo[0] if info.Key == b"VarFileInfo" for var in info.Var]
    check(translations == [{b"Translation": "0x0000 0x04b0"}], f"translations {translations}")

    manifest = res.get((24, 1), (0, b""))[1]
    check(manifest.decode("utf-8") == MANIFEST, f"manifest is {manifest!r}")

    return report(exe)


def report(exe):
    for problem in problems:
        print("resources:", problem)
    print(f"resources: {'ok' if not problems else str(len(problems)) + ' problems'} ({exe})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
