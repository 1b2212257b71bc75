"""examples/slides_table.py: one CSV row per slide of every deck under a
folder, as the deck's summary says, and one row holding the error of each
deck that cannot be read."""

import csv
import os
import pathlib
import subprocess
import sys
import zipfile

import pptx
import pytest

import zandrel
import zandrel_native
from conftest import CORPUS, REPO
from fixtures import (deck_parts, group_shape, relationships_xml, slide_xml, table_frame, text_box, write_deck,
                      write_package)

pytest.importorskip("pandas", reason="pandas is not installed (requirements-dev.txt lists it)")

EXAMPLE = REPO / "examples" / "slides_table.py"
COLUMNS = ["deck", "slide_index", "part", "layout", "text", "shapes", "tables", "notes", "error"]
NOTES = (
    '<?xml version="1.0"?><p:notes xmlns:a="a" xmlns:p="p"><p:cSld><p:spTree>'
    "<a:p><a:r><a:t>Say this</a:t></a:r></a:p><a:p><a:r><a:t>and that</a:t></a:r></a:p></p:spTree></p:cSld></p:notes>"
)


def table_decks(folder):
    """A folder of decks: two slides with notes, a group and a table; in a
    subfolder, a slide whose layout target is absolute; a deck without
    slides; a file that is no package; and a file that is no deck."""
    (folder / "sub").mkdir(parents=True)
    first = slide_xml(text_box(2, "Title", "Quarterly report") + text_box(3, "Body", "Revenue &amp; costs"))
    inner = text_box(5, "Left", "left") + text_box(6, "Right", "right")
    second = slide_xml(group_shape(4, inner) + table_frame(7, 0, 0, 100, 100))
    parts = deck_parts([first, second])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml(
        [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "notesSlide", "../notesSlides/notesSlide1.xml")])
    parts["ppt/notesSlides/notesSlide1.xml"] = NOTES
    write_package(folder / "a.pptx", parts)

    parts = deck_parts([slide_xml(text_box(2, "Title", "Appendix"))])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml(
        [("rId1", "slideLayout", "/ppt/slideLayouts/slideLayout1.xml")])
    write_package(folder / "sub" / "b.pptm", parts)

    write_deck(folder / "c.pptx", [])
    (folder / "d.pptx").write_text("not a package", encoding="utf-8")
    (folder / "e.txt").write_text("not a deck", encoding="utf-8")
    return folder


def run_slides_table(folder, output, *options):
    """Runs the example in a process of its own, where the native module and
    the package are found as they are here."""
    paths = [pathlib.Path(zandrel_native.__file__).parent, pathlib.Path(zandrel.__file__).parent.parent]
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(map(str, paths)))
    run = subprocess.run([sys.executable, str(EXAMPLE), str(folder), str(output), *options],
                         capture_output=True, text=True, env=env)
    assert run.returncode == 0, run.stderr
    return run


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as table:
        reader = csv.DictReader(table)
        assert reader.fieldnames == COLUMNS
        return list(reader)


def row(deck, index="", part="", layout="", text="", shapes="", tables="", notes="", error=""):
    return dict(zip(COLUMNS, [str(deck), str(index), part, layout, text, str(shapes), str(tables), notes, error]))


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_one_row_per_slide_and_one_per_failed_deck(tmp_path, jobs):
    folder = table_decks(tmp_path / "decks")
    run = run_slides_table(folder, tmp_path / "slides.csv", "--jobs", jobs)
    layout = "ppt/slideLayouts/slideLayout1.xml"
    error = "RuntimeError: zip error: end of central directory record not found"
    assert read_rows(tmp_path / "slides.csv") == [
        row(folder / "a.pptx", 0, "ppt/slides/slide1.xml", layout, "Quarterly report\nRevenue & costs", 2, 0,
            "Say this\nand that"),
        row(folder / "a.pptx", 1, "ppt/slides/slide2.xml", layout, "left\nright", 2, 1),
        row(folder / "d.pptx", error=error),
        row(folder / "sub" / "b.pptm", 0, "ppt/slides/slide1.xml", layout, "Appendix", 1, 0),
    ]
    assert run.stdout == f"{tmp_path / 'slides.csv'}: 3 slides of 4 decks, 1 failed\n"
    assert run.stderr == f"{folder / 'd.pptx'}: {error}\n"


def summary_rows(deck):
    """The rows the deck's summary calls for, without their layouts, or its
    error row."""
    try:
        summary = zandrel.summarize_presentation(str(deck))
    except RuntimeError as error:
        return [row(deck, error=f"RuntimeError: {error}")]
    return [row(deck, index, slide["part"], "", "\n".join(slide["texts"]), len(slide["shapes"]), len(slide["tables"]),
                "\n".join(slide["notes"]))
            for index, slide in enumerate(summary["slides"])]


def python_pptx_layouts(deck):
    """Each slide's layout part as python-pptx finds it, or None for a deck
    it refuses."""
    try:
        slides = pptx.Presentation(str(deck)).slides
        return [str(slide.slide_layout.part.partname).lstrip("/") for slide in slides]
    except Exception:
        return None


def test_corpus_table_holds_what_the_summaries_say(tmp_path):
    if not CORPUS.is_dir():
        pytest.skip(f"corpus not found at {CORPUS}")
    run_slides_table(CORPUS, tmp_path / "slides.csv", "--jobs", "2")
    rows = read_rows(tmp_path / "slides.csv")
    decks = sorted(p for p in CORPUS.rglob("*") if p.suffix in (".pptx", ".pptm", ".potx"))
    expected = [r for deck in decks for r in summary_rows(deck)]
    assert [dict(r, layout="") for r in rows] == expected
    assert any(r["error"] for r in expected) and any(r["notes"] for r in expected)

    layouts_by_deck = {}
    for r in rows:
        if not r["error"]:
            layouts_by_deck.setdefault(r["deck"], []).append(r["layout"])
    checked = 0
    for deck, layouts in layouts_by_deck.items():
        reference = python_pptx_layouts(deck)
        if reference is not None:
            assert layouts == reference, deck
            checked += 1
        else:  # the layouts are parts of the deck at least
            with zipfile.ZipFile(deck) as archive:
                assert set(layouts) <= set(archive.namelist()), deck
    assert checked > 0
