"""A batch of 100 mixed edits over 20 slides of a real deck gives the same
package as the same edits applied one at a time, each through a batch of one
starting from the previous output; python-pptx reads the result and the
validator finds no problem the deck did not have.

The edits target shapes, paragraphs, runs and tables the slides have, found
with lxml. Deletions and the slide reorder come last (the batch applies them
after everything else), at most one deletion per slide, so every index names
the same thing in both runs."""

import json
import random
import zipfile

import pptx
import pytest
from lxml import etree

import zandrel_native as zn
from conftest import VALIDATOR, assert_adds_no_problem
from edit_batch_checks import apply_batch
from test_shape_corpus import corpus_sample, python_pptx_reads

SLIDES, EDITS = 20, 100
TEXT = "Zandrel <&> \u00fc\u00f1\u00ef"
SHAPE_ELEMENTS = {"sp", "grpSp", "graphicFrame", "cxnSp", "pic", "contentPart"}


def decks_with_many_slides(rows):
    """The two smallest decks of 20 slides or more with tables and groups."""
    chosen = [row for row in rows if int(row["slides"]) >= SLIDES
              and {"table", "group"} <= set(row["features"].split(","))
              and "xml-not-wellformed" not in row["features"]]
    return sorted(chosen, key=lambda row: int(row["size_bytes"]))[:2]


def local(element):
    return etree.QName(element).localname if isinstance(element.tag, str) else ""


def slide_targets(xml):
    """What a slide offers: per text shape (numbered over every `sp`) its
    paragraphs' run counts, the number of runs and text pieces of the slide,
    the row and column count of each table, and its top-level shapes."""
    root = etree.fromstring(xml)
    elements = list(root.iter())
    shapes = {}
    for number, shape in enumerate(e for e in elements if local(e) == "sp"):
        bodies = [e for e in shape.iter() if local(e) == "txBody"]
        if bodies:
            paragraphs = [p for p in bodies[0] if local(p) == "p" and len(p)]
            shapes[number] = [sum(local(r) == "r" for r in p) for p in paragraphs]
    tables = []
    for table in (e for e in elements if local(e) == "tbl"):
        rows = [row for row in table if local(row) == "tr"]
        if rows:
            tables.append((len(rows), min(sum(local(c) == "tc" for c in row) for row in rows)))
    trees = [e for e in elements if local(e) == "spTree"]
    top_level = sum(local(e) in SHAPE_ELEMENTS for e in trees[0]) if trees else 0
    return {"shapes": {n: p for n, p in shapes.items() if p}, "runs": sum(local(e) == "r" for e in elements),
            "pieces": sum(1 for e in elements if local(e) == "t" and e.text),
            "tables": tables, "top_level": top_level}


