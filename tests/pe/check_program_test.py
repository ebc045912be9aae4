#!/usr/bin/env python3
"""Shows that check_program.py catches what it is there to catch: each case spoils one
property of a real built program (SETUP_EXE, LAUNCHER_EXE) or hands the judging routines
a made-up manifest or import table, and expects that one check to fail."""
import os
import struct
import unittest

import check_program as cp
import pe_image as pe


def read(name):
    with open(os.environ[name], "rb") as f:
        return bytearray(f.read())


def coff_header(data):
    return struct.unpack_from("<I", data, 0x3C)[0] + 4


def optional_header(data):
    return coff_header(data) + 20


def change16(offset, how):
    """Rewrites the 16-bit field at offset(data) as how(old value)."""
    def patch(d):
        at = offset(d)
        struct.pack_into("<H", d, at, how(struct.unpack_from("<H", d, at)[0]))
    return patch


def put16(offset, value):
    return change16(offset, lambda old: value)


def replace(old, new):
    """Swaps bytes of equal length, at their one occurrence."""
    assert len(old) == len(new)

    def patch(d):
        at = d.find(old)
        assert at >= 0 and d.find(old, at + 1) < 0, old
        d[at:at + len(old)] = new
    return patch


def append(tail):
    """Adds bytes after the end of the file, where Windows never looks."""
    def patch(d):
        d += tail
    return patch


def grow_to(size):
    """Pads the file with zeros after its end up to `size` bytes."""
    def patch(d):
        d += bytes(max(0, size - len(d)))
    return patch


def group_directory(entries):
    """The bytes of an icon group resource holding `entries` (pe.IconEntry)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    for e in entries:
        out += struct.pack("<BBBBHHIH", e.width % 256, e.height % 256, e.colours, 0, e.planes,
                           e.bpp, e.bytes, e.ident)
    return out


def change_icon_entries(how):
    """Rewrites every copy of every icon group directory in the file with each entry
    passed through how(entry); the directory keeps its length."""
    def patch(d):
        groups = {r.data for r in pe.PeImage(bytes(d)).resources() if r.type == pe.RT_GROUP_ICON}
        for old in groups:
            new = group_directory([how(e) for e in pe.icon_group(old)])
            at = d.find(old)
            while at >= 0:
                d[at:at + len(old)] = new
                at = d.find(old, at + 1)
    return patch


def utf16(text):
    return text.encode("utf-16-le")


class SpoiledProgram(unittest.TestCase):
    CASES = [  # program, what is spoiled, the check that must fail
        ("Setup", put16(coff_header, 0x8664), "machine i386"),
        ("Setup", put16(lambda d: optional_header(d) + 68, 3), "GUI subsystem"),
        ("Setup", put16(lambda d: optional_header(d) + 48, 6), "subsystem version 5.01"),
        ("Launcher", put16(lambda d: optional_header(d) + 40, 6), "OS version 5.01"),
        ("Setup", change16(lambda d: optional_header(d) + 70, lambda f: f & ~pe.DLL_NX_COMPAT),
         "NX_COMPAT"),
        ("Setup", change16(lambda d: optional_header(d) + 70, lambda f: f & ~pe.DLL_DYNAMIC_BASE),
         "DYNAMIC_BASE"),
        ("Setup", change16(lambda d: optional_header(d) + 70,
                           lambda f: f & ~pe.DLL_TERMINAL_SERVER_AWARE),
         "TERMINAL_SERVER_AWARE"),
        ("Launcher", change16(lambda d: optional_header(d) + 70,
                              lambda f: f & ~pe.DLL_TERMINAL_SERVER_AWARE),
         "TERMINAL_SERVER_AWARE"),
        ("Launcher", change16(lambda d: coff_header(d) + 18,
                              lambda f: f | pe.FILE_RELOCS_STRIPPED),
         "relocations present"),
        ("Setup", replace(b'level="requireAdministrator"', b'level="highestAvailable"    '),
         "manifest"),
        ("Launcher", replace(b'uiAccess="false"', b'uiAccess="true" '), "manifest"),
        ("Setup", replace(utf16("Installer Application"), utf16("Installer Applicatiom")),
         "version strings"),
        ("Setup", replace(struct.pack("<4I", 0xFEEF04BD, 0x10000, 0x10000, 10),
                          struct.pack("<4I", 0xFEEF04BD, 0x10000, 0x10000, 11)),
         "version numbers 1.0.0.10"),
        ("Setup", grow_to(80 * 1024 + 1), "file size at most 81920 bytes"),
        ("Launcher", grow_to(48 * 1024 + 1), "file size at most 49152 bytes"),
        ("Setup", append(b"terminate called after throwing an instance of '"),
         "no verbose terminate handler"),
        ("Launcher", append(b"Infinity"), "no verbose terminate handler"),
        ("Setup", change_icon_entries(lambda e: e._replace(bpp=8)), "icon group 128"),
        ("Setup", change_icon_entries(lambda e: e._replace(colours=0)), "icon group 128"),
        ("Launcher", change_icon_entries(lambda e: e._replace(bytes=e.bytes + 2)),
         "icon group 107"),
    ]

    def test_each_spoiled_property_fails_its_check(self):
        allowed = cp.load_allow_list()
        for program, spoil, check in self.CASES:
            with self.subTest(program=program, check=check):
                data = read(program.upper() + "_EXE")
                before = cp.check(program, bytes(data), allowed).lines
                self.assertTrue(any(line.startswith("ok    " + check) for line in before),
                                "\n".join(before))
                spoil(data)
                after = cp.check(program, bytes(data), allowed).lines
                self.assertTrue(any(line.startswith("FAIL  " + check) for line in after),
                                "\n".join(after))


class LauncherIconGroups(unittest.TestCase):
    """The Launcher's groups 107 and 108 must hold the same images and carry them once."""

    def resources_with_group_108_copied(self, change):
        """The Launcher's resources, with group 108 naming copies of its images (as icon
        resources 101...) made by change(image bytes)."""
        resources = pe.PeImage(bytes(read("LAUNCHER_EXE"))).resources()
        icons = {r.name: r for r in resources if r.type == pe.RT_ICON}
        group = cp.resource(resources, pe.RT_GROUP_ICON, 108)
        entries = [e._replace(ident=e.ident + 100) for e in pe.icon_group(group.data)]
        copies = [icons[e.ident - 100]._replace(name=e.ident, data=change(icons[e.ident - 100].data))
                  for e in entries]
        return ([r for r in resources if r is not group] + copies
                + [group._replace(data=group_directory(entries))])

    def test_groups_with_copies_of_the_images_fail_sharing(self):
        cases = [  # change to each copy, checks that fail
            (lambda data: data, ["icon groups 107 and 108 share"]),
            (lambda data: data[:-1] + bytes([data[-1] ^ 0xFF]),
             ["icon groups 107 and 108 hold the same images", "icon groups 107 and 108 share"]),
        ]
        for change, failing in cases:
            with self.subTest(failing=failing):
                report = cp.Report()
                cp.check_launcher(None, self.resources_with_group_108_copied(change), report)
                failed = [line[6:] for line in report.lines if line.startswith("FAIL")]
                self.assertEqual(len(failed), len(failing), report.lines)
                for line, check in zip(failed, failing):
                    self.assertTrue(line.startswith(check), report.lines)


