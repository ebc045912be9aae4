"""The end-to-end scenarios: each stages a Wine machine, runs a real program and reads back what
changed. A scenario is a function of a Machine (see e2e.py) registered with @scenario, naming
the programs it needs; it raises ScenarioFailed through expect() when something differs."""
import json
import re

from e2e import expect

SCENARIOS = {}

SETUP_TAG = "<PelmoRastik><Dravelin> "
LAUNCHER_TAG = "<PelmoRastik><Launcher> "
UNINSTALL = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
RUN_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
RECORD_KEY = "HKLM\\Software\\Vornak\\Pelmo Rastik E2E"  # where the fixture packages leave their marks
EARLIER_CODE = "{5D27B0C4-91E3-4A6F-B8D2-0C4E7A19F36B}"
NEW_CODE = "{A3E1C6D2-7B4F-4C1E-9D2A-5F8B3C6E1A47}"


class Scenario:
    def __init__(self, run, needs):
        self.run, self.needs = run, needs


def scenario(*needs, name=None, **bound):
    def register(function):
        SCENARIOS[name or function.__name__] = Scenario(lambda machine: function(machine, **bound), needs)
        return function
    return register


def setup_lines(*messages):
    return [SETUP_TAG + m for m in messages]


def expect_new_release_installed(machine, myprop):
    expect("MYPROP as the new package received it", machine.value(RECORD_KEY, "MYPROP"), myprop)
    expect("the new release's DisplayVersion", machine.value(f"{UNINSTALL}\\{NEW_CODE}", "DisplayVersion"), "2.1.0")


def run_setup(machine, kit, *args, removal=()):
    """Runs Setup from `kit` and checks its debug lines (with the removal's lines between the
    first ones and "Install new version") and its exit code."""
    setup = machine.setup_kit(kit)
    lines, code = machine.capture(setup, *args)
    expect("Setup's debug lines", lines, setup_lines(
        "Start Dravelin\n", *removal, "Install new version\n", f"Try to launch {kit}\\data\\409.msi\n"))
    expect("Setup's exit code", code, 0)
    machine.settle()


# --- Setup

@scenario("Setup")
def setup_without_earlier_release(machine):
    run_setup(machine, "C:\\Kits", "MYPROP=fresh", "/qn")
    expect_new_release_installed(machine, "fresh")


@scenario("Setup")
def setup_from_folder_with_blanks(machine):
    run_setup(machine, "C:\\Program Files\\Vornak Kit\\Pelmo Rastik Setup", "MYPROP=two words", "/qn")
    expect_new_release_installed(machine, "two words")


@scenario("Setup")
def setup_removes_msi_release_first(machine):
    """The Windows Installer removes release 2.0.5 before the new package opens (an install
    started while the removal ran would have failed: the Installer runs one at a time)."""
    machine.install("earlier_release")
    entry = f"{UNINSTALL}\\{EARLIER_CODE}"
    expect("release 2.0.5 before Setup", machine.value(entry, "DisplayVersion"), "2.0.5")
    run_setup(machine, "C:\\Kits", "MYPROP=after-removal", "/qn",
              removal=("Need to remove previous version\n", "Remove MSI-based package"))
    expect("release 2.0.5's Uninstall entry", machine.key_exists(entry), False)
    expect("release 2.0.5's file", machine.exists("C:\\Program Files\\Vornak\\Pelmo Rastik 2.0.5\\readme.txt"), False)
    expect("release 2.0.5's registry value", machine.value(RECORD_KEY, "Installed 2.0.5"), None)
    expect_new_release_installed(machine, "after-removal")


@scenario("Setup")
def setup_out_of_memory_ends_with_one_line(machine):
    """Every LocalAlloc of Setup's own fails: the framework's out-of-memory exception travels
    from the string that wanted memory up to AfxWinMain, which ends Setup with its one line;
    no package opens. Shows that exceptions work in the program as it is linked."""
    setup = machine.setup_kit("C:\\Kits")
    lines, code = machine.capture(setup, "MYPROP=never", "/qn", options=("--no-local-alloc",))
    expect("Setup's debug lines", lines, setup_lines("Start Dravelin\n", "Install new version\n")
           + ["AfxWinMain: out of memory, the application ends\n"])
    expect("Setup's exit code", code, 0xFFFFFFFF)
    machine.settle()
    expect("MYPROP of a new package", machine.value(RECORD_KEY, "MYPROP"), None)


