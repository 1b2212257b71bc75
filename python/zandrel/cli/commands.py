"""The subcommands: their names, help, example and own arguments, and the
operation each builds from the parsed arguments."""

import argparse
import dataclasses
from collections.abc import Callable

from zandrel.cli import argument_types
from zandrel.cli.operations import (
    AddSlide,
    ApplyEditBatch,
    DeleteSlides,
    DuplicateSlide,
    EditOperation,
    Inspect,
    ReadOperation,
    ReorderSlides,
    ReplaceText,
    Summarize,
)


@dataclasses.dataclass(frozen=True)
class Command:
    name: str
    summary: str
    example: str
    # The command's own arguments; positionals given here come before DECKS.
    add_arguments: Callable[[argparse.ArgumentParser], None]


@dataclasses.dataclass(frozen=True)
class ReadCommand(Command):
    """Prints (or writes with -o) a record per deck."""

    operation: Callable[[argparse.Namespace], ReadOperation]


@dataclasses.dataclass(frozen=True)
class EditCommand(Command):
    """Writes an edited copy per deck (-o) or edits each in place, and
    prints the module's record for it."""

    operation: Callable[[argparse.Namespace], EditOperation]


def _no_arguments(parser: argparse.ArgumentParser) -> None:
    pass


def _summary_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--text", action="store_true",
                        help="print a readable outline (slide number, part, texts) instead of JSON")


def _replace_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("search", metavar="SEARCH", help="text to find in the slides")
    parser.add_argument("replacement", metavar="REPLACEMENT", help="text to put in its place")


def _delete_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--slides", metavar="I[,I...]", type=argument_types.slide_indices, required=True,
                        help="0-based indices of the slides to delete, in presentation order")


def _duplicate_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--slide", metavar="I", type=argument_types.slide_index, required=True,
                        help="0-based index of the slide to copy; the copy goes last")


def _add_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--layout", metavar="I", type=argument_types.slide_index,
                        help="0-based index of the layout among the slide layout parts in name order "
                             "(slideLayout1.xml is 0); default: the deck's default layout")


def _reorder_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--order", metavar="I,I,...", type=argument_types.slide_order, required=True,
                        help="the new order: position k gets the slide now at index I_k (0-based)")


def _batch_arguments(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("edits", metavar="EDITS.json", type=argument_types.file_text,
                        help="a JSON list of edit operations, applied to each deck as one batch")


COMMANDS: list[Command] = [
    ReadCommand("inspect", "list each deck's parts with their kind, size and SHA-256",
                "zandrel inspect deck.pptx", _no_arguments, lambda args: Inspect()),
    ReadCommand("summary", "summarise each deck's slides: texts, shapes, tables, notes, relationships",
                "zandrel summary --text deck.pptx", _summary_arguments, lambda args: Summarize(args.text)),
    EditCommand("replace", "replace a text in every slide",
                'zandrel replace "2025" "2026" decks/ -o updated/', _replace_arguments,
                lambda args: ReplaceText(args.search, args.replacement)),
    EditCommand("delete-slides", "delete slides, with the parts only they use",
                "zandrel delete-slides deck.pptx --slides 0,2 -o trimmed.pptx", _delete_arguments,
                lambda args: DeleteSlides(args.slides)),
    EditCommand("duplicate-slide", "copy a slide to the end of the deck",
                "zandrel duplicate-slide deck.pptx --slide 1 --in-place", _duplicate_arguments,
                lambda args: DuplicateSlide(args.slide)),
    EditCommand("add-slide", "add a blank slide at the end of the deck",
                "zandrel add-slide deck.pptx --layout 1 -o longer.pptx", _add_arguments,
                lambda args: AddSlide(args.layout)),
    EditCommand("reorder", "put the slides in a new order",
                "zandrel reorder deck.pptx --order 2,0,1 -o reordered.pptx", _reorder_arguments,
                lambda args: ReorderSlides(args.order)),
    EditCommand("batch", "apply a JSON list of edits to each deck in one pass",
                "zandrel batch edits.json 'decks/*.pptx' -o edited/ --jobs 2", _batch_arguments,
                lambda args: ApplyEditBatch(args.edits)),
]