TRUST = ('<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>'
         '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'
         '</requestedPrivileges></security></trustInfo>')


def assembly(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">'
            + body + '</assembly>')


class Manifest(unittest.TestCase):
    def test_the_trust_block_alone_and_what_spoils_it(self):
        cases = [  # manifest, a word of the expected problem (None: no problem)
            (assembly(TRUST), None),
            (assembly(TRUST.replace("asm.v3", "asm.v2")), None),
            (assembly(TRUST.replace(' xmlns="urn:schemas-microsoft-com:asm.v3"', "")),
             "Windows XP rejects"),
            (assembly(TRUST.replace('<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">',
                                    '<ms_asmv3:trustInfo xmlns:ms_asmv3="urn:schemas-microsoft-'
                                    'com:asm.v3" xmlns="urn:schemas-microsoft-com:asm.v3">')
                      .replace("</trustInfo>", "</ms_asmv3:trustInfo>")),
             "declares one namespace twice"),
            (assembly(TRUST + '<dependency><dependentAssembly/></dependency>'), "holds"),
            (assembly(TRUST + '<application xmlns="urn:schemas-microsoft-com:asm.v3">'
                      '<windowsSettings><dpiAware>true</dpiAware></windowsSettings>'
                      '</application>'), "dpiAware"),
            (assembly(TRUST.replace("asInvoker", "highestAvailable")), "execution level"),
            (assembly(TRUST.replace("<security>", "<security><applicationRequestMinimum/>")),
             "trust block holds"),
            (assembly(TRUST)[:-3], "well-formed"),
        ]
        for text, problem in cases:
            with self.subTest(text=text):
                problems = cp.judge_manifest(text, "asInvoker", dpi_aware=False)
                if problem is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(problem in p for p in problems), problems)


class Imports(unittest.TestCase):
    def test_only_listed_functions_of_system_dlls_pass(self):
        allowed = {("kernel32.dll", "GetModuleFileNameW")}
        cases = [  # import, a word of the expected problem (None: no problem)
            (pe.Import("KERNEL32.dll", "GetModuleFileNameW"), None),
            (pe.Import("kernel32.dll", "K32EnumProcesses"), "_WIN32_WINNT=0x0501"),
            (pe.Import("kernel32.dll", "GetTickCount64"), "missing on Windows XP"),
            (pe.Import("kernel32.dll", "InitializeCriticalSectionEx"), "missing on Windows XP"),
            (pe.Import("msvcrt.dll", "wcscpy_s"), "missing on Windows XP"),
            (pe.Import("kernel32.dll", "GetModuleFileNameA"), "add it there"),
            (pe.Import("kernel32.dll", "#17"), "add it there"),
            (pe.Import("libstdc++-6.dll", "_ZdlPv"), "not a DLL that Windows carries"),
            (pe.Import("libgcc_s_dw2-1.dll", "__udivdi3"), "not a DLL that Windows carries"),
            (pe.Import("libwinpthread-1.dll", "pthread_mutex_lock"),
             "not a DLL that Windows carries"),
        ]
        for imp, problem in cases:
            with self.subTest(imp=imp):
                problems = cp.judge_imports([imp], allowed)
                if problem is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(problem, problems[0])

    def test_no_listed_function_is_one_that_xp_lacks(self):
        for dll, name in sorted(cp.load_allow_list()):
            self.assertIn(dll, cp.SYSTEM_DLLS)
            self.assertEqual(cp.judge_imports([pe.Import(dll, name)], set()),
                             ["%s!%s is not in xp_imports.txt: check that Windows XP SP2 has it "
                              "(its documented minimum client) and add it there" % (dll, name)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