# An entry named like the product whose version cannot be read counts as no earlier release.
for _name, _version_line in [("empty", "\"DisplayVersion\"=\"\""), ("missing", None)]:
    @scenario("Setup", name=f"setup_keeps_entry_with_{_name}_version", version_line=_version_line)
    def setup_keeps_entry_without_version(machine, version_line):
        entry = f"{UNINSTALL}\\{{E2E-NO-VERSION}}"
        machine.registry([f"[{entry.replace('HKLM', 'HKEY_LOCAL_MACHINE')}]",
                          "\"DisplayName\"=\"Vornak Pelmo Rastik\"", *([version_line] if version_line else [])])
        run_setup(machine, "C:\\Kits", "MYPROP=kept", "/qn")
        expect("the entry without a version", machine.value(entry, "DisplayName"), "Vornak Pelmo Rastik")
        expect_new_release_installed(machine, "kept")


# --- Setup: a release older than 2.0.4, removed step by step

OLD_FOLDER = "C:\\Program Files\\Vornak\\Pelmo Rastik 1.9"
OLD_PROGRAM = OLD_FOLDER + "\\PelmoRastik.exe"
OLD_ENTRY = f"{UNINSTALL}\\{{B8E2C1A4-1D9F-4E3B-A6C5-19E7F2D4B300}}"
OLD_RUN_VALUES = ("Vornak Pelmo Rastik", "Pelmo Rastik")
OLD_FILES = ("readme.txt", "data\\settings.ini", "data\\cache\\index.bin", "lang\\de\\strings.txt")
OLD_READ_ONLY = ("data\\settings.ini", "data\\cache\\index.bin")
UNRELATED = "C:\\Other Tools\\tik.exe"  # its name lies inside "PelmoRastik.exe", but it is another program
PROCESSES = "(the processes Setup looked at)"
PID_LINE = re.compile(r".+  \(PID: \d+\)\n\Z")


def regedit_key(key):
    return "[" + key.replace("HKLM", "HKEY_LOCAL_MACHINE", 1) + "]"


def regedit_string(name, text):
    return f"{json.dumps(name)}={json.dumps(text)}"


def stage_early_release(machine, target=OLD_PROGRAM, files=OLD_FILES, read_only=OLD_READ_ONLY,
                        others=(UNRELATED,)):
    """Release 1.9 made by hand as such releases were: an Uninstall entry with a subkey, the
    Start-menu shortcut "Vornak Utility\\Pelmo Rastik.lnk" to `target`, a folder with nested and
    read-only files (`files` and `read_only`, paths within it), its program running from there, a
    logon task and the two Run values; and the `others` running, an unrelated program unless
    told. Returns the all-users Start-menu programs folder."""
    machine.registry([regedit_key(OLD_ENTRY), regedit_string("DisplayName", "Vornak Pelmo Rastik"),
                      regedit_string("DisplayVersion", "1.9"), "",
                      regedit_key(OLD_ENTRY + "\\Components"), regedit_string("Files", str(len(files))), "",
                      regedit_key(RUN_KEY), *(regedit_string(v, f"\"{OLD_PROGRAM}\"") for v in OLD_RUN_VALUES)])
    for name in files:
        machine.write_text(f"{OLD_FOLDER}\\{name}", f"Pelmo Rastik 1.9: {name}\n")
    for name in read_only:
        expect(f"{name} made read-only", machine.stage("readonly", f"{OLD_FOLDER}\\{name}"), 0)
    programs = machine.stage_lines("folder", "23")[0]
    expect("the shortcut made", machine.stage("shortcut", f"{programs}\\Vornak Utility\\Pelmo Rastik.lnk", target), 0)
    expect("the logon task made", machine.stage("task", LOGON_TASK, OLD_PROGRAM), 0)
    for program in (*others, target):
        expect(f"{program} started", machine.stage("spawn", program), 0)
    return programs


def removal_lines(programs, *folder_lines):
    """The step-by-step removal's lines, the processes looked at as one line."""
    lnk = f"{programs}\\Vornak Utility\\Pelmo Rastik"
    return ["Need to remove previous version\n", "Remove InstallShield-based package",
            f"szLnk = {lnk}.Lnk\n", f"szLnk after FindFirstFile = {lnk}.lnk\n",
            "Original input list: PelmoRastik.exe\n", "Input list of process to be killed: pelmorastik.exe\n",
            PROCESSES, "Found pelmorastik.exe\n", "Terminated pelmorastik.exe\n", *folder_lines]


