"""Decks per second summarising every corpus deck (the list repeated so that
a run takes a few seconds) with zandrel.bulk.map in 1 and 2 worker
processes and on a Dask LocalCluster of 1 and 2 worker processes, and the
speed-up of 2 workers over 1. Each deck's decoded summary is sent back to
this process; the same runs sending back the summary's JSON text or only the
slide count show what that transport costs.

bulk.map starts its worker processes on every call, and that start is timed
with the run; a cluster is started once (its start is reported apart) and
then serves job after job, as it would. The machine is shared, so every run
also counts the CPU seconds of all its processes (this one, which holds the
cluster's scheduler, and each worker): decks per CPU second move less than
decks per second when a neighbour takes a core (though a busy machine slows
a core's work too). The load average is shown before and after."""

import importlib.util
import logging
import os
import pathlib
import resource
import sys
import time

from bench_summaries import CORPUS
from bench_threads import summarizable_decks
from distributed import Client, LocalCluster
from timing import report

# Without an installed `zandrel`, the package is taken from the source tree
# (the cluster's workers start with this search path too).
if importlib.util.find_spec("zandrel") is None:
    sys.path.append(str(pathlib.Path(__file__).resolve().parent.parent / "python"))

import zandrel  # noqa: E402
from zandrel import bulk  # noqa: E402

PASSES = 10
ROUNDS = 3
JOBS = (1, 2)


def slide_count(path):
    return zandrel.summarize_presentation(path)["slide_count"]


# What each worker sends back for a deck: the decoded summary, its JSON text,
# or only the slide count.
WORKLOADS = {
    "summaries": zandrel.summarize_presentation,
    "summary texts": zandrel.summarize_presentation_json,
    "slide counts": slide_count,
}


def children_cpu():
    """CPU seconds of the child processes that have ended and been waited for."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def on_bulk(jobs):
    """A run of bulk.map: the results, and the CPU seconds of its pool's
    processes, which have ended when it returns."""
    def run(fn, paths):
        before = children_cpu()
        outcomes = bulk.map(fn, paths, jobs=jobs)
        assert all(outcome.ok for outcome in outcomes)
        return [outcome.value for outcome in outcomes], children_cpu() - before
    return run


def workers_cpu(client):
    return sum(client.run(time.process_time).values())


def on_cluster(client):
    """A run on the cluster: the results, and the CPU seconds its workers took."""
    def run(fn, paths):
        before = workers_cpu(client)
        # impure: the same deck again in the list is summarised again
        futures = client.map(fn, paths, pure=False)
        return client.gather(futures), workers_cpu(client) - before
    return run


def start_cluster(workers):
    started = time.perf_counter()
    # no dashboard; the scheduler's HTTP server, which always runs, takes a
    # free port instead of 8787, which the other cluster holds
    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
                           scheduler_kwargs={"dashboard_address": ":0"}, silence_logs=logging.ERROR)
    client = Client(cluster)
    client.wait_for_workers(workers)
    return cluster, client, time.perf_counter() - started


def measure(contenders, paths):
    """Best wall seconds and best CPU seconds (all processes) of each
    (contender, workload), one run of each per round. Every result is
    checked against direct calls first, untimed, which also lets a cluster's
    workers import the module."""
    for workload, fn in WORKLOADS.items():
        expected = [fn(path) for path in paths]
        for label, run in contenders.items():
            assert run(fn, paths)[0] == expected, (label, workload)
    repeated = paths * PASSES
    best = {(label, workload): (float("inf"), float("inf")) for label in contenders for workload in WORKLOADS}
    for _ in range(ROUNDS):
        for workload, fn in WORKLOADS.items():
            for label, run in contenders.items():
                started_wall, started_cpu = time.perf_counter(), time.process_time()
                _, other_cpu = run(fn, repeated)
                wall, cpu = time.perf_counter() - started_wall, time.process_time() - started_cpu + other_cpu
                best[label, workload] = (min(best[label, workload][0], wall), min(best[label, workload][1], cpu))
    return best


def run(decks=None):
    if not CORPUS.is_dir():
        print(f"\n== bulk jobs: corpus not found at {CORPUS}")
        return
    paths = summarizable_decks()
    count = len(paths) * PASSES
    load_before = os.getloadavg()[0]
    contenders = {f"bulk.map, jobs={jobs}": on_bulk(jobs) for jobs in JOBS}
    clusters = {}
    # the workers' news of their coming and going stays out of the report
    # (silence_logs); the scheduler and nannies run in this process and keep
    # quiet too (distributed sets this level when it is imported)
    scheduler_log = logging.getLogger("distributed")
    level = scheduler_log.level
    scheduler_log.setLevel(logging.ERROR)
    try:
        for workers in JOBS:
            clusters[workers] = start_cluster(workers)
            contenders[f"Dask LocalCluster, {workers} worker{'s' if workers > 1 else ''}"] = \
                on_cluster(clusters[workers][1])
        best = measure(contenders, paths)
    finally:
        for cluster, client, _ in clusters.values():
            client.close()
            cluster.close()
        scheduler_log.setLevel(level)

    rows = [
        ("cores, load average before and after", f"{os.cpu_count()}, {load_before:.2f} / {os.getloadavg()[0]:.2f}"),
        ("decks per run", f"{len(paths)} corpus decks x {PASSES} = {count}"),
    ]
    for workers, (_, _, seconds) in clusters.items():
        rows.append((f"Dask LocalCluster of {workers}, start", f"{seconds:.2f} s"))
    labels = list(contenders)
    for workload in WORKLOADS:
        for label in labels:
            wall, cpu = best[label, workload]
            rows.append((f"{workload}: {label}",
                         f"{wall:.2f} s, {count / wall:.0f} decks/s; {cpu:.2f} CPU s, {count / cpu:.0f} decks/CPU s"))
        for one, two in (labels[0:2], labels[2:4]):
            (wall_1, cpu_1), (wall_2, cpu_2) = best[one, workload], best[two, workload]
            rows.append((f"{workload}: {one.split(',')[0]}, 2 over 1",
                         f"{wall_1 / wall_2:.2f}x speed-up; CPU {cpu_2 / cpu_1:.2f}x"))
    report("bulk jobs: many decks in worker processes and on a Dask cluster", rows)


if __name__ == "__main__":
    run()
