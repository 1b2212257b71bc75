"""Runs a task over the decks through `zandrel.bulk.map`, with a progress
bar on standard error."""

import dataclasses
import sys
from collections.abc import Callable

from tqdm import tqdm  # type: ignore[import-untyped]  # tqdm ships no type information

from zandrel import bulk
from zandrel.cli.decks import Deck

# The module reports its own errors as RuntimeError, and so do the
# operations; their message is shown as it is, other errors with their type.
_MODULE_ERROR = "RuntimeError: "


def run_decks(task: Callable[[str], str], decks: list[Deck], jobs: int, progress: bool) -> list[bulk.Outcome[str]]:
    """Every name's outcome in the order of ``decks``: a name that gave no
    deck fails with the reason. Errors are messages ready to show."""
    runnable = [deck.path for deck in decks if deck.missing is None]
    with tqdm(total=len(runnable), unit="deck", file=sys.stderr, disable=not progress) as bar:
        ran = iter(bulk.map(task, runnable, jobs=jobs, on_done=lambda outcome: bar.update()))
    return [_shown(next(ran)) if deck.missing is None else bulk.Outcome(deck.path, error=deck.missing)
            for deck in decks]


def _shown(outcome: bulk.Outcome[str]) -> bulk.Outcome[str]:
    if outcome.error is None or not outcome.error.startswith(_MODULE_ERROR):
        return outcome
    return dataclasses.replace(outcome, error=outcome.error.removeprefix(_MODULE_ERROR))