def run_setup_removing_early_release(machine, programs, *folder_lines):
    """Runs Setup; checks its lines (the run of process lines must end with the program stopped),
    that the program is stopped and the unrelated one still runs; then ends that one."""
    lines, code = machine.capture(machine.setup_kit("C:\\Kits"), "MYPROP=after-step-by-step", "/qn")
    looked_at = [line[len(SETUP_TAG):] for line in lines if PID_LINE.match(line)]
    expect("the last process Setup looked at", looked_at[-1:] and looked_at[-1].split("  (PID")[0], "PelmoRastik.exe")
    collapsed = []
    for line in lines:
        if not PID_LINE.match(line):
            collapsed.append(line)
        elif not collapsed or collapsed[-1] != SETUP_TAG + PROCESSES:
            collapsed.append(SETUP_TAG + PROCESSES)
    expect("Setup's debug lines", collapsed, setup_lines(
        "Start Dravelin\n", *removal_lines(programs, *folder_lines), "Install new version\n",
        "Try to launch C:\\Kits\\data\\409.msi\n"))
    expect("Setup's exit code", code, 0)
    expect("the earlier release's program running", machine.stage("running", "PelmoRastik.exe"), 1)
    expect("the unrelated program running", machine.stage("running", "tik.exe"), 0)
    expect("the unrelated program stopped by the test", machine.stage("stop", "tik.exe"), 0)


for _version in ("win7", "xp"):
    @scenario("Setup", name=f"setup_removes_early_release_step_by_step_on_{_version}", version=_version)
    def setup_removes_early_release_step_by_step(machine, version):
        """Release 1.9 goes step by step before the new package opens: its program stopped, its
        logon start removed (the task on Windows 7, the Run values on XP; the other left alone),
        its folder with the read-only files, its shortcut and its Uninstall entry deleted."""
        machine.windows(version)
        programs = stage_early_release(machine)
        shortcut = f"{programs}\\Vornak Utility\\Pelmo Rastik.lnk"
        expect("the shortcut before Setup", machine.exists(shortcut), True)
        run_setup_removing_early_release(machine, programs)
        vista = version == "win7"
        expect("the logon task", machine.stage("task-exists", LOGON_TASK), 1 if vista else 0)
        machine.settle()
        for value in OLD_RUN_VALUES:
            expect(f"the Run value {value}", machine.value(RUN_KEY, value), f"\"{OLD_PROGRAM}\"" if vista else None)
        expect("release 1.9's folder", machine.exists(OLD_FOLDER), False)
        expect("the folder above it", machine.exists("C:\\Program Files\\Vornak"), True)
        expect("release 1.9's shortcut", machine.exists(shortcut), False)
        expect("release 1.9's Uninstall entry", machine.key_exists(OLD_ENTRY), False)
        expect("its subkey", machine.key_exists(OLD_ENTRY + "\\Components"), False)
        expect_new_release_installed(machine, "after-step-by-step")


@scenario("Setup")
def setup_leaves_program_files_whole(machine):
    """A shortcut whose target lies directly in Program Files names Program Files as the
    installation folder: Setup refuses it and deletes nothing in it."""
    machine.windows("win7")
    machine.write_text("C:\\Program Files\\Vornak Keep\\keep.txt", "kept\n")
    programs = stage_early_release(machine, target="C:\\Program Files\\PelmoRastik.exe")
    run_setup_removing_early_release(machine, programs, "RemoveFolder, ignore \"C:\\Program Files\" folder\n")
    machine.settle()
    for path in ("C:\\Program Files\\PelmoRastik.exe", "C:\\Program Files\\Vornak Keep\\keep.txt",
                 "C:\\Program Files\\Common Files", OLD_FOLDER + "\\readme.txt"):
        expect(f"{path} after Setup", machine.exists(path), True)
    expect("release 1.9's Uninstall entry", machine.key_exists(OLD_ENTRY), False)
    expect_new_release_installed(machine, "after-step-by-step")


# --- Launcher

def wine_command_line(args):
    """The command line that Wine forms from a list of arguments (those with blanks in quotes)."""
    return " ".join(f"\"{a}\"" if " " in a else a for a in args)


