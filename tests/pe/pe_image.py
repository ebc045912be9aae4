"""Reads a 32-bit Windows program file (PE32): its headers, imports and resources.

Only what the program checks need, from the file's bytes alone; no Windows, no tools.
A malformed file raises PeError.
"""
import struct
from collections import namedtuple

MACHINE_I386 = 0x14C
SUBSYSTEM_WINDOWS_GUI = 2

FILE_RELOCS_STRIPPED = 0x0001
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
DLL_TERMINAL_SERVER_AWARE = 0x8000

DIR_IMPORT, DIR_RESOURCE, DIR_BASERELOC, DIR_DELAY_IMPORT = 1, 2, 5, 13

RT_ICON, RT_VERSION, RT_GROUP_ICON, RT_MANIFEST = 3, 16, 14, 24

Resource = namedtuple("Resource", "type name lang data")
Import = namedtuple("Import", "dll name")  # name: the function's name, or "#<ordinal>"
IconImage = namedtuple("IconImage", "size bpp")
# One entry of an icon group: the icon resource it names and what it says of that image.
IconEntry = namedtuple("IconEntry", "ident width height colours planes bpp bytes")


class PeError(Exception):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        (self.machine, sections, _, _, _, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        if self.u16(opt) != 0x10B:
            raise PeError("not a PE32 (32-bit) optional header")
        self.os_version = (self.u16(opt + 40), self.u16(opt + 42))
        self.subsystem_version = (self.u16(opt + 48), self.u16(opt + 50))
        self.subsystem = self.u16(opt + 68)
        self.dll_characteristics = self.u16(opt + 70)
        count = self.u32(opt + 92)
        self.directories = [struct.unpack_from("<II", data, opt + 96 + 8 * i) for i in range(count)]
        self.sections = []
        for i in range(sections):
            s = opt + opt_size + 40 * i
            vsize, rva, raw_size, raw_ptr = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((rva, max(vsize, raw_size), raw_ptr, raw_size))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for start, size, raw_ptr, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_ptr + rva - start
        raise PeError("address 0x%x lies in no section" % rva)

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def ascii_at(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def has_relocations(self):
        return (self.directory(DIR_BASERELOC)[1] > 0
                and not self.characteristics & FILE_RELOCS_STRIPPED)

    def imports(self):
        """Every imported function, ordinary and delay-loaded, as Import(dll, name)."""
        found = []
        rva, size = self.directory(DIR_IMPORT)
        if size:
            entry = self.offset(rva)
            while True:
                lookup, _, _, name_rva, iat = struct.unpack_from("<IIIII", self.data, entry)
                if name_rva == 0:
                    break
                found += self._thunks(self.ascii_at(name_rva), lookup or iat)
                entry += 20
        rva, size = self.directory(DIR_DELAY_IMPORT)
        if size:
            entry = self.offset(rva)
            while True:
                _, name_rva, _, _, names, _, _, _ = struct.unpack_from("<8I", self.data, entry)
                if name_rva == 0:
                    break
                found += self._thunks(self.ascii_at(name_rva), names)
                entry += 32
        return found

    def _thunks(self, dll, rva):
        names, at = [], self.offset(rva)
        while True:
            thunk = self.u32(at)
            if thunk == 0:
                return names
            if thunk & 0x80000000:
                names.append(Import(dll, "#%d" % (thunk & 0xFFFF)))
            else:
                names.append(Import(dll, self.ascii_at(thunk + 2)))
            at += 4

    def resources(self):
        """Every resource as Resource(type, name, lang, data); type and name are ints or
        strings as the resource tree gives them."""
        rva, size = self.directory(DIR_RESOURCE)
        if not size:
            return []
        base = self.offset(rva)
        found = []

        def walk(offset, path):
            named, ids = struct.unpack_from("<HH", self.data, base + offset + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    name = self.data[at + 2:at + 2 + 2 * self.u16(at)].decode("utf-16-le")
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + [name])
                else:
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(data_rva)
                    found.append(Resource(*path, name, self.data[start:start + data_size]))

        walk(0, [])
        return found


def version_info(data):
    """Reads a version resource. Returns (fixed, strings): fixed maps the VS_FIXEDFILEINFO
    fields FileVersion and ProductVersion to "a.b.c.d" texts, strings maps each string
    table's key ("040904b0") to its {name: value}."""
    key, value, children = _version_node(data, 0)
    if key != "VS_VERSION_INFO":
        raise PeError("version resource starts with %r" % key)
    signature, _, fms, fls, pms, pls = struct.unpack_from("<6I", value)
    if signature != 0xFEEF04BD:
        raise PeError("version resource has no fixed file info")

    def dotted(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    fixed = {"FileVersion": dotted(fms, fls), "ProductVersion": dotted(pms, pls)}
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries in tables:
                strings[table_key] = {
                    name: text.decode("utf-16-le").rstrip("\0") for name, text, _ in entries}
    return fixed, strings


def _version_node(data, at):
    """One node of the version tree: (key, value bytes, [child nodes])."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    pos = _align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = _align4(pos + value_bytes)
    children = []
    while pos < end:
        child_length = struct.unpack_from("<H", data, pos)[0]
        if child_length == 0:
            break
        children.append(_version_node(data, pos))
        pos = _align4(pos + child_length)
    return key, value, children


def _align4(n):
    return (n + 3) & ~3


def icon_group(data):
    """The entries of an icon group, as IconEntry; a width or height of 0 means 256."""
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1:
        raise PeError("icon group of type %d" % kind)
    entries = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, ident = struct.unpack_from(
            "<BBBBHHIH", data, 6 + 14 * i)
        entries.append(IconEntry(ident, width or 256, height or 256, colours, planes, bits, size))
    return entries


def icon_image(data):
    """Size and colour depth of one icon image, read from its own header (bitmap or PNG)."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, _, depth, colour_type = struct.unpack_from(">IIBB", data, 16)
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
        return IconImage(width, depth * channels)
    _, width, _, _, bits = struct.unpack_from("<IiiHH", data)
    return IconImage(width, bits)
