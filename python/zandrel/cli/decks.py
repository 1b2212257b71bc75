"""Turns the DECKS arguments into deck paths.

A name is a file, a folder (its decks, sorted, not recursive) or a glob
pattern, expanded here too so that a quoted pattern works as the shell's
would. A name that gives no deck is kept as a failure of that name, so that
the other decks still run and the name is reported with them.
"""

import dataclasses
import glob
import os
from collections.abc import Sequence

DECK_SUFFIXES = (".pptx", ".pptm", ".potx")


@dataclasses.dataclass(frozen=True)
class Deck:
    """A deck to run, or (with ``missing`` set) a name that gave none and why."""

    path: str
    missing: str | None = None


def find_decks(names: Sequence[str]) -> list[Deck]:
    """The decks of every name, in the order of the names."""
    return [deck for name in names for deck in _decks_named(name)]


def names_many_decks(names: Sequence[str]) -> bool:
    """Whether the arguments call for many decks: more than one name, or a
    folder or pattern. Decided from the names rather than from what they
    match, so a script gets the same output form whatever a folder holds."""
    return len(names) > 1 or any(os.path.isdir(name) or _is_pattern(name) for name in names)


def _decks_named(name: str) -> list[Deck]:
    if os.path.isfile(name):
        return [Deck(name)]
    if os.path.isdir(name):
        return _folder_decks(name)
    if _is_pattern(name):
        matches = sorted(glob.glob(name))
        if not matches:
            return [Deck(name, missing="matches no file")]
        return [deck for match in matches for deck in _decks_named(match)]
    return [Deck(name, missing="no such file or folder")]


def _folder_decks(folder: str) -> list[Deck]:
    decks = [
        Deck(os.path.join(folder, entry))
        for entry in sorted(os.listdir(folder))
        if entry.lower().endswith(DECK_SUFFIXES) and os.path.isfile(os.path.join(folder, entry))
    ]
    return decks or [Deck(folder, missing="folder holds no .pptx, .pptm or .potx file")]


def _is_pattern(name: str) -> bool:
    return any(character in name for character in "*?[")
