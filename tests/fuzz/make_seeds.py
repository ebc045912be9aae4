#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/<target>/corpus/<seed>).

Each seed is written in its target's input layout (see the comment at the top of the
target's source): texts as UTF-16LE code units, ended by the unit U+FFFF. Run it again after
changing a layout or a seed; files that other runs added to a corpus (inputs that once made a
target fail) are left alone.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
END = b"\xff\xff"  # ends a text


def text(s):
    return s.encode("utf-16-le") + END


def units(s):
    return s.encode("utf-16-le")


def write(target, seeds):
    folder = HERE / target / "corpus"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


# ---- IsVersionOlder: null bits, text A, text B ----

VERSION_ROWS = [
    ("2.0", "2.0.4"), ("2.0.4", "2.0"), ("2.0.4", "2.0.4"), ("2.0.4.0", "2.0.4"),
    ("02.00.04", "2.0.4"), ("V2.0.3", "2.0.4"), ("v2.0.3", "2.0.4"), ("VV3.0", "2.0.4"),
    ("2.0.10", "2.0.4"), ("2.0.a", "2.0.4"), ("2.0.3b", "2.0.4"), ("2.0.4a", "2.0.5"),
    ("2.0.3 beta", "2.0.4"), ("2.0.x", "2.0.4"), ("2,0,9", "2.0.4"), ("2..4", "2.0.4"),
    ("2. .4", "2.0.4"), ("", "2.0.4"), ("2.0.4", ""), ("", ""), ("-1", "0"),
    ("1.2.3.4.5.6.7.8.9.1", "1.2.3.4.5.6.7.8.9.2"),
    ("1.2.3.4.5.6.7.8.9.10.1", "1.2.3.4.5.6.7.8.9.10.2"),
    ("1.80000000", "1.7FFFFFFF"), ("2.0.0x4", "2.0.4"), (" +0x1f.\t-80000001", "1f.-7fffffff"),
    ("2.0\x004", "2.0.5"),
]


def version_compare():
    seeds = {f"row{i:02}": bytes([0]) + text(a) + text(b) for i, (a, b) in enumerate(VERSION_ROWS)}
    seeds["null_a"] = bytes([1]) + text("2.0") + text("2.0.4")
    seeds["null_b"] = bytes([2]) + text("2.0") + text("2.0.4")
    write("version_compare", seeds)


# ---- Setup's command line: the whole input ----

SETUP_LINES = {
    "quoted_passive": '"C:\\Kits\\Setup.exe" /passive',
    "blanks_in_name": '"C:\\Program Files\\Kits\\Setup.exe" \t /qn  ',
    "bare_name": 'C:\\Kits\\Setup.exe /a "b c"',
    "name_only": "Setup.exe",
    "open_quote": '"C:\\Kits\\Setup.exe /x',
    "controls": "Setup.exe\x01\x1f\x20/q\x0b",
    "inner_quotes": 'a"b c"d e',
    "empty": "",
}


def setup_command_line():
    write("setup_command_line", {name: units(line) for name, line in SETUP_LINES.items()})


# ---- the Launcher: flags, program path pick, command line ----

VISTA, NO_RUN_KEY, REFUSES, PRESENT = 1, 2, 4, 8
LAUNCHER_SEEDS = {
    "vista_arguments": (VISTA, 0, '"C:\\Program Files\\Vornak Utility\\Launcher.exe" /minimized'),
    "vista_none": (VISTA, 0, '"C:\\Program Files\\Vornak Utility\\Launcher.exe"'),
    "vista_root": (VISTA, 1, "C:\\Launcher.exe a b"),
    "vista_no_backslash": (VISTA, 2, "Launcher.exe x"),
    "vista_long_log": (VISTA, 0, "L " + "a" * 1100),
    "vista_path_at_bound": (VISTA, 3 + 4 * 19, "L x"),  # ts.exe path of 259 characters
    "vista_path_too_long": (VISTA, 3 + 4 * 20, "L x"),
    "xp_sixteen": (0, 0, "L 0123456789abcdef"),
    "xp_seventeen": (PRESENT, 0, "L 0123456789abcdefg"),
    "xp_trailing_blanks": (0, 0, "L" + " " * 5 + "0123456789abcde  "),
    "xp_no_key": (NO_RUN_KEY, 0, "L 0123456789abcdefg"),
    "xp_refused": (REFUSES | PRESENT, 0, "L short"),
    "xp_path_at_bound": (0, 3 + 4 * 10, "L 0123456789abcdefg"),  # 259 characters
    "xp_path_too_long": (PRESENT, 3 + 4 * 11, "L 0123456789abcdefg"),
    "xp_module_path_too_long": (PRESENT, 3 + 4 * 39, "L short"),
}


