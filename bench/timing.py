"""Small helpers shared by the benchmarks: best-of-n timing (also interleaved
between contenders, in wall and CPU time), peak memory of a child process, and the file copy that
anchors every ratio."""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time


def best_of(repeats, function, fresh_output=None):
    """The fastest of `repeats` runs, in seconds, and the last result. With
    `fresh_output`, that file is removed (untimed) before each run, so every
    contender writes a new file instead of replacing a 200 MB one."""
    best, result = float("inf"), None
    for _ in range(repeats):
        if fresh_output is not None:
            pathlib.Path(fresh_output).unlink(missing_ok=True)
        start = time.perf_counter()
        result = function()
        best = min(best, time.perf_counter() - start)
    return best, result


def timed(function):
    """Seconds of one run, started after the page cache is written back."""
    os.sync()
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def interleaved_best(repeats, contenders, folder):
    """Best time of each contender (label -> function of an output path),
    runs interleaved so a noisy neighbour slows all alike; every run writes a
    path that does not exist yet, removed untimed afterwards."""
    best = {label: float("inf") for label in contenders}
    for run in range(repeats):
        for label, function in contenders.items():
            out = folder / f"{label}-{run}.pptx"
            best[label] = min(best[label], timed(lambda: function(out)))
            out.unlink()
    return best


def interleaved_best_times(rounds, contenders):
    """Best wall and CPU seconds of each contender (label -> function), one
    run of each per round, so a noisy neighbour slows all alike. CPU time
    counts every thread of this process, so work spread over threads costs
    what it costs, and waits for the disk or for a core cost nothing."""
    best = {label: (float("inf"), float("inf")) for label in contenders}
    for _ in range(rounds):
        for label, function in contenders.items():
            started_wall, started_cpu = time.perf_counter(), time.process_time()
            function()
            wall, cpu = time.perf_counter() - started_wall, time.process_time() - started_cpu
            best[label] = (min(best[label][0], wall), min(best[label][1], cpu))
    return best


def copy_seconds(path, repeats=5):
    """Time of `cp` of the file into a temporary folder on the same disk."""
    with tempfile.TemporaryDirectory(dir=pathlib.Path(path).parent) as folder:
        target = pathlib.Path(folder) / "copy.pptx"
        return best_of(repeats, lambda: subprocess.run(["cp", str(path), str(target)], check=True),
                       fresh_output=target)[0]


# The child's own high-water mark: ru_maxrss would keep the peak of the
# process it was forked from (Linux carries it across exec), so a benchmark
# holding a large file would hide every child's peak behind its own.
PEAK_OF_THIS_PROCESS = (
    "import resource\n"
    "try:\n"
    "    status = open('/proc/self/status').read()\n"
    "    print(int(status.split('VmHWM:')[1].split()[0]))\n"
    "except OSError:\n"
    "    print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n"
)


def peak_rss_bytes(code):
    """Peak resident memory of a fresh Python running `code`, minus the same
    interpreter's peak after importing the module and doing nothing."""
    def run(snippet):
        script = f"import zandrel_native as zn\n{snippet}\n{PEAK_OF_THIS_PROCESS}"
        out = subprocess.run([sys.executable, "-c", script], check=True, capture_output=True, text=True)
        return int(out.stdout.split()[-1]) * 1024
    return run(code) - run("pass")


def report(title, rows):
    print(f"\n== {title}")
    for label, value in rows:
        print(f"  {label:<48} {value}")
