"""inspect_package_json against Python's zipfile plus hashlib doing the same
work, and against the SHA-256 floor (the digest alone, OpenSSL on one core,
over the same uncompressed bytes held in memory), on the media-heavy deck and
on a deck of incompressible entries (Stored and Deflate, some of several MB),
where reading and hashing are all the work there is.

The inventory spreads entries over the cores, so wall time is the measure;
runs of the contenders are interleaved and the best of each kept, and the
same call pinned to one core shows what the other cores add. Those rows mean
something only where the cores are free: the load average is printed first."""

import hashlib
import json
import os
import pathlib
import random
import sys
import time
import zipfile

from timing import peak_rss_bytes, report

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests"))

import zandrel_native as zn  # noqa: E402
from fixtures import deck_parts, slide_xml, text_box, write_package  # noqa: E402

DATA = HERE / "data"
RUNS = 5


def incompressible_deck():
    """240 entries of seeded random bytes beside a one-slide deck, every
    other one Stored, every twentieth 6 MiB and the rest 64 KiB to 1 MiB:
    about 160 MB that no compression shrinks."""
    path = DATA / "incompressible.pptx"
    if path.exists():
        return path
    DATA.mkdir(exist_ok=True)
    noise = random.Random(2024)
    parts = deck_parts([slide_xml(text_box(2, "Title", "Noise"))])
    stored = []
    for i in range(240):
        name = f"ppt/media/noise{i + 1}.bin"
        size = 6 << 20 if i % 20 == 19 else noise.randrange(64 << 10, 1 << 20)
        parts[name] = noise.randbytes(size)
        if i % 2:
            stored.append(name)
    partial = path.with_suffix(".partial")
    write_package(partial, parts, stored=stored)
    partial.rename(path)  # a run broken off leaves no half-written deck behind
    return path


def python_manifest(path):
    with zipfile.ZipFile(path) as archive:
        parts = []
        for info in archive.infolist():
            data = archive.read(info)
            parts.append((info.filename, len(data), hashlib.sha256(data).hexdigest()))
    return sorted(parts)


def ours_manifest(path):
    return sorted((p["name"], p["size"], p["sha256"]) for p in json.loads(zn.inspect_package_json(path))["parts"])


def interleaved(contenders):
    """Best wall time of each contender (label -> function), runs interleaved
    so that a busy neighbour slows them all alike."""
    best = {label: float("inf") for label in contenders}
    for _ in range(RUNS):
        for label, function in contenders.items():
            start = time.perf_counter()
            function()
            best[label] = min(best[label], time.perf_counter() - start)
    return best


def on_one_core(function):
    """`function` with this thread, and the threads it starts, held to one core."""
    cores = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(cores)})
    try:
        return function()
    finally:
        os.sched_setaffinity(0, cores)


def inventory_rows(path, speed_up_goal):
    path = str(path)
    # results are checked before any timing is believed
    reference = python_manifest(path)
    assert ours_manifest(path) == reference, f"inspect_package_json disagrees with zipfile + hashlib on {path}"

    with zipfile.ZipFile(path) as archive:
        contents = [archive.read(info) for info in archive.infolist()]
    largest = max(len(c) for c in contents)
    total = sum(len(c) for c in contents)
    best = interleaved({
        "ours": lambda: zn.inspect_package_json(path),
        "one core": lambda: on_one_core(lambda: zn.inspect_package_json(path)),
        "python": lambda: python_manifest(path),
        "floor": lambda: [hashlib.sha256(c).digest() for c in contents],
    })
    del contents
    cpu_start = time.process_time()
    zn.inspect_package_json(path)
    cpu_seconds = time.process_time() - cpu_start
    peak = peak_rss_bytes(f"zn.inspect_package_json({path!r})")
    ours = best["ours"]
    return [
        ("uncompressed bytes", f"{total / 1e6:.1f} MB in {len(reference)} entries"),
        ("zandrel", f"{ours:.3f} s ({total / ours / 1e6:.0f} MB/s)"),
        ("zandrel held to one core", f"{best['one core']:.3f} s"),
        ("zandrel CPU time, all threads (one run)", f"{cpu_seconds:.3f} s"),
        ("zipfile + hashlib", f"{best['python']:.3f} s"),
        ("SHA-256 alone (floor)", f"{best['floor']:.3f} s"),
        (f"speed-up over zipfile + hashlib (>= {speed_up_goal})", f"{best['python'] / ours:.2f}x"),
        ("speed-up over one core", f"{best['one core'] / ours:.2f}x"),
        ("time / SHA-256 floor (<= 1.3)", f"{ours / best['floor']:.2f}x"),
        ("peak memory above import", f"{peak / 1e6:.1f} MB"),
        ("largest entry + 32 MB (limit)", f"{(largest + 32 * 2**20) / 1e6:.1f} MB"),
    ]


def run(decks):
    print(f"\n(inspect: {os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f})")
    report("inspect_package_json, media-heavy deck", inventory_rows(decks["media-heavy"], 1.5))
    report("inspect_package_json, incompressible deck", inventory_rows(incompressible_deck(), 2))


if __name__ == "__main__":
    from make_decks import ensure_decks

    run(ensure_decks())
