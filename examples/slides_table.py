"""Writes a CSV table of every slide of every deck in a folder (and its
subfolders): the deck, the slide's 0-based index, part and layout part, its
texts, how many top-level shapes (a group counts once) and tables it holds,
and the texts of its notes page. A deck that cannot be read gets one row
holding its error instead.

The decks are summarised in worker processes on this machine, or on a Dask
cluster with ``--scheduler ADDRESS`` (its workers need zandrel installed):

    python examples/slides_table.py decks/ slides.csv --jobs 4
    python examples/slides_table.py decks/ slides.csv --scheduler tcp://scheduler:8786
"""

import argparse
import pathlib
import posixpath
import sys
from typing import Any

import pandas  # type: ignore[import-untyped]  # pandas ships no type information

import zandrel
from zandrel import bulk

DECK_SUFFIXES = {".pptx", ".pptm", ".potx"}
COLUMNS = ["deck", "slide_index", "part", "layout", "text", "shapes", "tables", "notes", "error"]
# Counts stay integers in the CSV although an error row leaves them empty.
COUNT_COLUMNS = {"slide_index": "Int64", "shapes": "Int64", "tables": "Int64"}
# Transitional and strict packages name relationship types in namespaces of
# their own; the type's last segment is the same.
LAYOUT_RELATIONSHIP = "/relationships/slideLayout"

Row = dict[str, Any]


def deck_paths(folder: pathlib.Path) -> list[str]:
    return sorted(str(path) for path in folder.rglob("*") if path.suffix.lower() in DECK_SUFFIXES and path.is_file())


def layout_part(slide: dict[str, Any]) -> str | None:
    """The part name of the slide's layout, from its relationship's target
    (relative to the slide's folder, or absolute within the package)."""
    for relationship in slide["relationships"]:
        if relationship["relationship_type"].endswith(LAYOUT_RELATIONSHIP):
            target: str = relationship["target"]
            if target.startswith("/"):
                return target[1:]
            return posixpath.normpath(posixpath.join(posixpath.dirname(slide["part"]), target))
    return None


def slide_rows(path: str) -> list[Row]:
    """One row for each slide of the deck. Rows, not the whole summary, go
    back from a worker, so a large deck costs little to send and to keep."""
    return [
        {
            "deck": path,
            "slide_index": index,
            "part": slide["part"],
            "layout": layout_part(slide),
            "text": "\n".join(slide["texts"]),
            "shapes": len(slide["shapes"]),
            "tables": len(slide["tables"]),
            "notes": "\n".join(slide["notes"]),
        }
        for index, slide in enumerate(zandrel.summarize_presentation(path)["slides"])
    ]


def deck_outcome(path: str) -> bulk.Outcome[list[Row]]:
    """The deck's rows as bulk.map records them: with one job it calls here,
    and a deck that fails gives an outcome holding its error, not a failed
    task."""
    return bulk.map(slide_rows, [path], jobs=1)[0]


def outcomes_on_cluster(paths: list[str], scheduler: str) -> list[bulk.Outcome[list[Row]]]:
    from distributed import Client

    # Client's constructor carries no annotations
    with Client(scheduler) as client:  # type: ignore[no-untyped-call]
        # a path names a file that may change between runs: never reuse a result
        futures = client.map(deck_outcome, paths, pure=False)
        outcomes: list[bulk.Outcome[list[Row]]] = client.gather(futures)
    return outcomes


def slides_table(outcomes: list[bulk.Outcome[list[Row]]]) -> pandas.DataFrame:
    rows: list[Row] = []
    for outcome in outcomes:
        if outcome.value is None:
            rows.append({"deck": outcome.path, "error": outcome.error})
        else:
            rows.extend(outcome.value)
    return pandas.DataFrame(rows, columns=COLUMNS).astype(COUNT_COLUMNS)


def main(arguments: list[str]) -> None:
    parser = argparse.ArgumentParser(description="Writes a CSV table of every slide of a folder of decks.")
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("--jobs", type=int, help="worker processes on this machine (default: one per core)")
    parser.add_argument("--scheduler", help="address of a Dask scheduler to run on instead, e.g. tcp://host:8786")
    options = parser.parse_args(arguments)

    paths = deck_paths(options.folder)
    if options.scheduler:
        outcomes = outcomes_on_cluster(paths, options.scheduler)
    else:
        outcomes = bulk.map(slide_rows, paths, jobs=options.jobs)
    table = slides_table(outcomes)
    table.to_csv(options.output, index=False)

    failed = [outcome for outcome in outcomes if not outcome.ok]
    for outcome in failed:
        print(f"{outcome.path}: {outcome.error}", file=sys.stderr)
    print(f"{options.output}: {len(table) - len(failed)} slides of {len(paths)} decks, {len(failed)} failed")


if __name__ == "__main__":
    main(sys.argv[1:])
