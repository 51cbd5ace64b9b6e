#!/usr/bin/python3
"""run-dll.py SCRIPT: runs a script on Brumelo.dll under 32-bit Wine, on a real Direct3D 9 device, and on the Linux
build, and checks that both give the same answers.

Under Wine, build/windows/tests/brumelo-host.exe runs it twice: with D3DCREATE_FPU_PRESERVE every answer must equal the
Linux build's bit for bit; without it, Direct3D lowers the x87 precision, and directions may differ by 1e-5. The host
itself fails when the device cannot be reset after a loss, and when the plug-in leaves a reference to the device; a run
counts only when the host has printed its last line. One run at a time in a checkout: they share the Wine prefix.
"""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import time
from contextlib import contextmanager
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINDOWS_BIN = ROOT / "build/windows/bin"
WINDOWS_HOST = ROOT / "build/windows/tests/brumelo-host.exe"
LINUX_HOST = ROOT / "build/linux/bin/brumelo-host"
WINE_FOLDER = ROOT / "build/wine"
PREFIX = WINE_FOLDER / "prefix"

START_TIMEOUT = 60  # seconds; a cold start makes the prefix
RUN_TIMEOUT = 120
DIRECTION_TOLERANCE = 1e-5
LAST_LINE = "brumelo-host.exe: finished, and the device is held as before the plug-in came"


def find(program):
    """Debian's 32-bit Wine keeps its programs off the PATH. Its loader itself is a 32-bit program."""
    for found in (f"/usr/lib/wine/{program}", shutil.which(program)):
        if found and os.access(found, os.X_OK):
            return found
    sys.exit(f"run-dll.py: {program} is missing; Tools/install-packages.sh installs it")


