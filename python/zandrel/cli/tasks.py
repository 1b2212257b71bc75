"""One deck's work, as the callable `zandrel.bulk.map` runs in a worker.

Both tasks are frozen dataclasses of plain values and module-level
operations, so that they pickle. Outputs are written in the worker, so that
a deck whose output cannot be written fails alone.
"""

import contextlib
import dataclasses
import json
import os
import shutil
import tempfile

from zandrel.cli.operations import EditOperation, ReadOperation


@dataclasses.dataclass(frozen=True)
class ReadTask:
    """Returns each deck's record, and writes it to the deck's path in
    ``outputs`` when given."""

    operation: ReadOperation
    outputs: dict[str, str] | None

    @property
    def writes_json(self) -> bool:
        return self.operation.writes_json

    def __call__(self, deck: str) -> str:
        text = self.operation.read(deck)
        if self.outputs is not None:
            with open(self.outputs[deck], "w", encoding="utf-8") as output:
                output.write(text + "\n")
        return text


@dataclasses.dataclass(frozen=True)
class EditTask:
    """Writes each deck's edit to the deck's path in ``outputs``, or over the
    deck itself when ``outputs`` is None, and returns the record."""

    operation: EditOperation
    outputs: dict[str, str] | None
    writes_json = True

    def __call__(self, deck: str) -> str:
        if self.outputs is None:
            return edit_in_place(self.operation, deck)
        return self.operation.edit(deck, self.outputs[deck])


def edit_in_place(operation: EditOperation, deck: str) -> str:
    """Edits into a temporary file beside the deck, then renames it over the
    deck: a failed edit leaves the deck as it was and removes the temporary
    file. The record names the deck, not the temporary file."""
    target = os.path.realpath(deck)  # a symbolic link keeps pointing at the edited deck
    handle, temporary = tempfile.mkstemp(
        dir=os.path.dirname(target), prefix=f".{os.path.basename(target)}.", suffix=".tmp"
    )
    os.close(handle)
    try:
        record = operation.edit(deck, temporary)
        shutil.copymode(target, temporary)
        os.replace(temporary, target)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.remove(temporary)
        raise
    return with_path(record, deck)


def with_path(record_text: str, path: str) -> str:
    """The record with its "path" set to ``path``, laid out as the module
    lays out its records (two-space indent, UTF-8 text)."""
    record = json.loads(record_text)
    record["path"] = path
    return json.dumps(record, indent=2, ensure_ascii=False)
