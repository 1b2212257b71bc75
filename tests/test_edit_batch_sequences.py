"""Edits of one slide that meet: on the same shape, on runs and text pieces
whose numbers an earlier edit moved, on a shape a later edit deletes. A
batch applies a slide's edits in list order (deletions last), so each batch
must give the package that the same edits give applied one at a time, each
through a batch of one starting from the previous output."""

import zipfile

import pptx
import pytest

from edit_batch_checks import apply_batch
from fixtures import deck_parts, group_shape, picture, png_bytes, relationships_xml, slide_xml, text_box, write_package

MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"


def two_paragraphs(shape_id, name, first, second):
    """A text box of two paragraphs, runs as given, the first ending in its end-of-paragraph properties."""
    runs = lambda texts: "".join(f'<a:r><a:rPr lang="en-US"/><a:t>{text}</a:t></a:r>' for text in texts)
    return text_box(shape_id, name, "x").replace(
        '<a:p><a:r><a:rPr lang="en-US"/><a:t>x</a:t></a:r></a:p>',
        f'<a:p>{runs(first)}<a:endParaRPr lang="en-US"/></a:p><a:p>{runs(second)}</a:p>')


# Slide 0 runs: 0 "Hello" (Title); 1 "one", 2 "two", 3 "three" (Body); 4
# "inner" (Inner, in the group); 5 "last" (Last). Shapes (`sp`): 0 Title,
# 1 Body, 2 Inner, 3 Last. Top level: 0 Title, 1 Body, 2 the group, 3 the
# picture, 4 Last.
FIRST = slide_xml(text_box(2, "Title", "Hello") + two_paragraphs(3, "Body", ["one", "two"], ["three"])
                  + group_shape(4, text_box(5, "Inner", "inner"), 0, 0, 914400, 457200) + picture(6, "rId2")
                  + text_box(7, "Last", "last"))
# Slide 1: a shape in alternate content, text in CDATA and references.
SECOND = slide_xml(
    text_box(2, "Title", "Second")
    + f'<mc:AlternateContent xmlns:mc="{MC}"><mc:Choice xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main"'
      f' Requires="a14">{text_box(3, "Chosen", "chosen")}</mc:Choice>'
      f'<mc:Fallback>{text_box(4, "Fallback", "fallback")}</mc:Fallback></mc:AlternateContent>'
    + text_box(5, "Odd", "<![CDATA[<data>]]>a&amp;b"))