@scenario("Launcher")
def launcher_hands_command_line_to_ts_on_win7(machine):
    machine.windows("win7")
    launcher = machine.copy("Launcher", "C:\\Tools\\Launcher.exe")
    machine.copy("ts", "C:\\Tools\\ts.exe")
    args = ["--profile", "C:\\Users\\Public\\Pelmo Rastik", "/silent"]
    lines, code = machine.capture(launcher, *args)
    expect("the Launcher's debug lines", lines,
           [f"{LAUNCHER_TAG}C:\\Tools\\ts.exe {wine_command_line(args)}\n"])
    expect("the Launcher's exit code", code, 0)
    machine.settle()
    expect("the command line ts.exe received", machine.read_text("C:\\Tools\\ts-received.txt"), wine_command_line(args))


@scenario("Launcher")
def launcher_sets_and_deletes_run_value_on_xp(machine):
    machine.windows("xp")
    launcher = machine.copy("Launcher", "C:\\Tools\\Launcher.exe")
    for args, wanted in [(["--register", "at-logon"], "C:\\Tools\\PelmoRastik.exe"),  # 19 characters
                         (["--off"], None)]:
        expect("the Launcher's debug lines and exit code", machine.capture(launcher, *args), ([], 0))
        machine.settle()
        expect(f"the Run value after {wine_command_line(args)}", machine.value(RUN_KEY, "PelmoRastik"), wanted)


# --- both programs

def icon_picks(machine, program, *groups):
    """What Windows makes of the program's icon groups at 16, 32 and 48 px:
    {(group, size): (icon resource picked, width of the icon made of it)}, None where it
    makes none."""
    picks = {}
    for line in machine.stage_lines("icons", program, *groups):
        group, size, *found = line.split()
        picks[(int(group), int(size))] = None if found == ["none"] else tuple(map(int, found))
    return picks


@scenario("Setup", "Launcher")
def program_icons_load(machine):
    """Windows reads the icon groups as the programs carry them: Setup's group 128 gives its
    16 and 32 px images (the 32 px one where 48 px are asked); the Launcher's 107 and 108 each
    give an image of every size, the same icon resource from both."""
    setup = machine.copy("Setup", "C:\\Kits\\Setup.exe")
    launcher = machine.copy("Launcher", "C:\\Tools\\Launcher.exe")
    picks = icon_picks(machine, setup, "128")
    expect("widths of Setup's icon 128 at 16, 32, 48 px",
           [(picks[(128, size)] or (0, 0))[1] for size in (16, 32, 48)], [16, 32, 32])
    picks = icon_picks(machine, launcher, "107", "108")
    for group in (107, 108):
        expect(f"widths of the Launcher's icon {group} at 16, 32, 48 px",
               [(picks[(group, size)] or (0, 0))[1] for size in (16, 32, 48)], [16, 32, 48])
    expect("the icon resources that groups 107 and 108 give",
           [picks[(107, size)] for size in (16, 32, 48)], [picks[(108, size)] for size in (16, 32, 48)])


# --- Logon task removal (Setup's module, called by a test program as Setup's step-by-step
# removal calls it)

LOGON_TASK = "Pelmo Rastik"


def disable_logon_startup(machine, *names):
    """Calls DisableLogonStartup for each name in turn, in one process: its results."""
    tool = machine.copy("logon_call", "C:\\e2e\\logon_call.exe")
    done = machine.wine(tool, *names)
    results = [int(line.split()[1]) for line in done.stdout.splitlines() if line.startswith("result ")]
    print(f"DisableLogonStartup for {names}: {results}")
    return results


@scenario("Setup")
def logon_task_deleted_from_root_folder_only(machine):
    """Wine's Task Scheduler makes no logon trigger (E_NOTIMPL), so the staged tasks have none."""
    program = "C:\\Program Files\\Vornak\\Pelmo Rastik\\PelmoRastik.exe"
    for folder in ("\\", "\\Vornak"):
        expect(f"staging the task in {folder}", machine.stage("task", LOGON_TASK, program, folder), 0)
    machine.windows("xp")
    expect("the results on Windows XP", disable_logon_startup(machine, LOGON_TASK), [-1])
    expect("the task in the root folder after the refusal", machine.stage("task-exists", LOGON_TASK, "\\"), 0)
    machine.windows("win7")
    expect("the results of a deletion and of a call for a task that is gone",
           disable_logon_startup(machine, LOGON_TASK, LOGON_TASK), [0, 0])
    expect("the task in the root folder", machine.stage("task-exists", LOGON_TASK, "\\"), 1)
    expect("the task in \\Vornak", machine.stage("task-exists", LOGON_TASK, "\\Vornak"), 0)

