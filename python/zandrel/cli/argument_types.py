"""Argument types of the subcommands: each turns one argument's text into
its value or raises argparse.ArgumentTypeError, which argparse reports as a
usage error."""

import argparse


def slide_index(text: str) -> int:
    """A 0-based slide (or layout) index."""
    if not (text.isascii() and text.isdigit()):
        raise argparse.ArgumentTypeError(f"expected a 0-based index, not {text!r}")
    return int(text)


def slide_indices(text: str) -> tuple[int, ...]:
    """0-based indices separated by commas: ``0,2,3``."""
    try:
        return tuple(slide_index(item.strip()) for item in text.split(","))
    except argparse.ArgumentTypeError:
        raise argparse.ArgumentTypeError(f"expected 0-based indices separated by commas (e.g. 0,2), not {text!r}")


def slide_order(text: str) -> tuple[int, ...]:
    """A new order of N slides: each index from 0 to N-1 once."""
    order = slide_indices(text)
    if sorted(order) != list(range(len(order))):
        raise argparse.ArgumentTypeError(
            f"{text!r} is not a new order of slides: it must hold each index from 0 to {len(order) - 1} once"
        )
    return order


def job_count(text: str) -> int:
    if not (text.isascii() and text.isdigit()) or int(text) < 1:
        raise argparse.ArgumentTypeError(f"expected a number of processes of at least 1, not {text!r}")
    return int(text)


def file_text(path: str) -> str:
    """The UTF-8 text of the file at ``path``."""
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    except (OSError, UnicodeDecodeError) as error:
        raise argparse.ArgumentTypeError(f"cannot read {path}: {error}")
