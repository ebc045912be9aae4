#!/usr/bin/env python3
"""Setup's step-by-step removal against `cmd /c rd /s /q`, under Wine.

  bench_removal.py --paths PATHS.json [--pairs N] [--windows win7|xp] [--folders F] [--files N]

Each pair runs on a fresh copy of a base prefix of its own (made when missing): release 1.9 is
staged as the end-to-end scenarios stage it (Uninstall entry, Start-menu shortcut, logon task
and Run values, its program running from its folder), its folder holding FILES files in
FOLDERS folders (the folder itself and FOLDERS - 1 below it, FILES / FOLDERS files in each, the
program among those of the top folder); an identical tree is made beside it. Then, in this
order, `cmd /c rd /s /q` removes the copy and Setup runs, each under the debug-output capture,
which notes when each event arrived:

- rd: from cmd's start (the loader has bound its imports) to its end;
- Setup's removal: from its line "Remove InstallShield-based package" to "Install new version",
  that is the whole step-by-step removal (shortcut read, program stopped, logon start removed,
  folder, shortcut and Uninstall entry deleted); also, from "Terminated pelmorastik.exe" to
  "Install new version": what follows the program's stop.

Both trees must be gone afterwards, or the pair fails. Prints each pair's times, the medians and
the ratio of the medians, Setup's removal / rd.
"""
import argparse
import json
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no cache of the modules below in the source tree

import e2e  # noqa: E402
import scenarios as s  # noqa: E402

RD_COPY = "C:\\Program Files\\Vornak rd\\Pelmo Rastik 1.9"  # the identical tree that rd removes
CMD = "C:\\windows\\system32\\cmd.exe"
REMOVAL_FIRST = "Remove InstallShield-based package"
STOPPED = "Terminated pelmorastik.exe\n"
REMOVAL_DONE = "Install new version\n"


def tree_files(folders, files):
    """The text files of the tree, as paths within it: `folders` folders (the top one included)
    holding `files` files, as many in each; the program, made by the caller, is the first of the
    top folder's."""
    per_folder = files // folders
    names = [f"file{n:03}.txt" for n in range(1, per_folder)]
    for f in range(1, folders):
        names += [f"folder{f:02}\\file{n:03}.txt" for n in range(per_folder)]
    return names


def stage_release(machine, version, folders, files):
    """Release 1.9 as the scenarios make it, with the large tree and no other program running;
    and the identical copy, its program a copy of the same file."""
    machine.windows(version)
    names = tree_files(folders, files)
    s.stage_early_release(machine, files=names, read_only=(), others=())  # the program: a copy of stage.exe
    for name in names:
        machine.write_text(f"{RD_COPY}\\{name}", f"Pelmo Rastik 1.9: {name}\n")
    machine.copy("stage", f"{RD_COPY}\\PelmoRastik.exe")
    for folder in (s.OLD_FOLDER, RD_COPY):
        count = sum(len(names) for _, _, names in os.walk(machine.prefix.unix(folder)))
        s.expect(f"the files staged in {folder}", count, files)


def timed_capture(machine, program, *args):
    """Runs a program under the capture with its moments: (start, [(moment, line)], end, exit
    code), moments in seconds."""
    tool = machine.copy("capture", "C:\\e2e\\capture.exe")
    done = machine.wine(tool, "--timeout", "600", "--times", program, *args, timeout=700)
    start = end = code = None
    lines, at = [], None
    for record in done.stdout.splitlines():
        kind, _, rest = record.partition(" ")
        if kind == "start":
            start = int(rest) / 1e6
        elif kind == "at":
            at = int(rest) / 1e6
        elif kind == "debug":
            lines.append((at, json.loads(rest)))
        elif kind == "end":
            end = int(rest) / 1e6
        elif kind == "exit":
            code = int(rest)
        elif record.strip():
            raise e2e.ScenarioFailed(f"capture: {record}")
    if None in (start, end, code):
        raise e2e.ScenarioFailed(f"{program} did not end:\n{done.stdout}{done.stderr}")
    return start, lines, end, code


def moment_of(lines, text):
    found = [at for at, line in lines if line.startswith(s.SETUP_TAG + text)]
    if len(found) != 1:
        raise e2e.ScenarioFailed(f"Setup's line {text!r} seen {len(found)} times: {[l for _, l in lines]}")
    return found[0]


def run_pair(paths, number, version, folders, files):
    """One pair on a fresh machine: (rd's time, Setup's removal time, its part after the stop)."""
    machine = e2e.Machine(paths, f"bench-{number}")
    try:
        stage_release(machine, version, folders, files)
        start, _, end, code = timed_capture(machine, CMD, "/c", "rd", "/s", "/q", RD_COPY)
        s.expect("rd's exit code", code, 0)
        rd = end - start
        s.expect("the copy after rd", machine.exists(RD_COPY), False)

        _, lines, _, code = timed_capture(machine, machine.setup_kit("C:\\Kits"), "/qn")
        s.expect("Setup's exit code", code, 0)
        removal = moment_of(lines, REMOVAL_DONE) - moment_of(lines, REMOVAL_FIRST)
        after_stop = moment_of(lines, REMOVAL_DONE) - moment_of(lines, STOPPED)
        s.expect("release 1.9's folder after Setup", machine.exists(s.OLD_FOLDER), False)
        s.expect("the folder above it", machine.exists("C:\\Program Files\\Vornak"), True)
    finally:
        machine.prefix.kill()  # the new package's installation may still run
        machine.done()
    return rd, removal, after_stop


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--paths", required=True)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--windows", choices=sorted(e2e.WINDOWS_VERSIONS), default="win7")
    parser.add_argument("--folders", type=int, default=50)
    parser.add_argument("--files", type=int, default=5000)
    args = parser.parse_args()
    with open(args.paths, encoding="utf-8") as f:
        paths = json.load(f)
    # A work folder of its own, so that the benchmark and the end-to-end tests never share a prefix.
    paths["work"] = os.path.join(os.path.dirname(paths["work"]), "bench-work")
    if not os.path.isdir(e2e.base_prefix(paths)):
        print("Making the base prefix ...", flush=True)
        e2e.make_prefix(paths)
    print(f"{args.files} files in {args.folders} folders, Windows {args.windows}, {args.pairs} pairs; "
          "times in seconds")
    print("pair      rd   Setup's removal   (after the program's stop)   ratio")
    results = []
    try:
        for number in range(1, args.pairs + 1):
            rd, removal, after_stop = run_pair(paths, number, args.windows, args.folders, args.files)
            results.append((rd, removal, after_stop))
            print(f"{number:4} {rd:7.3f} {removal:17.3f} {after_stop:28.3f} {removal / rd:7.2f}", flush=True)
    except (e2e.ScenarioFailed, TimeoutError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    rd, removal, after_stop = (statistics.median(column) for column in zip(*results))
    print(f"median {rd:5.3f} {removal:17.3f} {after_stop:28.3f}")
    print(f"ratio of the medians, Setup's removal / rd: {removal / rd:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
