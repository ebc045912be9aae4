#!/usr/bin/env python3
"""The real programs under Wine.

  e2e.py --paths PATHS.json make-prefix    make the run's base prefix (32-bit, no Mono/Gecko)
  e2e.py --paths PATHS.json run NAME       run one scenario on a copy of the base prefix
  e2e.py list [PROGRAM...]                 the scenarios whose programs are all built
  e2e.py --paths PATHS.json show           Setup at work, for a person to watch: release 2.0.5
                                           installed, Setup run, its lines and what changed

PATHS.json (written by the build) names the programs, the test tools, the packages and the
work folder. Scenarios are in scenarios.py. Run under wine_host.sh, which makes sure Wine's
32-bit programs can start.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

MSI_OPEN_COMMAND = 'msiexec.exe /i "%1" %*'  # Windows' own form: the parameters reach the package
WINDOWS_VERSIONS = {"xp": "winxp", "win7": "win7"}


class ScenarioFailed(Exception):
    pass


class Prefix:
    """One Wine prefix and the Wine commands run in it."""

    def __init__(self, path):
        self.path = path
        self.env = dict(os.environ, WINEPREFIX=path, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")

    def wine(self, *args, timeout=180, check=True):
        # Output goes through files, not pipes: a program that the command starts and that
        # outlives it (a package opened by Setup) would hold a pipe open and keep us waiting.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(["wine", *args], env=self.env, stdout=out, stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(args, code, out.read().decode("utf-8", "replace"),
                                               err.read().decode("utf-8", "replace"))
        if check and done.returncode != 0:
            raise ScenarioFailed(f"wine {' '.join(args)} ended with {done.returncode}:\n{done.stdout}{done.stderr}")
        return done

    def settle(self):
        """Waits until every process of the prefix has ended and the registry is saved."""
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=300)

    def kill(self):
        """Ends every process of the prefix (after a failure), so that none outlives the test."""
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)

    def unix(self, windows_path):
        """The Linux path of a path on drive C: or Z:."""
        drive, rest = windows_path[0].upper(), windows_path[3:].replace("\\", "/")
        if drive == "Z":
            return "/" + rest
        return os.path.join(self.path, "dosdevices", drive.lower() + ":", rest)

    def import_registry(self, lines):
        """Writes registry keys and values at once (REGEDIT4 lines) through regedit."""
        reg = os.path.join(self.path, "drive_c", "e2e-stage.reg")
        with open(reg, "w", encoding="utf-8", newline="\r\n") as f:
            f.write("REGEDIT4\n\n" + "\n".join(lines) + "\n")
        self.wine("regedit", "/S", r"C:\e2e-stage.reg")
        os.remove(reg)

    def registry(self, hive):
        """The saved registry of the prefix (call settle() first): {key in lower case: (key, values)}."""
        name = {"HKLM": "system.reg", "HKCU": "user.reg"}[hive]
        with open(os.path.join(self.path, name), encoding="utf-8", errors="replace") as f:
            return parse_wine_registry(f.read())


def parse_wine_registry(text):
    """Keys and string values of a saved Wine registry file. Value data of other types is kept as
    the raw text after the equals sign."""
    keys, current = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            name = unescape(line[1:line.rindex("]")])
            current = keys.setdefault(name.lower(), (name, {}))[1]
        elif current is not None and line.startswith(("\"", "@")):
            name, data = split_value(line)
            current[name.lower()] = unescape(data[1:-1]) if data.startswith("\"") else data
    return keys


def split_value(line):
    if line.startswith("@"):
        return "", line[2:]
    i, escaped = 1, False
    while escaped or line[i] != "\"":
        escaped = not escaped and line[i] == "\\"
        i += 1
    return unescape(line[1:i]), line[i + 2:]


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                j = i + 2
                while j < len(text) and j < i + 6 and text[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(chr(int(text[i + 2:j], 16)))
                i = j
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


class Machine:
    """A scenario's Wine machine: a copy of the base prefix and what the scenarios ask of it."""

    def __init__(self, paths, name):
        self.paths = paths
        self.folder = os.path.join(paths["work"], name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        shutil.copytree(base_prefix(paths), os.path.join(self.folder, "prefix"), symlinks=True)
        self.prefix = Prefix(os.path.join(self.folder, "prefix"))
        self.pending = []  # registry lines staged but not yet written

    def wine(self, *args, **options):
        """A Wine command in the machine, once the staged registry lines are written."""
        if self.pending:
            self.prefix.import_registry(self.pending)
            self.pending = []
        return self.prefix.wine(*args, **options)

    # --- staging
    def windows(self, version):
        """Makes Wine report Windows XP (5.1) or Windows 7 (6.1) to the programs."""
        self.registry(["[HKEY_CURRENT_USER\\Software\\Wine]", f"\"Version\"=\"{WINDOWS_VERSIONS[version]}\""])

    def registry(self, lines):
        """Stages registry keys and values (REGEDIT4 lines); written before the next command."""
        self.pending += lines + [""]

    def copy(self, what, windows_path):
        """Copies a built file (a key of the paths file, or a Linux path) to a path on drive C:."""
        target = self.prefix.unix(windows_path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(self.paths.get(what, what), target)
        return windows_path

    def setup_kit(self, folder):
        """Setup.exe with the new release as data\\409.msi beside it; returns Setup's path."""
        self.copy("new_release", folder + "\\data\\409.msi")
        return self.copy("Setup", folder + "\\Setup.exe")

    def install(self, package):
        """Installs a package silently through the Windows Installer and waits for it."""
        path = self.copy(package, "C:\\e2e\\" + package + ".msi")
        self.wine("msiexec", "/i", path, "/qn")
        self.prefix.settle()

    def stage(self, *args):
        """Runs the staging tool (shortcut, task, spawn ...); returns its exit code."""
        tool = self.copy("stage", "C:\\e2e\\stage.exe")
        return self.wine(tool, *args, check=False).returncode

    def stage_lines(self, *args):
        """Runs the staging tool for what it prints (icons ...); its output lines."""
        tool = self.copy("stage", "C:\\e2e\\stage.exe")
        return self.wine(tool, *args).stdout.splitlines()

    def process_list(self):
        """The running processes whose image name can be read, in the order Windows lists them:
        [(identifier, file name)], through the staging tool."""
        return [(int(pid), name) for pid, _, name in (line.partition(" ") for line in self.stage_lines("list")
                                                       if line.strip())]

    # --- running
    def capture(self, program, *args, timeout=120, options=()):
        """Runs a program under the debug-output capture: (its debug lines, its exit code).
        `options` go to the capture tool (e.g. "--no-local-alloc")."""
        tool = self.copy("capture", "C:\\e2e\\capture.exe")
        done = self.wine(tool, "--timeout", str(timeout), *options, program, *args, timeout=timeout + 60)
        lines, code = [], None
        for record in done.stdout.splitlines():
            kind, _, rest = record.partition(" ")
            if kind == "debug":
                lines.append(json.loads(rest))
            elif kind == "exit":
                code = int(rest)
            elif record.strip():
                raise ScenarioFailed(f"capture: {record}")
        if code is None:
            raise ScenarioFailed(f"the program did not end:\n{done.stdout}{done.stderr}")
        print(f"{program} {' '.join(args)}\n  exit code {code}, debug lines:")
        for line in lines:
            print("   ", json.dumps(line))
        return lines, code

    def settle(self):
        self.prefix.settle()

    # --- reading back (after settle)
    def value(self, key, name):
        """A value under HKLM or HKCU ("HKLM\\SOFTWARE\\..."), or None when key or value is missing."""
        hive, _, path = key.partition("\\")
        entry = self.prefix.registry(hive).get(path.lower())
        return None if entry is None else entry[1].get(name.lower())

    def key_exists(self, key):
        hive, _, path = key.partition("\\")
        return path.lower() in self.prefix.registry(hive)

    def exists(self, windows_path):
        return os.path.exists(self.prefix.unix(windows_path))

    def read_text(self, windows_path):
        with open(self.prefix.unix(windows_path), encoding="utf-8") as f:
            return f.read()

    def done(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def expect(what, actual, wanted):
    if actual != wanted:
        raise ScenarioFailed(f"{what}:\n  wanted {wanted!r}\n  got    {actual!r}")


def base_prefix(paths):
    return os.path.join(paths["work"], "base-prefix")


def make_prefix(paths):
    path = base_prefix(paths)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(paths["work"], exist_ok=True)
    prefix = Prefix(path)
    prefix.wine("wineboot", "-i", timeout=600)
    prefix.import_registry(["[HKEY_CLASSES_ROOT\\Msi.Package\\shell\\Open\\command]",
                            "@=" + json.dumps(MSI_OPEN_COMMAND)])
    # The Task Scheduler answers only once its service has run; the service database may still
    # be locked right after the prefix was made.
    for attempt in range(30):
        done = prefix.wine("net", "start", "schedule", check=False)
        if done.returncode == 0 or "already" in (done.stdout + done.stderr).lower():
            break
        time.sleep(2)
    else:
        raise ScenarioFailed(f"net start schedule kept failing:\n{done.stdout}{done.stderr}")
    prefix.settle()
    command = prefix.registry("HKLM").get("software\\classes\\msi.package\\shell\\open\\command")
    expect("the package association", command and command[1].get(""), MSI_OPEN_COMMAND)


def installed_releases(machine):
    """The Uninstall entries named "Vornak Pelmo Rastik" (after settle): [(key, version)]."""
    uninstall = "software\\microsoft\\windows\\currentversion\\uninstall\\"
    return sorted((name[len(uninstall):], values.get("displayversion"))
                  for key, (name, values) in machine.prefix.registry("HKLM").items()
                  if key.startswith(uninstall) and values.get("displayname") == "Vornak Pelmo Rastik")


def show(paths):
    machine = Machine(paths, "show")
    print("Installing release 2.0.5 with the Windows Installer ...")
    machine.install("earlier_release")
    print("Installed before Setup:", installed_releases(machine))
    print("Running Setup beside the new package (data\\409.msi) ...")
    machine.capture(machine.setup_kit("C:\\Kits"), "MYPROP=handed-on-by-Setup", "/qn")
    machine.settle()
    print("Installed after Setup: ", installed_releases(machine))
    print("MYPROP as the new package received it:",
          machine.value("HKLM\\Software\\Vornak\\Pelmo Rastik E2E", "MYPROP"))
    print("The Wine machine stays in", machine.prefix.path)


def main():
    import scenarios
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--paths")
    parser.add_argument("command", choices=["make-prefix", "run", "list", "show"])
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.command == "list":
        for name, entry in scenarios.SCENARIOS.items():
            if set(entry.needs) <= set(args.names):
                print(name)
        return 0
    with open(args.paths, encoding="utf-8") as f:
        paths = json.load(f)
    started = time.monotonic()
    try:
        if args.command == "make-prefix":
            make_prefix(paths)
        elif args.command == "show":
            show(paths)
        else:
            for name in args.names:
                machine = Machine(paths, name)
                try:
                    scenarios.SCENARIOS[name].run(machine)
                    machine.settle()
                except BaseException:
                    machine.prefix.kill()
                    raise
                machine.done()
    except (ScenarioFailed, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"{'passed' if args.command == 'run' else 'done'} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
