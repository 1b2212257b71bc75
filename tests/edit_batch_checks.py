"""What the edit batch tests share: the call, the small deck most of them
edit, and the checks of a written package (which entries changed, the child
order of one element)."""

import json
import zipfile

from lxml import etree

import zandrel_native as zn
from conftest import raw_entry
from fixtures import (NS_A, NS_P, deck_parts, group_tree_slide, picture, png_bytes, relationships_xml, slide_xml,
                      text_box, write_package)

NS = {"a": NS_A, "p": NS_P, "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}

# Runs over the slide: 0 "Hello"; 1 "first", 2 "second" (after a break), 3
# "last". Paragraph 0 of the body ends with its end-of-paragraph properties.
BODY = (
    '<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
    '<p:spPr><a:xfrm><a:off x="0" y="914400"/><a:ext cx="914400" cy="457200"/></a:xfrm>'
    '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
    '<p:txBody><a:bodyPr wrap="none"/><a:lstStyle/>'
    '<a:p><a:r><a:rPr lang="en-US" b="1"/><a:t>first</a:t></a:r><a:br/>'
    '<a:r><a:rPr lang="en-US"/><a:t>second</a:t></a:r><a:endParaRPr lang="en-US"/></a:p>'
    '<a:p><a:r><a:t>last</a:t></a:r></a:p></p:txBody></p:sp>'
)


def table(rows, cols, shape_id=2, table_properties='<a:tblPr firstRow="1" bandRow="1"/>'):
    """A table whose cell (r, c) reads "r{r}c{c}"."""
    cells = "".join(
        "<a:tr h=\"370840\">" + "".join(
            f'<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>r{r}c{c}</a:t></a:r>'
            '</a:p></a:txBody><a:tcPr/></a:tc>' for c in range(cols)) + "</a:tr>"
        for r in range(rows))
    grid = '<a:gridCol w="914400"/>' * cols
    return (
        f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Table"/>'
        '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
        f'<p:xfrm><a:off x="0" y="0"/><a:ext cx="{914400 * cols}" cy="{370840 * rows}"/></p:xfrm><a:graphic>'
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
        f'<a:tbl>{table_properties}<a:tblGrid>{grid}</a:tblGrid>{cells}</a:tbl></a:graphicData></a:graphic>'
        '</p:graphicFrame>'
    )


SLIDE_RELS = "ppt/slides/_rels/slide1.xml.rels"
IMAGE = "ppt/media/image1.png"


def edit_deck(path):
    """Four slides: (0) a title, the body above and a picture of rId2; (1)
    the group tree of `group_tree_slide`; (2) a 3 x 3 table; (3) "Fourth"."""
    parts = deck_parts([
        slide_xml(text_box(2, "Title", "Hello") + BODY + picture(4, "rId2")),
        group_tree_slide(),
        slide_xml(table(3, 3)),
        slide_xml(text_box(2, "Fourth", "Fourth")),
    ])
    parts[SLIDE_RELS] = relationships_xml([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
                                           ("rId2", "image", "../media/image1.png")])
    parts[IMAGE] = png_bytes()
    return write_package(path, parts)


def apply_batch(deck, out, edits):
    """The parsed result of one batch; `edits` is a list (dumped) or JSON text."""
    text = edits if isinstance(edits, str) else json.dumps(edits)
    return json.loads(zn.apply_edit_batch_json(str(deck), str(out), text))


def assert_only_changed(deck, output, changed, raw=True):
    """Same entries in the same order; all but the `changed` ones copied raw
    (compressed bytes and local header fields), or with `raw=False` holding
    the same content."""
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(output) as after:
        assert after.testzip() is None
        assert after.namelist() == before.namelist()
        old = {info.filename: info for info in before.infolist()}
        for info in after.infolist():
            if info.filename in changed:
                continue
            if raw:
                assert raw_entry(output, info) == raw_entry(deck, old[info.filename]), info.filename
            else:
                assert after.read(info) == before.read(info.filename), info.filename


def part_xml(path, part):
    with zipfile.ZipFile(path) as archive:
        return etree.fromstring(archive.read(part))


def xpath(element, path):
    return etree.XPath(path, namespaces=NS)(element)


def child_names(element):
    """Local names of an element's child elements, in order."""
    return [etree.QName(child).localname for child in element if isinstance(child.tag, str)]


# Every operation of a batch, in the order the decoder lists them.
OPERATION_NAMES = (
    "reorder_slides", "delete_shape", "delete_group_shape_child", "set_shape_text", "set_group_shape_child_text",
    "set_group_shape_child_paragraph_text", "set_group_shape_child_run_text", "set_paragraph_text",
    "replace_text_run", "set_text_run_bold", "set_text_run_italic", "set_text_run_underline",
    "set_text_run_font_size", "set_text_run_font_name", "set_text_run_formatting", "append_paragraph_text",
    "append_text_run", "insert_paragraph_line_break", "set_paragraph_properties", "set_paragraph_font_properties",
    "set_shape_geometry", "set_group_shape_child_geometry", "set_text_frame_properties", "replace_table_cell_text",
    "set_table_cell_merge", "set_table_style_flags", "insert_table_row", "delete_table_row", "insert_table_column",
    "delete_table_column",
)