def deck(path):
    parts = deck_parts([FIRST, SECOND])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml([
        ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", "../media/image1.png")])
    parts["ppt/media/image1.png"] = png_bytes()
    # the second slide is stored, and a rewritten part keeps its method
    return write_package(path, parts, stored=("ppt/slides/slide2.xml",))


def on(slide, operation, **fields):
    return {"type": operation, "slide_index": slide, **fields}


def bold(slide, run):
    return on(slide, "set_text_run_bold", run_index=run, bold=True)


def formatting(slide, run, **values):
    flags = {f"set_{name}": name in values for name in ("bold", "italic", "underline", "size", "name")}
    members = {name: values.get(name) for name in ("bold", "italic", "underline", "size", "name")}
    return on(slide, "set_text_run_formatting", run_index=run, **flags, **members)


GEOMETRY = {"x_emu": 914400, "y_emu": 457200, "cx_emu": 1828800, "cy_emu": 914400}
CENTRED = {"set_alignment": True, "alignment": "ctr", "set_level": False, "level": 0}

SEQUENCES = [
    ("two edits of one shape, then a run of it", [
        on(0, "set_shape_text", shape_index=1, replacement="body"),
        on(0, "set_paragraph_properties", shape_index=1, paragraph_index=0, **CENTRED),
        bold(0, 1)]),
    ("text set on more lines, then runs after it formatted", [
        on(0, "set_shape_text", shape_index=0, replacement="a\nb\nc"),
        bold(0, 3), on(0, "set_text_run_font_size", run_index=5, size=254000),
        on(0, "replace_text_run", run_index=6, replacement="moved")]),
    ("text set on fewer runs, then the runs after it", [
        on(0, "set_shape_text", shape_index=1, replacement="single"),
        bold(0, 2), bold(0, 1), on(0, "set_text_run_italic", run_index=3, italic=True)]),
    ("a run appended, then the text pieces after it", [
        on(0, "append_text_run", shape_index=1, paragraph_index=0, text="added"),
        on(0, "replace_text_run", run_index=3, replacement="3"),
        on(0, "replace_text_run", run_index=5, replacement="5")]),
    ("a line break, then the runs of its paragraph", [
        on(0, "insert_paragraph_line_break", shape_index=1, paragraph_index=0, run_slot=1),
        bold(0, 2), on(0, "set_paragraph_font_properties", shape_index=1, paragraph_index=0, set_bold=False,
                       set_italic=True, set_underline=False, set_size=False, set_name=False, bold=None,
                       italic=True, underline=None, size=None, name=None)]),
    # (patches for one run merge, and count what the merged patch sets)
    ("formatting of runs in several shapes in one pass", [
        formatting(0, 2, bold=True), formatting(0, 0, size=254000), formatting(0, 4, bold=False, size=127000)]),
    ("geometry, then the text of a shape inside the moved group", [
        on(0, "set_shape_geometry", shape_index=2, **GEOMETRY),
        on(0, "set_shape_text", shape_index=2, replacement="inside"),
        on(0, "set_text_frame_properties", shape_index=2,
           properties={"set_vertical_anchor": True, "vertical_anchor": "b"})]),
    ("geometry of a shape, then its deletion", [
        on(0, "set_shape_geometry", shape_index=4, **GEOMETRY), bold(0, 5),
        on(0, "delete_shape", shape_index=4)]),
    ("text of a shape, then the deletion of one before it", [
        on(0, "set_shape_text", shape_index=3, replacement="kept"), on(0, "delete_shape", shape_index=1)]),
    ("edits of alternate content and of text in CDATA", [
        on(1, "set_shape_text", shape_index=1, replacement="chosen anew"),
        on(1, "replace_text_run", run_index=3, replacement="<new>"), bold(1, 2),
        on(1, "set_shape_geometry", shape_index=1, **GEOMETRY),
        on(1, "append_paragraph_text", shape_index=2, text="after")]),
    ("both slides, edits interleaved", [
        bold(1, 0), on(0, "set_shape_text", shape_index=0, replacement="t"), bold(0, 0),
        on(1, "set_paragraph_text", shape_index=0, paragraph_index=0, replacement="p"), bold(1, 0)]),
]


@pytest.mark.parametrize("edits", [case[1] for case in SEQUENCES], ids=[case[0] for case in SEQUENCES])
def test_a_batch_equals_its_edits_one_at_a_time(tmp_path, edits):
    source = deck(tmp_path / "deck.pptx")
    together = tmp_path / "together.pptx"
    result = apply_batch(source, together, edits)
    current, total = source, 0
    for index, edit in enumerate(edits):
        step = tmp_path / f"step{index}.pptx"
        total += apply_batch(current, step, [edit])["replacements"]
        current = step
    assert result["replacements"] == total >= len(edits)
    with zipfile.ZipFile(together) as one, zipfile.ZipFile(current) as chained:
        assert one.namelist() == chained.namelist()
        for info in one.infolist():
            assert one.read(info) == chained.read(info.filename), info.filename
            assert info.compress_type == chained.getinfo(info.filename).compress_type, info.filename
    assert len(pptx.Presentation(str(together)).slides) == 2


def test_a_rewritten_slide_keeps_its_compression_method(tmp_path):
    source = deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    apply_batch(source, out, [bold(0, 0), bold(1, 0)])
    with zipfile.ZipFile(source) as before, zipfile.ZipFile(out) as after:
        for name in ("ppt/slides/slide1.xml", "ppt/slides/slide2.xml"):
            assert after.getinfo(name).compress_type == before.getinfo(name).compress_type, name
            assert after.read(name) != before.read(name)
        assert after.getinfo("ppt/slides/slide2.xml").compress_type == zipfile.ZIP_STORED
        assert b' b="1"' in after.read("ppt/slides/slide2.xml")
