"""Independent checks of a package written by a shape entry point: only the
slide part changed (every other entry's raw bytes equal the input's), the
slide changed by one insertion, and python-pptx finds the new shape where it
was asked for, of its kind, with its box and text."""

import json
import zipfile

import pptx
from lxml import etree
from pptx.enum.shapes import MSO_AUTO_SHAPE_TYPE, MSO_SHAPE_TYPE

from conftest import raw_entry
from fixtures import NS_A, NS_P
import zandrel_native as zn
from shape_entry_points import arguments, keys, kind, placement

NS = {"a": NS_A, "p": NS_P}


def find(element, path):
    """XPath over the shape's markup with the standard prefixes, whatever the
    slide binds (python-pptx's elements use their own map otherwise)."""
    return etree.XPath(path, namespaces=NS)(element)


def assert_only_part_changed(deck, output, part):
    """Same entries in the same order; all but `part` copied raw."""
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(output) as after:
        assert after.testzip() is None
        assert after.namelist() == before.namelist()
        old = {info.filename: info for info in before.infolist()}
        for info in after.infolist():
            if info.filename != part and not info.is_dir():
                assert raw_entry(output, info) == raw_entry(deck, old[info.filename]), info.filename
        return before.read(part), after.read(part)


def inserted_text(old, new):
    """The bytes `new` holds beyond `old`, asserting it is `old` with one run
    of bytes inserted."""
    prefix = 0
    while prefix < min(len(old), len(new)) and old[prefix] == new[prefix]:
        prefix += 1
    suffix = len(old) - prefix
    assert len(new) > len(old) and new[len(new) - suffix:] == old[prefix:], "more than one insertion"
    return new[prefix:len(new) - suffix]


def max_shape_id(slide_xml):
    return max(int(v) for v in etree.fromstring(slide_xml).xpath("//*[local-name()='cNvPr']/@id"))


def top_level_group(slide, group_index):
    return [shape for shape in slide.shapes if shape.shape_type == MSO_SHAPE_TYPE.GROUP][group_index]


def target_shapes(slide, where, address):
    """The python-pptx shape collection a shape placed at `where` goes into."""
    if where == "slide":
        return slide.shapes
    group = top_level_group(slide, address["group_index"])
    if where in (2, 3):
        group = group.shapes[address["nested_group_child_index"]]
    if where == 3:
        group = group.shapes[address["deeper_group_child_index"]]
    return group.shapes


def paragraphs(shape):
    return [paragraph.text for paragraph in shape.text_frame.paragraphs]


def expected_paragraphs(values):
    text = values.get("text")
    return [""] if text is None else text.split("\n")


def box(shape):
    return shape.left, shape.top, shape.width, shape.height


def assert_last_before_extension_list(shape):
    """The shape is its tree's last shape: nothing but an extension list follows it."""
    following = [etree.QName(e).localname for e in shape._element.itersiblings()]
    assert following in ([], ["extLst"]), following


def glue(connector, end):
    found = find(connector._element, f"p:nvCxnSpPr/p:cNvCxnSpPr/a:{end}")
    return (int(found[0].get("id")), int(found[0].get("idx"))) if found else None


def check_auto_shape(shape, shape_id, preset, geometry, paragraph_texts, guides=()):
    assert shape.shape_type == MSO_SHAPE_TYPE.AUTO_SHAPE
    assert shape.shape_id == shape_id
    assert shape.auto_shape_type == MSO_AUTO_SHAPE_TYPE.from_xml(preset)
    assert find(shape._element, "p:spPr/a:prstGeom/@prst") == [preset]
    written = [(gd.get("name"), gd.get("fmla")) for gd in find(shape._element, ".//a:avLst/a:gd")]
    assert written == [(name, f"val {value}") for name, value in guides]
    assert box(shape) == geometry
    assert paragraphs(shape) == paragraph_texts


def check_connector(shape, shape_id, preset, ends, begin_glue, end_glue):
    assert shape.shape_type == MSO_SHAPE_TYPE.LINE
    assert shape.shape_id == shape_id and shape.name == f"Connector {shape_id - 1}"
    assert find(shape._element, "p:spPr/a:prstGeom/@prst") == [preset]
    assert (shape.begin_x, shape.begin_y, shape.end_x, shape.end_y) == ends
    assert (glue(shape, "stCxn"), glue(shape, "endCxn")) == (begin_glue, end_glue)


def path_operations(shape):
    """The freeform's path as the JSON operations that describe it, and its size."""
    path = find(shape._element, "p:spPr/a:custGeom/a:pathLst/a:path")
    assert len(path) == 1
    names = {"moveTo": "move_to", "lnTo": "line_to", "close": "close"}
    operations = []
    for element in path[0]:
        operation = {"type": names[etree.QName(element).localname]}
        for point in find(element, "a:pt"):
            operation.update(x=int(point.get("x")), y=int(point.get("y")))
        operations.append(operation)
    return (int(path[0].get("w")), int(path[0].get("h"))), operations