def launcher_command_line():
    write("launcher_command_line",
          {name: bytes([flags, pick]) + units(line) for name, (flags, pick, line) in LAUNCHER_SEEDS.items()})


# ---- WriteDebugLog: format pick, then one argument per directive ----

def debug_log():
    seeds = {}
    for pick in range(16):  # the formats in the order they were collected; enough for more
        argument = text("C:\\Kits\\data\\409.msi") + struct.pack("<I", 508)
        seeds[f"format{pick}"] = bytes([pick]) + argument + argument
    for length in (0, 200, 221, 222, 223, 600):
        seeds[f"argument{length}"] = bytes([5]) + text("p" * length)
    seeds["percent_argument"] = bytes([5]) + text("%s%u%%\n")
    seeds["number"] = bytes([5]) + struct.pack("<I", 508)
    write("debug_log", seeds)


# ---- FindPreviousVersion: flags, then subkeys ----

NAME, VERSION, NAME_UPPER, VERSION_LOWER, OTHER, DEFAULT = range(6)
SZ, EXPAND_SZ, MULTI_SZ, BINARY, DWORD, NONE, ANY = 0, 2, 3, 4, 5, 6, 7
REFUSES_VALUES, READS_FAIL = 1, 2
PRODUCT = "Vornak Pelmo Rastik"


def value(name, data, kind=SZ, tail=b"", any_type=0):
    typed = bytes([name, kind]) + (struct.pack("<I", any_type) if kind == ANY else b"")
    return typed + text(data) + bytes([len(tail)]) + tail


def subkey(name, values, flags=0):
    return bytes([flags | (len(values) << 2)]) + text(name) + b"".join(values)


def previous_version():
    found = [value(NAME, PRODUCT + "\0"), value(VERSION, "2.0.3\0")]
    seeds = {
        "none": bytes([0]),
        "no_uninstall_key": bytes([1]) + subkey("{old}", found),
        "refuses_listing": bytes([2]) + subkey("{old}", found),
        "found": bytes([0]) + subkey("{old}", found),
        "other_case": bytes([0]) + subkey("{old}", [value(NAME_UPPER, PRODUCT.upper() + "\0"),
                                                    value(VERSION_LOWER, "2.0.5\0")]),
        "trailing_blank": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + " \0"), value(VERSION, "2.0.3\0")]),
        "expandable": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0", EXPAND_SZ), value(VERSION, "2.0.3\0")]),
        "first_match_counts": bytes([0]) + subkey("A", [value(NAME, PRODUCT + "\0")]) + subkey("B", found),
        "version_29": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0"), value(VERSION, "2" * 29 + "\0")]),
        "version_30": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0"), value(VERSION, "2" * 30 + "\0")]),
        "version_30_unterminated": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT), value(VERSION, "2" * 30)]),
        "empty_version": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0"), value(VERSION, "\0")]),
        "odd_byte_counts": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT, tail=b"\x00"),
                                                         value(VERSION, "2.0.3", tail=b"\x41\x00\x00")]),
        "name_too_long": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "x" * 81 + "\0"), value(VERSION, "1\0")]),
        "refused_then_found": bytes([0]) + subkey("A", found, REFUSES_VALUES) + subkey("B", found, READS_FAIL)
                              + subkey("C", found),
        "other_types": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0"), value(VERSION, "\x02\0", DWORD),
                                                     value(OTHER, "x" * 300, BINARY), value(DEFAULT, "", NONE)]),
        "any_type": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0", ANY, any_type=1),
                                                  value(VERSION, "3.0\0", ANY, any_type=0x12345678)]),
        "same_name_twice": bytes([0]) + subkey("{OLD}", [value(OTHER, "x\0")]) + subkey("{old}", found),
        "version_then_name_overwritten": bytes([0]) + subkey("{old}", [value(NAME, PRODUCT + "\0"),
                                                                       value(VERSION, "2.0.3\0"),
                                                                       value(NAME_UPPER, "Other\0")]),
    }
    write("previous_version", seeds)


