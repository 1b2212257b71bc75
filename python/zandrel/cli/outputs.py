"""Where the outputs of a run go, checked before any deck runs.

With ``-o`` one deck's output is that file; the outputs of many decks (or
of any deck when ``-o`` names a folder: an existing one, or a path ending in
a slash) go into that folder under
the deck's file name (edits) or its stem and the record's suffix (reads).
An output may not be an input deck, and two decks may not share an output.
"""

import os
from collections.abc import Sequence


class UsageError(Exception):
    """Arguments that cannot run; reported as argparse reports its own."""


def planned_outputs(decks: Sequence[str], output: str, many: bool, suffix: str | None) -> dict[str, str]:
    """Each deck's output path under ``-o output``. ``suffix`` None keeps the
    deck's file name; otherwise the deck's stem takes it."""
    into_folder = many or output.endswith(("/", os.sep)) or os.path.isdir(output)
    if into_folder and os.path.exists(output) and not os.path.isdir(output):
        raise UsageError(f"-o {output} is a file, but the outputs of many decks go into a folder")
    if into_folder:
        targets = [(deck, os.path.join(output, _output_name(deck, suffix))) for deck in decks]
    else:
        targets = [(deck, output) for deck in decks]
    refuse_shared_targets(targets)
    inputs = {os.path.realpath(deck): deck for deck in decks}
    for _, target in targets:
        overwritten = inputs.get(os.path.realpath(target))
        if overwritten is not None:
            raise UsageError(f"output {target} is the input deck {overwritten} (use --in-place to edit it)")
    if into_folder:
        os.makedirs(output, exist_ok=True)
    return dict(targets)


def refuse_shared_targets(targets: Sequence[tuple[str, str]]) -> None:
    """Refuses two decks written to the same file (a deck named twice, for
    one); paths compare after resolving links."""
    writers: dict[str, str] = {}
    for deck, target in targets:
        key = os.path.realpath(target)
        if key in writers and os.path.realpath(writers[key]) == os.path.realpath(deck):
            raise UsageError(f"deck {deck} is named twice")
        if key in writers:
            raise UsageError(f"{writers[key]} and {deck} would both be written to {target}")
        writers[key] = deck


def _output_name(deck: str, suffix: str | None) -> str:
    name = os.path.basename(deck)
    return name if suffix is None else os.path.splitext(name)[0] + suffix
