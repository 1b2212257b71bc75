"""Runs a task over the decks through `zandrel.bulk.map`, with a progress
bar on standard error."""

import dataclasses
import sys
from collections.abc import Callable

from zandrel import bulk
from zandrel.cli.decks import Deck

# The module reports its own errors as RuntimeError, and so do the
# operations; their message is shown as it is, other errors with their type.
_MODULE_ERROR = "RuntimeError: "


def run_decks(task: Callable[[str], str], decks: list[Deck], jobs: int, progress: bool) -> list[bulk.Outcome[str]]:
    """Every name's outcome in the order of ``decks``: a name that gave no
    deck fails with the reason. Errors are messages ready to show."""
    runnable = [deck.path for deck in decks if deck.missing is None]
    ran = iter(_run_with_bar(task, runnable, jobs) if progress else bulk.map(task, runnable, jobs=jobs))
    return [_shown(next(ran)) if deck.missing is None else bulk.Outcome(deck.path, error=deck.missing)
            for deck in decks]


def _run_with_bar(task: Callable[[str], str], paths: list[str], jobs: int) -> list[bulk.Outcome[str]]:
    # imported only for a bar: importing tqdm takes about a third of a one-deck run's start-up
    from tqdm import tqdm  # type: ignore[import-untyped]  # tqdm ships no type information

    with tqdm(total=len(paths), unit="deck", file=sys.stderr) as bar:
        return bulk.map(task, paths, jobs=jobs, on_done=lambda outcome: bar.update())


def _shown(outcome: bulk.Outcome[str]) -> bulk.Outcome[str]:
    if outcome.error is None or not outcome.error.startswith(_MODULE_ERROR):
        return outcome
    return dataclasses.replace(outcome, error=outcome.error.removeprefix(_MODULE_ERROR))