def check_added(output, name, values, result, first_id):
    """python-pptx reads the shape (or shapes) entry point `name` added with
    `values`, whose first new id is `first_id`."""
    slide = pptx.Presentation(str(output)).slides[values["slide_index"]]
    assert result["slide_part"] == str(slide.part.partname).lstrip("/")
    where = placement(name)
    shapes = list(target_shapes(slide, 1 if where == "new group" else where, values))
    new = shapes[-1]
    if where == "new group":
        assert new.shape_type == MSO_SHAPE_TYPE.GROUP
        assert (new.shape_id, new.name) == (first_id, f"Group {first_id - 1}")
        assert box(new) == (0, 0, 0, 0)
        assert_last_before_extension_list(new)
        assert len(new.shapes) == 1
        new, first_id = new.shapes[0], first_id + 1
    else:
        assert_last_before_extension_list(new)
    shape_kind = kind(name)
    geometry = tuple(values.get(key) for key in ("x_emu", "y_emu", "cx_emu", "cy_emu"))
    if shape_kind == "text_box":
        assert new.shape_type == MSO_SHAPE_TYPE.TEXT_BOX
        assert (new.shape_id, new.name) == (first_id, f"TextBox {first_id - 1}")
        assert box(new) == geometry
        assert paragraphs(new) == expected_paragraphs(values)
    elif shape_kind == "auto_shape":
        guides = json.loads(values.get("adjustment_guides_json", "[]"))
        check_auto_shape(new, first_id, values["preset_geometry"], geometry, expected_paragraphs(values), guides)
    elif shape_kind == "connector":
        ends = tuple(values[f"{end}_{axis}_emu"] for end in ("begin", "end") for axis in "xy")
        begin, end = (
            (values[f"{side}_shape_id"], values[f"{side}_cxn_pt_idx"] or 0)
            if values.get(f"{side}_shape_id") is not None else None
            for side in ("begin", "end")
        )
        check_connector(new, first_id, values["preset_geometry"], ends, begin, end)
    elif shape_kind == "freeform":
        assert new.shape_type == MSO_SHAPE_TYPE.FREEFORM
        assert (new.shape_id, new.name) == (first_id, f"Freeform {first_id - 1}")
        assert box(new) == geometry
        assert path_operations(new) == ((values["path_w"], values["path_h"]), json.loads(values["operations_json"]))
        assert paragraphs(new) == expected_paragraphs(values)
    elif shape_kind == "group":
        assert new.shape_type == MSO_SHAPE_TYPE.GROUP
        assert (new.shape_id, new.name, len(new.shapes)) == (first_id, f"Group {first_id - 1}", 0)
    elif shape_kind == "connected_shapes":
        begin, end = shapes[-3:-1]
        for shape, side, shape_id in [(begin, "begin", first_id), (end, "end", first_id + 1)]:
            size = tuple(values[f"{side}_{key}_emu"] for key in ("x", "y", "cx", "cy"))
            check_auto_shape(shape, shape_id, values[f"{side}_preset_geometry"], size, [""])
        ends = tuple(values[f"connector_{end}_{axis}_emu"] for end in ("begin", "end") for axis in "xy")
        check_connector(new, first_id + 2, values["connector_preset_geometry"], ends,
                        (first_id, values["begin_cxn_pt_idx"]), (first_id + 1, values["end_cxn_pt_idx"]))
        first_id += 2
    assert result["shape_id"] == new.shape_id == first_id
    return new


def check_grouped(deck, output, name, values, result, first_id):
    """The selected children of the target group moved, in the order asked,
    into a new group that ends the target group and whose box (and child
    space) encloses their boxes as python-pptx reads them in the input."""
    where, selected_indices = placement(name), values["child_indices"]
    before = list(target_shapes(pptx.Presentation(str(deck)).slides[values["slide_index"]], where, values))
    after = list(target_shapes(pptx.Presentation(str(output)).slides[values["slide_index"]], where, values))
    selected = [before[i] for i in selected_indices]
    kept = [shape.shape_id for i, shape in enumerate(before) if i not in selected_indices]
    assert [shape.shape_id for shape in after] == kept + [first_id]
    group = after[-1]
    assert_last_before_extension_list(group)
    assert group.shape_type == MSO_SHAPE_TYPE.GROUP and group.name == f"Group {first_id - 1}"
    assert [(s.shape_id, box(s)) for s in group.shapes] == [(s.shape_id, box(s)) for s in selected]
    left, top = min(s.left for s in selected), min(s.top for s in selected)
    right, bottom = max(s.left + s.width for s in selected), max(s.top + s.height for s in selected)
    assert box(group) == (left, top, right - left, bottom - top)
    child_space = find(group._element, "p:grpSpPr/a:xfrm/a:chOff/@*|p:grpSpPr/a:xfrm/a:chExt/@*")
    assert [int(v) for v in child_space] == [left, top, right - left, bottom - top]
    assert result["shape_id"] == first_id
    return group


def add_and_check(name, deck, out, *, python_pptx=True, **overrides):
    """Calls the entry point (positionally) and runs every check on its
    output; returns the record and the new shape as python-pptx reads it
    (None without python-pptx, which refuses some packages)."""
    values = arguments(name, deck, out, **overrides)
    result = json.loads(getattr(zn, name)(*values.values()))
    assert list(result) == keys(name)
    with zipfile.ZipFile(out) as archive:
        assert result["part_count"] == len(archive.infolist())
        assert result["has_vba"] is any(n.endswith("vbaProject.bin") for n in archive.namelist())
    assert (result["path"], result["slide_index"]) == (str(out), values["slide_index"])
    if "preset_geometry" in result:
        assert result["preset_geometry"] == values.get("preset_geometry", values.get("connector_preset_geometry"))
    old, new = assert_only_part_changed(deck, out, result["slide_part"])
    first_id = max_shape_id(old) + 1
    if kind(name) != "grouping":
        inserted_text(old, new)
    if not python_pptx:
        return result, None
    if kind(name) == "grouping":
        return result, check_grouped(deck, out, name, values, result, first_id)
    return result, check_added(out, name, values, result, first_id)
