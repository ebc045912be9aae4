#!/usr/bin/env python3
"""Checks a built program file against what the program must be on Windows XP and later.

    check_program.py (Setup|Launcher) PROGRAM.EXE

Prints one line per check ("ok" or "FAIL" with what was found) and exits 1 when any fails.
A program passes only when it is a 32-bit x86 GUI program for Windows 5.01, relocatable,
NX-compatible and terminal-server aware, carries its own manifest, version block and icons
exactly, imports only functions of Windows' own DLLs that Windows XP has (xp_imports.txt beside
this file), and stays within its size with all its resources, carrying no run-time part it
never runs.
"""
import fnmatch
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

import pe_image as pe

ALLOW_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xp_imports.txt")

# DLLs that every Windows from XP on carries. Anything else (the compiler's run-time DLLs
# above all) would have to ship beside the program, and nothing ships it.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "shlwapi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "msvcrt.dll",
               "comctl32.dll", "comdlg32.dll", "version.dll", "winspool.drv"}

# Functions known to be missing on Windows XP, with what usually pulls them in.
XP_LACKS = [
    ("kernel32.dll!K32*", "the psapi functions under their Windows 7 kernel32 names: "
                          "build with _WIN32_WINNT=0x0501"),
    ("kernel32.dll!GetTickCount64", "Vista; the posix thread model of the toolchain uses it"),
    ("kernel32.dll!InitializeCriticalSectionEx", "Vista"),
    ("kernel32.dll!InitOnce*", "Vista"),
    ("kernel32.dll!*SRWLock*", "Vista"),
    ("kernel32.dll!*ConditionVariable*", "Vista"),
    ("kernel32.dll!Fls*", "Vista"),
    ("kernel32.dll!GetSystemTimePreciseAsFileTime", "Windows 8"),
    ("kernel32.dll!CreateSymbolicLink*", "Vista"),
    ("kernel32.dll!GetFinalPathNameByHandle*", "Vista"),
    ("advapi32.dll!RegGetValue*", "Vista on 32-bit Windows"),
    ("advapi32.dll!RegDeleteKeyEx*", "Vista on 32-bit Windows"),
    ("shell32.dll!SHGetKnownFolderPath", "Vista"),
    ("*!*Ex2", "no function of that form exists on XP"),
    ("msvcrt.dll!*_s", "the bounds-checked run-time functions came with Vista's msvcrt"),
]


class Report:
    def __init__(self):
        self.failures = 0
        self.lines = []

    def check(self, ok, what, found=""):
        if ok:
            self.lines.append("ok    " + what)
        else:
            self.failures += 1
            self.lines.append("FAIL  " + what + (": " + found if found else ""))


def load_allow_list(path=ALLOW_LIST):
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                dll, name = line.split("!")
                allowed.add((dll.lower(), name))
    return allowed


def judge_imports(imports, allowed):
    """Problems with an import table, one text each; empty when every import is fine."""
    problems = []
    for dll in sorted({i.dll.lower() for i in imports} - SYSTEM_DLLS):
        problems.append("%s is not a DLL that Windows carries; link the run-time in "
                        "statically (-static) or drop the dependency" % dll)
    for imp in imports:
        dll = imp.dll.lower()
        if dll not in SYSTEM_DLLS or (dll, imp.name) in allowed:
            continue
        reason = next((why for pattern, why in XP_LACKS
                       if fnmatch.fnmatchcase(dll + "!" + imp.name, pattern)), None)
        if reason:
            problems.append("%s!%s is missing on Windows XP (%s)" % (dll, imp.name, reason))
        else:
            problems.append("%s!%s is not in xp_imports.txt: check that Windows XP SP2 has it "
                            "(its documented minimum client) and add it there" % (dll, imp.name))
    return problems


def local(tag):
    return tag.rsplit("}", 1)[-1]


def namespace(tag):
    return tag[1:].split("}")[0] if tag.startswith("{") else ""


TRUST_NAMESPACES = ("urn:schemas-microsoft-com:asm.v2", "urn:schemas-microsoft-com:asm.v3")


