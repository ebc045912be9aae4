#!/usr/bin/env python3
"""Runs a probe program and compares its output with the probe's expected file.

  check_probe.py --expected FILE [--wine PATHS.json] -- PROGRAM [LABEL...]

With --wine the program runs under Wine, on a copy of the end-to-end tests' base prefix, as
C:\\Probes\\<name>.exe; a label "xp" or "win7" first switches the Windows version. Without it the
program (the host build) runs as it is. One run per label, or one run without a label.

The expected file holds what Windows answers, one line per observation. Where Wine is known to
answer otherwise (files and security differ there by design, and a few calls differ in detail),
the Windows line is followed by one line that begins with "wine> " and holds Wine's answer:

    size 25: result 25 buffer "C:\\Probes\\module_path.ex\u0000##"
    wine> size 25: result 25 buffer "C:\\Probes\\module_path.exe##"

The host build must give the Windows line; the run under Wine must give the recorded Wine line,
so that a change in Wine shows as a failure too.
"""
import argparse
import difflib
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))


def run_on_wine(paths_file, program, labels):
    import json
    import e2e
    with open(paths_file, encoding="utf-8") as f:
        paths = json.load(f)
    name = os.path.splitext(os.path.basename(program))[0].removeprefix("probe_")
    machine = e2e.Machine(paths, "probe-" + name)
    windows_path = machine.copy(program, f"C:\\Probes\\{name}.exe")
    output = ""
    try:
        for label in labels or [None]:
            if label in e2e.WINDOWS_VERSIONS:
                machine.windows(label)
            output += machine.wine(windows_path, *([label] if label else [])).stdout
        machine.settle()
    except BaseException:
        machine.prefix.kill()
        raise
    machine.done()
    return output


WINE_MARK = "wine> "


class BadExpectedFile(Exception):
    pass


def expected_lines(text, on_wine):
    """The lines that the build must print: the Windows lines, or under Wine the marked Wine
    lines in place of the Windows lines they follow."""
    lines = []
    windows_line_open = False  # the last line was a Windows line that may take a Wine line
    for number, line in enumerate(text.splitlines(True), 1):
        if not line.startswith(WINE_MARK):
            lines.append(line)
            windows_line_open = True
            continue
        if not windows_line_open:
            raise BadExpectedFile(f"line {number}: a Wine line must follow the Windows line it replaces")
        windows_line_open = False
        if on_wine:
            lines[-1] = line[len(WINE_MARK):]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--wine")
    parser.add_argument("program")
    parser.add_argument("labels", nargs="*")
    args = parser.parse_args()
    if args.wine:
        output = run_on_wine(args.wine, args.program, args.labels)
    else:
        output = "".join(subprocess.run([args.program, *([label] if label else [])], check=True, capture_output=True,
                                        text=True, encoding="utf-8").stdout for label in args.labels or [None])
    output = output.replace("\r\n", "\n")
    with open(args.expected, encoding="utf-8") as f:
        expected = expected_lines(f.read(), on_wine=bool(args.wine))
    if output.splitlines(True) == expected:
        print(output, end="")
        return 0
    sys.stdout.writelines(difflib.unified_diff(expected, output.splitlines(True),
                                               "expected (Wine)" if args.wine else "expected (Windows)", "this build"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
