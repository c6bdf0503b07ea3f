#!/usr/bin/python3
"""Reads velmoran-chat.exe's import table and checks that the program can start on the oldest
Windows it supports (10, version 1607): the functions it looks up at run time because they are
newer than that, or because their DLL is not among the system's known DLLs, are not also imported
by name (an import the loader cannot resolve stops the program before main), and the DLLs it loads
from the system folder at run time are not in its static import table (a copy planted beside the
program would load first).

Usage: check_imports.py <exe>
"""
import sys

import pefile

# Looked up at run time (win32_system_dll.hpp), with why: newer than 1607, or a DLL that is not known.
RUN_TIME_LOOKUPS = {
    "SetProcessDpiAwarenessContext": "user32.dll, Windows 10 1703",
    "SetProcessDpiAwareness": "shcore.dll, not a known DLL",
    "DwmSetWindowAttribute": "dwmapi.dll, not a known DLL",
    "DwmExtendFrameIntoClientArea": "dwmapi.dll, not a known DLL",
    "NotifyIpInterfaceChange": "iphlpapi.dll, not a known DLL",
    "CancelMibChangeNotify2": "iphlpapi.dll, not a known DLL",
}
LOADED_AT_RUN_TIME = {"dwmapi.dll", "iphlpapi.dll", "shcore.dll"}


def main():
    exe = sys.argv[1]
    pe = pefile.PE(exe)
    problems = []
    imported = {}
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        dll = entry.dll.decode().lower()
        for function in entry.imports:
            if function.name:
                imported[function.name.decode()] = dll
        if dll in LOADED_AT_RUN_TIME:
            problems.append(f"{dll} is in the static import table: it must be loaded from the system folder")
    for name, why in RUN_TIME_LOOKUPS.items():
        if name in imported:
            problems.append(f"{name} ({why}) is imported from {imported[name]}: it must be looked up at run time")
    # The delay-load table would name the DLL to the loader all the same.
    delayed = [entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])]
    problems += [f"{dll} is delay-loaded: it must be loaded from the system folder" for dll in delayed
                 if dll in LOADED_AT_RUN_TIME]
    for problem in problems:
        print("imports:", problem)
    print(f"imports: {'ok' if not problems else str(len(problems)) + ' problems'} "
          f"({len(imported)} functions imported by name; {exe})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