def judge_manifest(text, level, dpi_aware):
    """Problems with a manifest: it must ask for `level` with uiAccess "false", carry dpiAware
    "true" exactly when `dpi_aware`, and otherwise hold the trust block alone. Windows XP
    refuses a trust block outside the v2/v3 namespaces, and XP SP2 restarts on an element that
    declares a namespace twice, so both are problems too."""
    try:
        root = ET.fromstring(text.lstrip("\ufeff"))
    except ET.ParseError as e:
        return ["manifest is not well-formed XML (%s)" % e]
    problems = []
    if local(root.tag) != "assembly":
        problems.append("manifest root is <%s>" % local(root.tag))
    children = [local(c.tag) for c in root]
    wanted = ["trustInfo", "application"] if dpi_aware else ["trustInfo"]
    if sorted(children) != sorted(wanted):
        problems.append("manifest holds %s, expected %s" % (children, wanted))
    for trust in (c for c in root if local(c.tag) == "trustInfo"):
        if namespace(trust.tag) not in TRUST_NAMESPACES:
            problems.append("trustInfo in namespace %r, which Windows XP rejects"
                            % namespace(trust.tag))
        paths = ["/".join(local(e.tag) for e in chain) for chain in _leaf_chains(trust)]
        if paths != ["trustInfo/security/requestedPrivileges/requestedExecutionLevel"]:
            problems.append("trust block holds %s" % paths)
    levels = [e for e in root.iter() if local(e.tag) == "requestedExecutionLevel"]
    found = [(e.get("level"), e.get("uiAccess")) for e in levels]
    if found != [(level, "false")]:
        problems.append("execution level %s, expected %s" % (found, [(level, "false")]))
    dpi = [(e.text or "").strip() for e in root.iter() if local(e.tag) == "dpiAware"]
    if dpi != (["true"] if dpi_aware else []):
        problems.append("dpiAware %s" % dpi)
    for tag in _start_tags(text):
        declared = [v for k, v in _attributes(tag) if k == "xmlns" or k.startswith("xmlns:")]
        if len(declared) != len(set(declared)):
            problems.append("an element declares one namespace twice: <%s>" % tag)
    return problems


def _leaf_chains(element, chain=()):
    chain = chain + (element,)
    if len(element) == 0:
        yield chain
    for child in element:
        yield from _leaf_chains(child, chain)


def _start_tags(text):
    parts = text.split("<")[1:]
    return [p.split(">", 1)[0] for p in parts if p[:1] not in ("/", "?", "!")]


def _attributes(tag):
    return re.findall(r'([\w:.-]+)\s*=\s*"([^"]*)"', tag)


def resource(resources, kind, name):
    return next((r for r in resources if r.type == kind and r.name == name), None)


def icon_images(resources, ident):
    """The images of icon group `ident` as [(icon id, IconImage, bytes)], read from the images
    themselves. Raises PeError when the group is missing or its directory does not describe
    its images as Windows reads them: square, one plane, the colour count of an indexed image
    below 8 bits, and each image's own size, bit depth and length."""
    group = resource(resources, pe.RT_GROUP_ICON, ident)
    if group is None:
        raise pe.PeError("no icon group %d" % ident)
    images = []
    for entry in pe.icon_group(group.data):
        icon = resource(resources, pe.RT_ICON, entry.ident)
        if icon is None:
            raise pe.PeError("icon group %d names missing icon %d" % (ident, entry.ident))
        found = pe.icon_image(icon.data)
        real = pe.IconEntry(entry.ident, found.size, found.size,
                            1 << found.bpp if found.bpp < 8 else 0, 1, found.bpp, len(icon.data))
        if entry != real:
            raise pe.PeError("icon group %d says %s of an image that is %s"
                             % (ident, entry, real))
        images.append((entry.ident, found, icon.data))
    return images


def check_icon_group(resources, report, ident, wanted, what):
    """Checks that icon group `ident` holds the images `wanted` (sorted IconImages); returns
    its images as icon_images gives them, or none when the group cannot be read."""
    try:
        images = icon_images(resources, ident)
    except (pe.PeError, struct.error) as e:
        report.check(False, "icon group %d: %s" % (ident, what), str(e))
        return []
    found = sorted(image for _, image, _ in images)
    report.check(found == wanted, "icon group %d: %s" % (ident, what),
                 str([tuple(i) for i in found]))
    return images


SETUP_ICON = sorted(pe.IconImage(*i) for i in [(16, 4), (32, 4)])

LAUNCHER_ICON = sorted(pe.IconImage(*i) for i in [
    (16, 4), (32, 4), (16, 8), (32, 8), (48, 8), (16, 32), (32, 32), (48, 32)])

SETUP_VERSION = {"FileDescription": "Installer Application", "InternalName": "Setup",
                 "FileVersion": "1.0.0.10", "ProductVersion": "1.0.0.10"}


def check_headers(image, report):
    report.check(image.machine == pe.MACHINE_I386, "machine i386", "0x%x" % image.machine)
    report.check(image.subsystem == pe.SUBSYSTEM_WINDOWS_GUI, "GUI subsystem",
                 "subsystem %d" % image.subsystem)
    report.check(image.subsystem_version == (5, 1), "subsystem version 5.01",
                 "%d.%02d" % image.subsystem_version)
    report.check(image.os_version == (5, 1), "OS version 5.01", "%d.%02d" % image.os_version)
    report.check(image.has_relocations(), "relocations present", "none")
    flags = [(pe.DLL_DYNAMIC_BASE, "DYNAMIC_BASE"), (pe.DLL_NX_COMPAT, "NX_COMPAT"),
             (pe.DLL_TERMINAL_SERVER_AWARE, "TERMINAL_SERVER_AWARE")]
    for bit, name in flags:
        report.check(image.dll_characteristics & bit, name,
                     "DllCharacteristics 0x%04x" % image.dll_characteristics)