# ---- KillListedProcess: flags, list, [crowd], processes ----

(P_PROGRAM, P_LOWER, P_UPPER, P_EXT_UPPER, P_K, P_TIK, P_E, P_RASTIK, P_SETUP, P_UNKNOWN, P_EMPTY,
 P_LONGER, P_BAK, P_ACCENTED, P_NO_EXT, P_BLANK, P_COMMA, P_STAR, P_TEXT) = range(19)
LIST_FAILS, SECOND_LISTING_FAILS, NO_MEMORY, CROWD = 1, 2, 4, 8 | 16
HIDES, REFUSES = 1, 2
ENDS_AT_ONCE, ENDS_AFTER, NEVER_ENDS, ENDED = 0, 4, 8, 12
OWN_ID = 16
G_ALL, G_EXAMINE, G_EXAMINE_SYNC, G_NO_TERMINATE, G_NONE, G_ANY = range(6)


def process(pick, traits=0, grants=G_ALL, name="", ends_after=None, pid=None, any_grants=0):
    data = bytes([pick]) + (text(name) if pick == P_TEXT else b"")
    data += bytes([traits | (OWN_ID if pid is not None else 0)])
    if traits & 12 == ENDS_AFTER:
        data += struct.pack("<H", ends_after)
    if pid is not None:
        data += struct.pack("<I", pid)
    return data + bytes([grants]) + (struct.pack("<I", any_grants) if grants == G_ANY else b"")


def process_stop():
    program = "PelmoRastik.exe"
    decoys = [process(P_K), process(P_TIK), process(P_E), process(P_RASTIK), process(P_SETUP), process(P_LONGER)]
    seeds = {
        "program_among_decoys": bytes([0]) + text(program) + b"".join(decoys) + process(P_UPPER),
        "two_instances": bytes([0]) + text(program) + process(P_LOWER) + process(P_PROGRAM),
        "first_refuses": bytes([0]) + text(program) + process(P_PROGRAM, REFUSES) + process(P_EXT_UPPER),
        "cannot_be_opened": bytes([0]) + text(program) + process(P_PROGRAM, grants=G_NO_TERMINATE)
                            + process(P_PROGRAM, grants=G_NONE) + process(P_PROGRAM),
        "unknown_modules": bytes([0]) + text("<unknown>") + process(P_PROGRAM, HIDES) + process(P_UNKNOWN),
        "list_fails": bytes([LIST_FAILS]) + text(program) + process(P_PROGRAM),
        "no_memory": bytes([NO_MEMORY]) + text(program) + process(P_PROGRAM),
        "crowd_program_last": bytes([CROWD]) + text(program) + bytes([200]) + process(P_PROGRAM),
        "crowd_second_listing_fails": bytes([CROWD | SECOND_LISTING_FAILS]) + text(program) + bytes([127])
                                      + process(P_K) + process(P_PROGRAM),
        "ends_late": bytes([0]) + text(program) + process(P_PROGRAM, ENDS_AFTER, ends_after=3000),
        "ends_after_the_wait": bytes([0]) + text(program) + process(P_PROGRAM, ENDS_AFTER, ends_after=5001),
        "never_ends": bytes([0]) + text(program) + process(P_PROGRAM, NEVER_ENDS),
        "no_wait_right": bytes([0]) + text(program) + process(P_PROGRAM, NEVER_ENDS, G_EXAMINE),
        "ended_before": bytes([0]) + text(program) + process(P_PROGRAM, ENDED) + process(P_LOWER),
        "several_entries": bytes([0]) + text("k.exe;PelmoRastik.exe, Setup.exe|tik.exe") + process(P_E)
                           + process(P_RASTIK) + process(P_TIK, REFUSES) + process(P_PROGRAM) + process(P_K),
        "no_separators": bytes([0]) + text("k.exePelmoRastik.exe") + process(P_K) + process(P_PROGRAM),
        "accented": bytes([0]) + text("\u00e0PELMORASTIK.EXE") + process(P_ACCENTED) + process(P_PROGRAM),
        "identifier_zero": bytes([0]) + text(program) + process(P_PROGRAM, pid=0) + process(P_LOWER, pid=0x7FFFFFFC),
        "empty_name": bytes([0]) + text("a,,b") + process(P_EMPTY) + process(P_COMMA),
        "blank_in_name": bytes([0]) + text("pelmo rastik.exe") + process(P_BLANK) + process(P_RASTIK),
        "wildcard": bytes([0]) + text("*.exe") + process(P_STAR) + process(P_PROGRAM),
        "named_by_text": bytes([0]) + text("Tool.exe") + process(P_TEXT, name="TOOL.exe")
                         + process(P_TEXT, name="Tool.exe\0x") + process(P_TEXT, name="tool.exe"),
        "long_lines": bytes([0]) + text("x" * 230 + " " + program) + process(P_TEXT, name="x" * 230)
                      + process(P_PROGRAM),
        "any_rights": bytes([0]) + text(program) + process(P_PROGRAM, grants=G_ANY, any_grants=0x411)
                      + process(P_PROGRAM, grants=G_ANY, any_grants=0x100411),
    }
    write("process_stop", seeds)


