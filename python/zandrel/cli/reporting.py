"""What a run prints: the records on standard output, the failures and a
summary line on standard error."""

import json
from collections.abc import Sequence
from typing import TextIO

from zandrel import bulk


def print_records(outcomes: Sequence[bulk.Outcome[str]], many: bool, json_records: bool, out: TextIO) -> None:
    """One deck's record as it is; many decks' as JSON Lines, or, for text,
    each under a heading naming its deck. Failed decks print nothing here."""
    for outcome in outcomes:
        if outcome.value is None:
            continue
        if not many:
            out.write(outcome.value + "\n")
        elif json_records:
            line = {"path": outcome.path, "result": json.loads(outcome.value)}
            out.write(json.dumps(line, ensure_ascii=False, separators=(",", ":")) + "\n")
        else:
            out.write(f"== {outcome.path} ==\n{outcome.value}\n")


def print_failures_and_summary(outcomes: Sequence[bulk.Outcome[str]], seconds: float, err: TextIO) -> None:
    """Each failure as "deck: message", then, for many decks or any failure,
    how many decks were done and failed and how long the run took."""
    failed = [outcome for outcome in outcomes if not outcome.ok]
    for outcome in failed:
        err.write(f"{outcome.path}: {outcome.error}\n")
    if len(outcomes) > 1 or failed:
        done = len(outcomes) - len(failed)
        decks = f"{len(outcomes)} deck" + ("" if len(outcomes) == 1 else "s")
        err.write(f"{decks}: {done} done, {len(failed)} failed in {seconds:.2f} s\n")