# --- Setup's process stop, through a tool that calls it (kill_listed.exe)

@scenario()
def process_stop_ends_only_the_listed_program(machine):
    """Asked to stop "PelmoRastik.exe", the process stop ends that program and neither "k.exe"
    nor "Rastik.exe", whose names are parts of the list text, although both are listed first;
    the program's file can be deleted as soon as the stop has returned. (Wine ends a terminated
    process at once, so the bounded wait for its end is shown on the host build only.)"""
    program = "C:\\Old\\PelmoRastik.exe"
    for path in ["C:\\Tools\\k.exe", "C:\\Tools\\Rastik.exe", program]:
        expect(f"the start of {path}", machine.stage("spawn", path), 0)
    # Wine lists processes by identifier and reuses identifiers: the test means something only
    # when the decoys come first.
    listed = machine.process_list()
    pids = {name: pid for pid, name in reversed(listed)}
    order = [name for _, name in listed]
    expect("the decoys listed before the program",
           all(order.index(decoy) < order.index("PelmoRastik.exe") for decoy in ("k.exe", "Rastik.exe")), True)

    tool = machine.copy("kill_listed", "C:\\e2e\\kill_listed.exe")
    lines, code = machine.capture(tool, "--then-delete", program, "PelmoRastik.exe")
    expect("the first lines", lines[:2], setup_lines("Original input list: PelmoRastik.exe\n",
                                                    "Input list of process to be killed: pelmorastik.exe\n"))
    examined = lines[2:-2]
    for decoy in ("k.exe", "Rastik.exe"):
        expect(f"{decoy} examined", f"{SETUP_TAG}{decoy}  (PID: {pids[decoy]})\n" in examined, True)
    expect("the program's lines", lines[-3:], setup_lines(f"PelmoRastik.exe  (PID: {pids['PelmoRastik.exe']})\n",
                                                         "Found pelmorastik.exe\n", "Terminated pelmorastik.exe\n"))
    expect("other matches", [line for line in lines if "Found" in line or "terminate" in line.lower()],
           setup_lines("Found pelmorastik.exe\n", "Terminated pelmorastik.exe\n"))
    expect("the deletion of the program's file right after the stop (its error)", code, 0)
    for name, runs in [("PelmoRastik.exe", 1), ("k.exe", 0), ("Rastik.exe", 0)]:
        expect(f"{name} running (0) or not (1)", machine.stage("running", name), runs)
    machine.prefix.kill()  # the decoys would sleep on for minutes


# --- Forced folder removal, through the test program remove_folder.exe (Setup's step-by-step
# removal, which will call it, is not built yet). Wine does not enforce access lists against
# root, keeps no read-only bit on folders, makes no junction, and lifts a file's read-only
# protection when its access list is written: these scenarios prove the walk, the removal of a
# tree of read-only files, dot names, links to folders and the deepest tree; the order of the
# steps and the security are proven on the host build.

RELEASE_FOLDER = "C:\\Program Files\\Vornak Utility\\Pelmo Rastik"


def make_files(machine, *paths):
    """Makes each file (and the folders above it) on the machine's drive C:, holding its path."""
    import os
    for path in paths:
        unix = machine.prefix.unix(path)
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        with open(unix, "w", encoding="utf-8") as f:
            f.write(path)


def remove_folder(machine, path, *options):
    """Runs RemoveFolder on `path` in the test program; returns its debug lines."""
    tool = machine.copy("remove_folder", "C:\\e2e\\remove_folder.exe")
    lines, code = machine.capture(tool, *options, path)
    expect(f"remove_folder's exit code for {path}", code, 0)
    machine.settle()
    return lines