def edit_for(rng, slide_index, targets):
    """One edit of a kind the slide can take."""
    shape, paragraphs = rng.choice(sorted(targets["shapes"].items()))
    paragraph = rng.randrange(len(paragraphs))
    where = {"slide_index": slide_index, "shape_index": shape}
    run = {"slide_index": slide_index, "run_index": rng.randrange(targets["runs"])}
    unset = {"set_bold": False, "set_italic": False, "set_underline": False, "set_size": False, "set_name": False}
    kinds = [
        {"type": "set_text_run_bold", **run, "bold": rng.choice([True, False, None])},
        {"type": "set_text_run_italic", **run, "italic": rng.choice([True, None])},
        {"type": "set_text_run_underline", **run, "underline": rng.choice([True, False])},
        {"type": "set_text_run_font_size", **run, "size": rng.randrange(12700, 1000000)},
        {"type": "set_text_run_font_name", **run, "name": rng.choice(["Georgia", "Arial"])},
        {"type": "set_text_run_formatting", **run, **unset, "set_bold": True, "bold": True, "set_color": True,
         "color": rng.choice(["FF0000", "00FF00"])},
        {"type": "set_text_run_formatting", **run, **unset, "set_name": True, "name": "Verdana"},
        {"type": "replace_text_run", "slide_index": slide_index,
         "run_index": rng.randrange(max(targets["pieces"], 1)), "replacement": TEXT},
        {"type": "set_paragraph_text", **where, "paragraph_index": paragraph, "replacement": TEXT},
        {"type": "append_text_run", **where, "paragraph_index": paragraph, "text": TEXT},
        {"type": "append_paragraph_text", **where, "text": TEXT},
        {"type": "insert_paragraph_line_break", **where, "paragraph_index": paragraph, "run_slot": 0},
        {"type": "set_paragraph_properties", **where, "paragraph_index": paragraph, "set_alignment": True,
         "alignment": rng.choice(["ctr", "r"]), "set_level": True, "level": rng.randrange(3),
         "spacing": {"space_before": {"kind": "emu", "value": 76200},
                     "line_spacing": {"kind": "multiple", "value": 1.2}}},
        {"type": "set_paragraph_font_properties", **where, "paragraph_index": paragraph, **unset, "set_size": True,
         "size": 228600, "set_color": True, "color": "336699", "set_language": True, "language_id": "fr-FR"},
        {"type": "set_text_frame_properties", **where, "properties": {
            "margins": {"lIns": 45720, "rIns": 45720}, "set_word_wrap": True, "word_wrap": "square",
            "set_vertical_anchor": True, "vertical_anchor": rng.choice(["t", "ctr", "b"]),
            "set_auto_size": True, "auto_size": rng.choice(["normAutofit", "spAutoFit"])}},
        {"type": "set_shape_geometry", "slide_index": slide_index,
         "shape_index": rng.randrange(targets["top_level"]), "x_emu": rng.randrange(-914400, 9144000),
         "y_emu": rng.randrange(0, 6858000), "cx_emu": rng.randrange(1, 9144000), "cy_emu": rng.randrange(1, 6858000)},
    ]
    if rng.random() < 0.1:
        kinds.append({"type": "set_shape_text", **where, "replacement": f"{TEXT}\nsecond line"})
    for number, (rows, cols) in enumerate(targets["tables"]):
        table = {"slide_index": slide_index, "table_index": number}
        kinds += [{"type": "replace_table_cell_text", **table, "row_index": rng.randrange(rows),
                   "col_index": rng.randrange(cols), "replacement": TEXT},
                  {"type": "set_table_style_flags", **table, "flags": {"bandRow": True, "firstCol": False}}]
    return rng.choice(kinds)


def mixed_edits(deck):
    """100 edits over the first 20 slides that have text runs: five each,
    two slides losing a top-level shape and the order reversed at the end."""
    parts = [slide["part"] for slide in json.loads(zn.summarize_presentation_json(str(deck)))["slides"]]
    with zipfile.ZipFile(deck) as archive:
        targets = [(index, slide_targets(archive.read(part))) for index, part in enumerate(parts)]
    chosen = [(index, found) for index, found in targets
              if found["shapes"] and found["runs"] and found["top_level"]][:SLIDES]
    assert len(chosen) == SLIDES, f"only {len(chosen)} slides with text runs"
    rng = random.Random(20261213)
    edits = [edit_for(rng, index, found) for _ in range(5) for index, found in chosen]
    deletions = [{"type": "delete_shape", "slide_index": index, "shape_index": 0} for index, _ in chosen[:2]]
    reorder = {"type": "reorder_slides", "slide_indices": list(reversed(range(len(parts))))}
    return edits[:EDITS - len(deletions) - 1] + deletions + [reorder]


@pytest.mark.parametrize("deck", corpus_sample(decks_with_many_slides))
def test_one_batch_equals_the_edits_one_by_one(deck, tmp_path):
    edits = mixed_edits(deck)
    assert len(edits) == EDITS and len({e["slide_index"] for e in edits if "slide_index" in e}) == SLIDES
    together = tmp_path / "together.pptx"
    result = apply_batch(deck, together, edits)
    assert result["edits"] == EDITS
    current, total = deck, 0
    for index, edit in enumerate(edits):
        step = tmp_path / f"step{index}.pptx"
        total += apply_batch(current, step, [edit])["replacements"]
        current = step
    assert result["replacements"] == total > EDITS // 2
    with zipfile.ZipFile(together) as one, zipfile.ZipFile(current) as chained:
        assert one.namelist() == chained.namelist()
        for name in one.namelist():
            assert one.read(name) == chained.read(name), name
    if python_pptx_reads(deck):
        assert len(pptx.Presentation(str(together)).slides) == len(pptx.Presentation(str(deck)).slides)
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [together])
