"""Text edits on slides that name DrawingML with a prefix of their own, or
make it the default namespace: every edit writes markup in the slide's own
terms, so a namespace-aware parser reads the output and python-pptx finds the
new text."""

import json
import zipfile

import pptx
import pytest
from lxml import etree

import zandrel_native as zn
from conftest import VALIDATOR, assert_adds_no_problem
from fixtures import deck_parts, drawingml_declared_on_each_use, prefix_as, slide_xml, text_box, write_package


SLIDE_FORMS = {
    "prefix d": prefix_as("a", "d"),
    "default namespace": prefix_as("a", ""),
    "declared on each use": drawingml_declared_on_each_use,
}

EDITS = [
    ("replace", lambda d, o: zn.replace_slide_text_json(d, o, "Hello", "Bye & <co>"), ["Bye & <co>"]),
    ("replace at index", lambda d, o: zn.replace_slide_text_at_index_json(d, o, 0, "Hello", "Bye"), ["Bye"]),
    ("text piece", lambda d, o: zn.replace_slide_text_run_at_index_json(d, o, 0, 0, "Bye"), ["Bye"]),
    ("shape text", lambda d, o: zn.set_slide_shape_text_at_index_json(d, o, 0, 0, "one\ntwo"), ["one", "two"]),
    ("paragraph text", lambda d, o: zn.set_slide_shape_paragraph_text_at_index_json(d, o, 0, 0, 0, "Bye"), ["Bye"]),
]


@pytest.mark.parametrize("form", SLIDE_FORMS)
def test_every_text_edit_writes_the_slides_own_prefixes(tmp_path, form):
    slide = SLIDE_FORMS[form](slide_xml(text_box(2, "T", "Hello")))
    root = slide[slide.index("<p:sld"):]
    assert "xmlns:a=" not in root[:root.index(">")]
    parts = deck_parts([slide])
    deck = write_package(tmp_path / "deck.pptx", parts)
    outputs = []
    for label, call, paragraphs in EDITS:
        out = tmp_path / f"{label}.pptx"
        assert json.loads(call(str(deck), str(out)))["replacements"] == 1, label
        with zipfile.ZipFile(out) as archive:
            written = archive.read("ppt/slides/slide1.xml")
        etree.fromstring(written)  # raises on a prefix no declaration binds
        texts = [p.text for p in pptx.Presentation(str(out)).slides[0].shapes[0].text_frame.paragraphs]
        assert texts == paragraphs, label
        outputs.append(out)
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, outputs)