@scenario()
def folder_removal_removes_a_read_only_tree(machine):
    """Nested folders of read-only files and dot-named folders, under Program Files, go; the
    refused drive root and a missing folder change nothing."""
    files = [f"{RELEASE_FOLDER}\\{name}" for name in (
        "PelmoRastik.exe", "readme.txt", "bin\\driver.sys", "bin\\x86\\helper.dll",
        ".config\\settings.ini", ".config\\cache\\.index", "data\\Deep\\Deeper\\Deepest\\log.txt")]
    make_files(machine, *files)
    expect("staging read-only files", machine.stage("readonly", *files[:2], *files[3:]), 0)
    expect("the refused root's lines", remove_folder(machine, "C:\\"),
           setup_lines("RemoveFolder, ignore \"C:\\\" folder\n"))
    expect("a missing folder's lines", remove_folder(machine, RELEASE_FOLDER + "\\missing"), [])
    expect("the tree before", all(machine.exists(f) for f in files), True)
    expect("the release's lines", remove_folder(machine, RELEASE_FOLDER), [])
    expect("the release folder", machine.exists(RELEASE_FOLDER), False)
    expect("the folder above it", machine.exists("C:\\Program Files\\Vornak Utility"), True)


@scenario()
def folder_removal_leaves_a_linked_folder_alone(machine):
    """A link to a folder outside the tree is not walked: the folder's contents all survive. Under
    Wine the link (a Unix symbolic link, listed as directory and reparse point) cannot be removed
    while its target has entries, so it and the folders above it stay; Windows removes a link
    itself, which the host build proves."""
    import os
    shared = "C:\\Shared\\Pelmo Data"
    kept = [f"{shared}\\calibration.dat", f"{shared}\\profiles\\default.xml"]
    make_files(machine, *kept, f"{RELEASE_FOLDER}\\bin\\tool.exe", f"{RELEASE_FOLDER}\\readme.txt")
    expect("staging read-only targets", machine.stage("readonly", *kept), 0)
    link = machine.prefix.unix(f"{RELEASE_FOLDER}\\data")
    os.symlink(machine.prefix.unix(shared), link)
    remove_folder(machine, RELEASE_FOLDER)
    expect("the linked folder's contents", [machine.read_text(f) for f in kept], kept)
    expect("the link", os.path.islink(link), True)
    expect("the walked parts of the tree", [machine.exists(f"{RELEASE_FOLDER}\\{p}") for p in ("bin", "readme.txt")],
           [False, False])


@scenario()
def folder_removal_leaves_a_name_that_ends_in_a_dot(machine):
    """A folder "b." beside a link "b" to a folder outside the tree: Windows reads "...\\b." as
    "...\\b", so steps taken on "b." would reach through the link and walk its target. The entry
    is left alone, and the target's contents all survive."""
    import os
    shared = "C:\\Shared\\Pelmo Data"
    kept = [f"{shared}\\calibration.dat", f"{shared}\\profiles\\default.xml"]
    make_files(machine, *kept, f"{RELEASE_FOLDER}\\b.\\inner.txt", f"{RELEASE_FOLDER}\\readme.txt")
    os.symlink(machine.prefix.unix(shared), machine.prefix.unix(f"{RELEASE_FOLDER}\\b"))
    remove_folder(machine, RELEASE_FOLDER)
    expect("the linked folder's contents", [machine.read_text(f) for f in kept], kept)
    expect("the folder named with a dot", machine.read_text(f"{RELEASE_FOLDER}\\b.\\inner.txt"),
           f"{RELEASE_FOLDER}\\b.\\inner.txt")
    expect("the rest of the tree", machine.exists(f"{RELEASE_FOLDER}\\readme.txt"), False)


@scenario()
def folder_removal_walks_the_deepest_tree(machine):
    """The walk goes 128 levels below its folder (an extended-length path reaches deeper), on a
    thread with the 1 MB stack Windows gives by default: a chain of 128 levels goes; in one of 129
    the deepest folder and the chain above it stay while every file of the levels walked goes; a
    chain of 480 levels, near what the path buffer allows, overflows no stack."""
    for levels in (128, 129, 480):
        root = f"C:\\Deep{levels}"
        chain = [root + "\\d" * level for level in range(1, levels + 1)]
        make_files(machine, *[f"{folder}\\f.txt" for folder in chain])
        remove_folder(machine, "\\\\?\\" + root, "--stack", "1024")
        expect(f"{levels} levels: the root", machine.exists(root), levels > 128)
        if levels > 128:
            expect(f"{levels} levels: the files of the levels walked",
                   [machine.exists(f"{c}\\f.txt") for c in chain[:128]], [False] * 128)
            expect(f"{levels} levels: the files below", [machine.exists(f"{c}\\f.txt") for c in chain[128:]],
                   [True] * (levels - 128))
