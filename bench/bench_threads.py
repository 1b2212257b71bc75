"""Calls from several Python threads: 200 summaries cycling over the corpus
decks and 200 text replacements on the XML-heavy deck (each onto a new
output), on a pool of 2 threads against 1. Each call lets go of the
interpreter lock inside the core, so 2 threads on 2 cores should come close
to twice the calls per second. Summaries of large decks already spread their
slides over worker threads, which leaves a second caller less to gain.

The machine is shared, so beside wall time every run shows its CPU time (all
threads) and how many cores it kept busy (CPU / wall), and the same pools
hash a buffer (hashlib lets go of the lock too, and shares nothing): the
speed-up hashing gets is what the machine offers at that moment, and each
speed-up is also given as a share of it."""

import concurrent.futures
import hashlib
import itertools
import os
import pathlib
import shutil
import tempfile
import time

import zandrel_native as zn
from bench_summaries import CORPUS, corpus_decks_read_by
from bench_text import most_common_word
from timing import report

CALLS = 200
REPEATS = 3
POOLS = (1, 2)
HASHED = bytes(8 << 20)


def summarizable_decks():
    """The corpus decks whose summary succeeds."""
    return corpus_decks_read_by(zn.summarize_presentation_json)


def summaries(decks):
    """The summary calls, cycling over `decks`; none writes, so the output
    folder is not used."""
    paths = list(itertools.islice(itertools.cycle(decks), CALLS))
    return lambda folder: [lambda path=path: zn.summarize_presentation_json(path) for path in paths]


def replacements(deck, word):
    """The replacement calls, each onto its own output in `folder`; records
    come back with that folder taken out, so runs can be compared."""
    def calls(folder):
        def replace(index):
            out = str(folder / f"out-{index}.pptx")
            return zn.replace_slide_text_json(str(deck), out, word, "REPLACED").replace(str(folder), "<folder>")
        return [lambda index=index: replace(index) for index in range(CALLS)]
    return calls


def hashing(folder):
    """Calls that keep a core busy without the lock and share nothing: the
    most parallel work the machine can run."""
    return [lambda: hashlib.sha256(HASHED).hexdigest() for _ in range(CALLS)]


def both(*workloads):
    """The calls of every workload, taken in turn from each."""
    def calls(folder):
        lists = [workload(folder) for workload in workloads]
        return [call for group in itertools.zip_longest(*lists) for call in group if call is not None]
    return calls


def run_pool(calls, threads):
    """Wall and CPU seconds (every thread of the process) of running `calls`
    on a pool of `threads`, and their results in order."""
    os.sync()
    started_wall, started_cpu = time.perf_counter(), time.process_time()
    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        results = list(pool.map(lambda call: call(), calls))
    return time.perf_counter() - started_wall, time.process_time() - started_cpu, results


def measure(workloads, folder):
    """Best wall and CPU seconds of each (workload, pool size), runs
    interleaved so a noisy neighbour slows all alike; every run writes new
    outputs, removed untimed afterwards. The results of every run are checked
    against the 1-thread run's before any time is kept."""
    wall = {(name, threads): float("inf") for name in workloads for threads in POOLS}
    cpu = dict(wall)
    reference = {}
    for run in range(REPEATS):
        for name, workload in workloads.items():
            for threads in POOLS:
                outputs = folder / f"{name}-{threads}-{run}"
                outputs.mkdir()
                seconds, cpu_seconds, results = run_pool(workload(outputs), threads)
                shutil.rmtree(outputs)
                assert results == reference.setdefault(name, results), (name, threads)
                wall[name, threads] = min(wall[name, threads], seconds)
                cpu[name, threads] = min(cpu[name, threads], cpu_seconds)
    return wall, cpu


def run(decks):
    if not CORPUS.is_dir():
        print(f"\n== calls from threads: corpus not found at {CORPUS}")
        return
    xml = pathlib.Path(decks["xml-heavy"])
    word = most_common_word(xml)
    corpus = summarizable_decks()
    workloads = {"summaries": summaries(corpus), "replacements": replacements(xml, word)}
    workloads["both"] = both(workloads["summaries"], workloads["replacements"])
    workloads["hashing"] = hashing
    load_before = os.getloadavg()[0]
    with tempfile.TemporaryDirectory(dir=xml.parent) as folder:
        wall, cpu = measure(workloads, pathlib.Path(folder))

    rows = [
        ("cores, load average before and after", f"{os.cpu_count()}, {load_before:.2f} / {os.getloadavg()[0]:.2f}"),
        ("summaries", f"{CALLS} calls cycling over {len(corpus)} corpus decks"),
        ("replacements", f"{CALLS} calls on {xml.name}, {word!r} replaced, each onto a new output"),
        ("hashing", f"{CALLS} SHA-256 digests of {len(HASHED) >> 20} MB"),
    ]
    ceiling = wall["hashing", 1] / wall["hashing", 2]
    for name in workloads:
        for threads in POOLS:
            seconds, cpu_seconds = wall[name, threads], cpu[name, threads]
            rows.append((f"{name}, {threads} thread{'s' if threads > 1 else ''}",
                         f"{seconds:.3f} s wall, {cpu_seconds:.3f} s CPU, {cpu_seconds / seconds:.2f} cores busy"))
        speed_up = wall[name, 1] / wall[name, 2]
        rows.append((f"{name}, speed-up of 2 threads (>= 1.7)", f"{speed_up:.2f}x ({speed_up / ceiling:.0%} of hashing's)"))
        rows.append((f"{name}, CPU of 2 threads / CPU of 1", f"{cpu[name, 2] / cpu[name, 1]:.2f}"))
    report("calls from 2 Python threads against 1", rows)


if __name__ == "__main__":
    import sys

    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