@contextmanager
def virtual_display():
    """An X server of its own, with the GLX that Wine's Direct3D draws with. Gives its DISPLAY."""
    read_end, write_end = os.pipe()
    with open(WINE_FOLDER / "xvfb.log", "w") as log:
        server = subprocess.Popen([find("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                   "+extension", "GLX", "-nolisten", "tcp"], pass_fds=[write_end],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    try:
        # The number comes once the server takes connections: before that, Direct3D would find no GL.
        ready, _, _ = select.select([read_end], [], [], START_TIMEOUT)
        number = os.read(read_end, 16).decode().strip() if ready else ""
        if not number:
            sys.exit("run-dll.py: Xvfb did not start; see build/wine/xvfb.log")
        yield f":{number}"
    finally:
        os.close(read_end)
        server.terminate()
        server.wait()


@contextmanager
def only_run():
    """Refuses a second run in this checkout: its wineserver -k would end the first one's programs."""
    with open(WINE_FOLDER / "lock", "w") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            sys.exit(f"run-dll.py: another run of Brumelo.dll under Wine is going on in {ROOT}; two would end each "
                     "other's programs, so try again once it has ended")
        yield


def explain(log):
    """What the host says of its failure, or else the end of its log."""
    lines = (WINE_FOLDER / log).read_text(errors="replace").splitlines()
    reasons = [line for line in lines if line.startswith("brumelo-host.exe failed: ")]
    return "\n".join(reasons or lines[-10:])


def run(what, command, log, last_line=None, **options):
    """Standard output, after the command ended within its time-out and succeeded, and without `last_line`, which
    must end it. Standard error goes to the log."""
    with open(WINE_FOLDER / log, "w") as errors:
        try:
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=errors, stdin=subprocess.DEVNULL,
                                  text=True, timeout=RUN_TIMEOUT, **options)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{what} did not end within {RUN_TIMEOUT} s; see build/wine/{log}")
    if done.returncode != 0:
        raise RuntimeError(f"{what} failed with exit code {done.returncode:#x}; see build/wine/{log}:\n"
                           f"{explain(log)}")
    lines = done.stdout.splitlines()
    if last_line is not None:
        if not lines or lines[-1] != last_line:
            raise RuntimeError(f"{what} stopped before its last line, after {len(lines)} lines, although its exit "
                               f"code was 0; see build/wine/{log}:\n{explain(log)}")
        lines.pop()
    return lines


def start_wine(wine, environment):
    """Makes the prefix or wakes it. A cold start may miss its time-out, so it has a second go."""
    cold = not PREFIX.exists()
    for _ in range(2 if cold else 1):
        begun = time.monotonic()
        try:
            with open(WINE_FOLDER / "wineboot.log", "w") as log:
                subprocess.run([wine, "wineboot", "--init"], env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=log, timeout=START_TIMEOUT, check=True)
            return cold, time.monotonic() - begun
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
            print(f"run-dll.py: Wine did not start ({error}); trying again", file=sys.stderr)
    sys.exit("run-dll.py: Wine does not start; see build/wine/wineboot.log")


def queries(script):
    """The commands that print an answer, in order, each after the script's name and its line number: the plug-in's
    queries, and the exports by which the runtime asks."""
    lines = (line.split(" #")[0].strip() for line in script.read_text().splitlines())
    return [f"{script.name}:{number}: {line}" for number, line in enumerate(lines, 1)
            if line.replace(" ", "").startswith(("VXGET", "Get"))]


def as_float(word):
    return struct.unpack("<f", struct.pack("<I", int(word, 16)))[0]


def near(query, linux, wine):
    """Whether two answers agree as closely as a lowered x87 precision allows."""
    if "DIRECTION" in query:
        return abs(as_float(linux) - as_float(wine)) <= DIRECTION_TOLERANCE
    return linux == wine  # colours are whole steps of 1/255, and the text says how far a keyframe has come


def compare(asked, linux, wine, exact):
    """The failures, and how many answers were not equal."""
    if len(wine) != len(asked) or len(linux) != len(asked):
        return [f"{len(asked)} answers are due, Linux gave {len(linux)} and Wine {len(wine)}"], 0
    unequal = [(query, mine, theirs) for query, mine, theirs in zip(asked, linux, wine) if mine != theirs]
    return [f"{query}: {mine} on Linux, {theirs} under Wine" for query, mine, theirs in unequal
            if exact or not near(query, mine, theirs)], len(unequal)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    script = Path(sys.argv[1]).resolve()
    wine, wineserver = find("wine"), find("wineserver")
    WINE_FOLDER.mkdir(parents=True, exist_ok=True)
    with only_run():
        check(script, wine, wineserver)


def check(script, wine, wineserver):
    try:
        version = subprocess.run([wine, "--version"], capture_output=True, text=True, timeout=30)
    except OSError as error:
        sys.exit(f"run-dll.py: this machine cannot run 32-bit programs, so Brumelo.dll cannot run here ({error})")
    if version.returncode != 0:
        sys.exit(f"run-dll.py: {wine} does not run: {version.stderr.strip()}")

    asked = queries(script)
    environment = dict(os.environ, WINEPREFIX=str(PREFIX), WINEARCH="win32", WINEDLLOVERRIDES="mscoree,mshtml=",
                       WINEDEBUG="fixme-all")
    failures, times, unequal = [], [], 0
    try:
        linux = run("brumelo-host on Linux", [str(LINUX_HOST), str(script)], "linux.log")
        with virtual_display() as display:
            environment["DISPLAY"] = display
            try:
                cold, start = start_wine(wine, environment)
                host = [wine, str(WINDOWS_HOST)]
                windows_script = "Z:" + str(script).replace("/", "\\")
                runs = (["--fpu-preserve"], True, "fpu-preserve.log"), ([], False, "fpu-lowered.log")
                for options, exact, log in runs:
                    what = "brumelo-host.exe " + " ".join(options + ["under Wine"])
                    begun = time.monotonic()
                    wine_answers = run(what, host + options + [windows_script], log, LAST_LINE, env=environment,
                                       cwd=WINDOWS_BIN)
                    times.append(time.monotonic() - begun)
                    mismatches, unequal = compare(asked, linux, wine_answers, exact)
                    failures += [f"{what}: {failure}" for failure in mismatches]
            finally:
                subprocess.run([wineserver, "-k"], env=environment, timeout=30)
    except RuntimeError as error:
        failures.append(str(error))

    if failures:
        sys.exit("\n".join(f"run-dll.py: {failure}" for failure in failures))
    print(f"Brumelo.dll under Wine gave the Linux build's {len(asked)} answers, {unequal} of them only within "
          f"{DIRECTION_TOLERANCE} once the x87 precision was lowered; the device was reset, and let go "
          f"({'cold' if cold else 'warm'} start {start:.1f} s, runs {times[0]:.1f} s and {times[1]:.1f} s)")


main()
