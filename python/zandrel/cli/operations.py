"""What each subcommand does to one deck.

Operations are small frozen dataclasses of plain values, so that they can be
sent to worker processes. A read returns the record (or outline) text; an
edit writes its output and returns the module's record. Errors of the
module pass through as its RuntimeError; errors found here are raised the
same way, so that every deck's failure reads alike.
"""

import dataclasses
import json
from typing import Protocol

import zandrel
from zandrel.outline import outline


class ReadOperation(Protocol):
    @property
    def writes_json(self) -> bool: ...

    def read(self, deck: str) -> str: ...


class EditOperation(Protocol):
    def edit(self, deck: str, output: str) -> str: ...


@dataclasses.dataclass(frozen=True)
class Inspect:
    writes_json = True

    def read(self, deck: str) -> str:
        return zandrel.inspect_package_json(deck)


@dataclasses.dataclass(frozen=True)
class Summarize:
    as_text: bool

    @property
    def writes_json(self) -> bool:
        return not self.as_text

    def read(self, deck: str) -> str:
        if self.as_text:
            return "\n".join(outline(deck))
        return zandrel.summarize_presentation_json(deck)


@dataclasses.dataclass(frozen=True)
class ReplaceText:
    search: str
    replacement: str

    def edit(self, deck: str, output: str) -> str:
        return zandrel.replace_slide_text_json(deck, output, self.search, self.replacement)


@dataclasses.dataclass(frozen=True)
class DeleteSlides:
    slide_indices: tuple[int, ...]

    def edit(self, deck: str, output: str) -> str:
        return zandrel.delete_slides_json(deck, output, slide_parts(deck, self.slide_indices))


@dataclasses.dataclass(frozen=True)
class DuplicateSlide:
    slide_index: int

    def edit(self, deck: str, output: str) -> str:
        [part] = slide_parts(deck, (self.slide_index,))
        return zandrel.duplicate_slide_json(deck, output, part)


@dataclasses.dataclass(frozen=True)
class AddSlide:
    layout_index: int | None

    def edit(self, deck: str, output: str) -> str:
        if self.layout_index is None:
            return zandrel.add_blank_slide_json(deck, output)
        return zandrel.add_blank_slide_with_layout_json(deck, output, self.layout_index)


@dataclasses.dataclass(frozen=True)
class ReorderSlides:
    """Puts the slides in a new order: position k gets the slide at index
    ``order[k]``. The edit batch's reorder does just that (a deletion with its
    survivors in order refuses an empty list of slides to delete)."""

    order: tuple[int, ...]

    def edit(self, deck: str, output: str) -> str:
        reorder = [{"type": "reorder_slides", "slide_indices": list(self.order)}]
        return zandrel.apply_edit_batch_json(deck, output, json.dumps(reorder))


@dataclasses.dataclass(frozen=True)
class ApplyEditBatch:
    edits_json: str

    def edit(self, deck: str, output: str) -> str:
        return zandrel.apply_edit_batch_json(deck, output, self.edits_json)


def slide_parts(deck: str, slide_indices: tuple[int, ...]) -> list[str]:
    """The part names of the slides at these 0-based indices in presentation
    order (the order ``slide_index`` counts in)."""
    slides = zandrel.summarize_presentation(deck)["slides"]
    for index in slide_indices:
        if index >= len(slides):
            count = f"{len(slides)} slide" + ("" if len(slides) == 1 else "s")
            raise RuntimeError(f"slide index {index} is out of range: the deck has {count}")
    return [str(slides[index]["part"]) for index in slide_indices]