# ---- RemoveFolder: flags, [length or pick], [more flags], the folder's traits, operations ----

PLAIN, EXTENDED, PLAIN_LONG, EXTENDED_LONG, SHORT, SLASH, TRAILING_DOT, TRAILING_BLANK = range(8)
OWNERSHIP_DISABLED, OWNERSHIP_ENABLED, OWNERSHIP_ABSENT = 0, 1 << 3, 2 << 3
ADMINS_ENABLED, ADMINS_DENY_ONLY, ADMINS_ABSENT = 0, 1 << 5, 2 << 5
MORE = 0x80
RENAMED, UNKNOWN, SID_FAILS, SID_LOOKUP_FAILS, NAME_LOOKUP_FAILS, PARENT_READS_ONLY = 1, 2, 4, 8, 16, 32
(N_A, N_UPPER_A, N_B, N_B_DOT, N_B_BLANK, N_B_DOTS, N_THREE_DOTS, N_CONFIG, N_A_B, N_E_ACUTE, N_E_ACUTE_UPPER,
 N_Y_DIAERESIS, N_Y_DIAERESIS_UPPER, N_SHARP_S, N_SS, N_BLANK_A, N_A_BLANK_B, N_T, N_LOWER_T, N_T2, N_TXT, N_TXT_UPPER,
 N_DOTS_A, N_A_DOT, N_A_BLANK, N_TILDE, N_D, N_UPPER_D, N_B_DOT_BLANK_DOT, N_UPPER_B, N_FOUR_DOTS, N_CJK) = range(32)
T_OUT, T_OUT_FILE, T_OUT_SUB, T_OUT_EMPTY, T_OUT_LINK, T_BESIDE, T_BESIDE_FILE, T_MISSING, T_ABOVE, T_SELF = range(10)
READ_ONLY, HIDDEN, SYSTEM, ARCHIVE, HELD_OPEN, SECURED = 1, 2, 4, 8, 16, 32
O_ADMINS, O_INSTALLER, O_USER, O_SYSTEM = range(4)
(L_DEFAULT, L_NONE, L_EMPTY, L_USERS_READ, L_NO_DELETE, L_NO_LISTING, L_NO_ATTRIBUTES, L_DENY_ALL, L_USER_ONLY,
 L_INHERIT_ONLY, L_NO_DELETE_CHILD, L_ADMINS_READ, L_USER_NO_CONTROL, L_EVERYONE, L_ADMINS_NO_DELETE, L_ANY) = range(16)
ADMINS_PICK, USERS_PICK, USER_PICK, EVERYONE_PICK = 1, 2, 3, 0


def traits(bits=0, owner=None, access=L_DEFAULT, aces=()):
    if owner is None and access == L_DEFAULT:
        return bytes([bits])
    data = bytes([bits | SECURED, (owner or O_ADMINS) | (access << 2)])
    if access == L_ANY:
        data += bytes([len(aces)]) + b"".join(bytes([kind]) + struct.pack("<I", mask) for kind, mask in aces)
    return data


