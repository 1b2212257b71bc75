"""Runs one function over many decks in parallel processes.

Each deck's call is independent, so a failure is recorded in that deck's
outcome and the other decks still run. The function is called with the deck's
path and must be picklable (a module-level function) when more than one job
runs, since it is sent to worker processes.
"""

import concurrent.futures
import dataclasses
import os
from collections.abc import Callable, Iterable
from typing import Generic, TypeVar

T = TypeVar("T")

PathArgument = str | os.PathLike[str]


@dataclasses.dataclass(frozen=True)
class Outcome(Generic[T]):
    """What one deck's call gave: its value, or the error it raised as
    "ExceptionType: message"."""

    path: str
    value: T | None = None
    error: str | None = None

    @property
    def ok(self) -> bool:
        return self.error is None


def map(
    fn: Callable[[str], T],
    paths: Iterable[PathArgument],
    jobs: int | None = None,
    on_done: Callable[[Outcome[T]], None] | None = None,
) -> list[Outcome[T]]:
    """Calls ``fn(path)`` for every path and returns the outcomes in the
    order of ``paths``.

    ``jobs`` worker processes share the decks (default: one per core); with
    ``jobs=1`` every call runs in this process. ``on_done`` is called here
    with each outcome as it completes, for progress reports.
    """
    deck_paths = [os.fspath(path) for path in paths]
    if jobs is None:
        jobs = os.cpu_count() or 1
    if jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    if jobs == 1 or len(deck_paths) <= 1:
        return [_reported(_outcome(fn, path), on_done) for path in deck_paths]

    # Decks go out in small chunks: one task per deck would cost more than a
    # small deck's summary, while chunks small enough leave both workers busy
    # to the end.
    size = max(1, min(_MAX_CHUNK, len(deck_paths) // (jobs * 8)))
    chunks = [deck_paths[start : start + size] for start in range(0, len(deck_paths), size)]
    by_chunk: dict[int, list[Outcome[T]]] = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, len(chunks))) as pool:
        pending = {pool.submit(_outcomes, fn, chunk): number for number, chunk in enumerate(chunks)}
        for future in concurrent.futures.as_completed(pending):
            number = pending[future]
            try:
                outcomes = future.result()
            except Exception as error:  # the worker itself failed, e.g. an unpicklable fn
                outcomes = [Outcome(path, error=_described(error)) for path in chunks[number]]
            by_chunk[number] = [_reported(outcome, on_done) for outcome in outcomes]
    return [outcome for number in range(len(chunks)) for outcome in by_chunk[number]]


_MAX_CHUNK = 16


def _outcomes(fn: Callable[[str], T], paths: list[str]) -> list[Outcome[T]]:
    return [_outcome(fn, path) for path in paths]


def _outcome(fn: Callable[[str], T], path: str) -> Outcome[T]:
    try:
        return Outcome(path, value=fn(path))
    except Exception as error:
        return Outcome(path, error=_described(error))


def _reported(outcome: Outcome[T], on_done: Callable[[Outcome[T]], None] | None) -> Outcome[T]:
    if on_done is not None:
        on_done(outcome)
    return outcome


def _described(error: BaseException) -> str:
    return f"{type(error).__name__}: {error}"
