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

    with concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, len(deck_paths))) as pool:
        pending = {pool.submit(_outcome, fn, path): index for index, path in enumerate(deck_paths)}
        by_index: dict[int, Outcome[T]] = {}
        for future in concurrent.futures.as_completed(pending):
            index = pending[future]
            try:
                outcome = future.result()
            except Exception as error:  # the worker itself failed, e.g. an unpicklable fn
                outcome = Outcome(deck_paths[index], error=_described(error))
            by_index[index] = _reported(outcome, on_done)
    return [by_index[index] for index in range(len(deck_paths))]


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