def name(pick=None, chars=None, pad=False):
    if chars is None:
        return bytes([pick])
    return bytes([0xC0 | (0x20 if pad else 0)]) + text(chars)


def f(n, t=traits()):
    return bytes([0]) + n + t


def folder(n, t=traits()):
    return bytes([1]) + n + t


UP = bytes([2])
BROKEN_SEARCH = bytes([6])


def folder_link(n, target, t=traits()):
    return bytes([3]) + n + bytes([target]) + t


def file_link(n, target, t=traits()):
    return bytes([4]) + n + bytes([target]) + t


def chain(levels, length=1):
    return bytes([5, levels, length - 1])


def empty_folder(n, t=traits()):
    return bytes([7]) + n + t


def removal(flags, ops, root=traits(), extra=b"", more=None):
    data = bytes([flags | (MORE if more is not None else 0)]) + extra
    return data + (bytes([more]) if more is not None else b"") + root + b"".join(ops)


def folder_removal():
    release = [f(name(chars="PelmoRastik.exe")), folder(name(chars="bin")), f(name(N_TXT)), UP, f(name(N_A_B))]
    dots = [folder(name(N_CONFIG)), f(name(chars=".settings")), UP, f(name(N_THREE_DOTS)), f(name(N_DOTS_A)),
            f(name(N_A_DOT)), folder(name(N_B_BLANK)), f(name(N_A)), UP, empty_folder(name(N_FOUR_DOTS))]
    aliased = [folder(name(N_B_DOT)), f(name(N_A)), UP, f(name(N_A_BLANK)), f(name(N_A)), folder_link(name(N_B), T_OUT)]
    links = [folder_link(name(chars="data"), T_OUT_SUB), file_link(name(N_TXT), T_OUT_FILE),
             folder_link(name(N_D), T_MISSING), folder_link(name(chars="loop"), T_SELF),
             folder_link(name(chars="up"), T_ABOVE, traits(READ_ONLY)), folder(name(N_T)), f(name(N_A)), UP,
             folder_link(name(chars="inside"), 10 + 5), file_link(name(chars="chain"), T_OUT_LINK)]
    seeds = {
        "empty": removal(PLAIN, []),
        "release": removal(PLAIN, release),
        "read_only_tree": removal(PLAIN, [f(name(N_A), traits(READ_ONLY | HIDDEN)), folder(name(N_D), traits(READ_ONLY)),
                                          f(name(N_B), traits(READ_ONLY | SYSTEM | ARCHIVE))], traits(READ_ONLY)),
        "dot_names": removal(PLAIN, dots),
        "dot_names_extended": removal(EXTENDED, dots),
        "trailing_dot_beside_link": removal(PLAIN, aliased),
        "trailing_dot_beside_link_extended": removal(EXTENDED, aliased),
        "links": removal(PLAIN, links),
        "read_only_links": removal(EXTENDED, [folder_link(name(N_A), T_OUT_EMPTY, traits(READ_ONLY)),
                                              file_link(name(N_B), T_BESIDE_FILE, traits(HELD_OPEN)),
                                              folder_link(name(N_D), T_OUT, traits(0, O_INSTALLER, L_DENY_ALL))]),
        "held_open": removal(PLAIN, [folder(name(N_D)), f(name(N_A), traits(HELD_OPEN)), f(name(N_B)), UP,
                                     empty_folder(name(N_T), traits(HELD_OPEN))]),
        "attribute_change_refused": removal(PLAIN, [folder(name(N_D)), f(name(N_A), traits(READ_ONLY, O_INSTALLER, L_ADMINS_READ)),
                                                    f(name(N_B))]),
        "sub_folder_refuses_listing": removal(PLAIN, [folder(name(N_D), traits(0, O_INSTALLER, L_NO_LISTING)), f(name(N_A))]),
        "folder_refuses_listing": removal(PLAIN, [f(name(N_A))], traits(0, O_INSTALLER, L_NO_LISTING)),
        "no_take_ownership": removal(PLAIN | OWNERSHIP_ABSENT, [
            f(name(N_A), traits(0, O_INSTALLER, L_ADMINS_READ)), f(name(N_B), traits(0, O_USER, L_EMPTY)),
            folder(name(N_D), traits(0, O_ADMINS, L_EMPTY)), f(name(N_T))]),
        "ownership_enabled_before": removal(PLAIN | OWNERSHIP_ENABLED, [f(name(N_A), traits(0, O_INSTALLER, L_DENY_ALL))]),
        "administrators_deny_only": removal(PLAIN | ADMINS_DENY_ONLY, release, traits(0, O_INSTALLER, L_NO_DELETE)),
        "administrators_absent": removal(PLAIN | ADMINS_ABSENT, release),
        "group_renamed": removal(PLAIN, release, more=RENAMED),
        "group_unknown": removal(PLAIN, release + [f(name(N_B), traits(0, O_INSTALLER, L_USERS_READ))], more=UNKNOWN),
        "group_sid_fails": removal(PLAIN, release, more=SID_FAILS),
        "group_sid_lookup_fails": removal(PLAIN, release, more=SID_LOOKUP_FAILS),
        "group_name_lookup_fails": removal(PLAIN, release, more=NAME_LOOKUP_FAILS),
        "parent_reads_only": removal(PLAIN, [f(name(N_A))], traits(0, O_INSTALLER, L_NO_DELETE), more=PARENT_READS_ONLY),
        "every_access_list": removal(EXTENDED, [f(name(chars=f"l{i}"), traits(i & 7, i % 4, i)) for i in range(15)]
                                     + [f(name(chars="any"), traits(0, O_USER, L_ANY, [(0, 0x00010000), (1 | 6 << 1, 0x10000000),
                                                                                       (16 | 2 << 1, 0x1F01FF)]))]),
        "broken_search": removal(PLAIN, [folder(name(N_D)), f(name(N_A)), f(name(N_B)), BROKEN_SEARCH, UP, f(name(N_T))]),
        "depth_bound": removal(EXTENDED, [chain(128), f(name(N_A)), UP, chain(129), f(name(N_B))]),
        "depth_bound_plain": removal(PLAIN, [chain(140), f(name(N_A))]),
        # The folder handed in is 774 characters and the length byte long (extended form).
        "buffer_bound": removal(EXTENDED_LONG, [f(name(chars="n", pad=True)), chain(3, 60), f(name(N_A)), UP,
                                                folder(name(chars="m", pad=True)), f(name(N_B))], extra=bytes([100])),
        "buffer_bound_entries": removal(EXTENDED_LONG, [  # the folder: 974 characters
            folder(name(chars="F" * 44)), f(name(N_A)), UP,  # its pattern: 1023 characters
            folder(name(chars="G" * 45)), f(name(N_A)), UP,  # 1024
            # paths of 1024 and 1023 characters: the first cut to 1023 would name the second
            f(name(chars="i" * 49), traits(READ_ONLY | HIDDEN)), f(name(chars="i" * 48), traits(READ_ONLY | HELD_OPEN))],
            extra=bytes([200])),
        "buffer_bound_pattern_fits": removal(EXTENDED_LONG, [f(name(N_A)), f(name(N_TXT))], extra=bytes([245])),
        "buffer_bound_pattern_too_long": removal(EXTENDED_LONG, [f(name(N_A))], extra=bytes([246])),
        "max_path_bound": removal(PLAIN_LONG, [f(name(N_A)), f(name(N_TXT)), folder(name(N_D)), f(name(N_B))],
                                  extra=bytes([8])),
        "case_and_accents": removal(PLAIN, [f(name(N_A)), f(name(N_UPPER_A)), f(name(N_E_ACUTE)), f(name(N_E_ACUTE_UPPER)),
                                            f(name(N_Y_DIAERESIS)), f(name(N_Y_DIAERESIS_UPPER)), f(name(N_SHARP_S)),
                                            f(name(N_SS)), f(name(N_CJK))]),
        "slash": removal(SLASH, release),
        "trailing_dot_folder": removal(TRAILING_DOT, release),
        "trailing_blank_folder": removal(TRAILING_BLANK, release),
    }
    for pick in range(10):
        seeds[f"short{pick}"] = removal(SHORT, [f(name(N_A))], extra=bytes([pick]))
    write("folder_removal", seeds)


if __name__ == "__main__":
    version_compare()
    setup_command_line()
    launcher_command_line()
    debug_log()
    previous_version()
    process_stop()
    folder_removal()