def check_imports(image, report, allowed):
    imports = image.imports()
    dlls = sorted({i.dll.lower() for i in imports})
    problems = judge_imports(imports, allowed)
    report.check(not problems, "imports: %d functions of %s, each listed as on Windows XP"
                 % (len(imports), ", ".join(dlls)), "\n      ".join([""] + problems))


def check_manifest(resources, report, level, dpi_aware):
    manifest = resource(resources, pe.RT_MANIFEST, 1)
    if manifest is None:
        report.check(False, "manifest", "no manifest resource 1")
        return
    problems = judge_manifest(manifest.data.decode("utf-8"), level, dpi_aware)
    report.check(not problems, "manifest: %s, uiAccess false%s" %
                 (level, ", dpiAware true" if dpi_aware else ", trust block alone"),
                 "; ".join(problems))


def check_setup(image, resources, report):
    check_manifest(resources, report, "requireAdministrator", dpi_aware=True)
    version = resource(resources, pe.RT_VERSION, 1)
    if version is None:
        report.check(False, "version block", "no version resource")
    else:
        fixed, tables = pe.version_info(version.data)
        report.check(fixed == {"FileVersion": "1.0.0.10", "ProductVersion": "1.0.0.10"},
                     "version numbers 1.0.0.10", str(fixed))
        report.check(list(tables.values()) == [SETUP_VERSION],
                     "version strings %s" % SETUP_VERSION, str(tables))
    check_icon_group(resources, report, 128, SETUP_ICON, "16 and 32 px at 4 bpp")


def check_launcher(image, resources, report):
    check_manifest(resources, report, "asInvoker", dpi_aware=False)
    groups = {ident: check_icon_group(resources, report, ident, LAUNCHER_ICON,
                                      "16, 32, 48 px at 4 (16, 32 only), 8 and 32 bpp")
              for ident in (107, 108)}
    images = {ident: sorted((image, data) for _, image, data in group)
              for ident, group in groups.items()}
    report.check(images[107] and images[107] == images[108],
                 "icon groups 107 and 108 hold the same images", "their image bytes differ")
    # The program carries the images once: both groups name the same icon resources.
    idents = {ident: sorted(i for i, _, _ in group) for ident, group in groups.items()}
    report.check(idents[107] and idents[107] == idents[108],
                 "icon groups 107 and 108 share one set of icon resources",
                 "group 107 names icons %s, group 108 %s" % (idents[107], idents[108]))
    kinds = sorted({r.type for r in resources})
    report.check(kinds == [pe.RT_ICON, pe.RT_GROUP_ICON, pe.RT_MANIFEST],
                 "resources: icons and manifest only (no version block)", "types %s" % kinds)


# Text that only libstdc++'s verbose terminate handler, its name demangler and the C library's
# ISO printf carry. A program without a console has no use for them, and they alone would
# take it past its size.
LEFT_OUT = [
    (b"terminate called after throwing", "libstdc++'s verbose terminate handler"),
    (b"non-virtual thunk to ", "libstdc++'s name demangler"),
    (b"Infinity", "the C library's ISO printf (mingw-w64's __mingw_*printf and its gdtoa)"),
]


# The largest file of each program, in bytes, with all its resources.
MAX_BYTES = {"Setup": 80 * 1024, "Launcher": 48 * 1024}


def check_size(data, report, limit):
    report.check(len(data) <= limit, "file size at most %d bytes (%d KiB), with all resources"
                 % (limit, limit // 1024), "%d bytes" % len(data))
    found = [what for text, what in LEFT_OUT if text in data]
    report.check(not found, "no verbose terminate handler, name demangler or ISO printf",
                 "carries " + ", ".join(found))


PROGRAMS = {
    "Setup": check_setup,
    "Launcher": check_launcher,
}


def check(program, data, allowed):
    """Checks the bytes of a program file; returns the Report."""
    check_resources = PROGRAMS[program]
    report = Report()
    check_size(data, report, MAX_BYTES[program])
    try:
        image = pe.PeImage(data)
        check_headers(image, report)
        check_imports(image, report, allowed)
        check_resources(image, image.resources(), report)
    except (pe.PeError, ValueError, IndexError) as e:
        report.check(False, "readable program file", str(e))
    return report


def main(argv):
    if len(argv) != 3 or argv[1] not in PROGRAMS:
        sys.exit("usage: check_program.py (%s) PROGRAM.EXE" % "|".join(PROGRAMS))
    with open(argv[2], "rb") as f:
        report = check(argv[1], f.read(), load_allow_list())
    print("\n".join(report.lines))
    print("%s: %d checks failed" % (os.path.basename(argv[2]), report.failures))
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
