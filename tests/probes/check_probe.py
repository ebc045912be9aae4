#!/usr/bin/env python3
"""Runs a probe program and compares its output with the probe's expected file.

  check_probe.py --expected FILE [--wine PATHS.json] -- PROGRAM [LABEL...]

With --wine the program runs under Wine, on a copy of the end-to-end tests' base prefix, as
C:\\Probes\\<name>.exe; a label "xp" or "win7" first switches the Windows version. Without it the
program (the host build) runs as it is. One run per label, or one run without a label.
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
        expected = f.read()
    if output == expected:
        print(output, end="")
        return 0
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), output.splitlines(True),
                                               "expected (Windows)", "this build"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
