"""The slide lifecycle entry points from Python: argument binding, results,
errors, and the written packages read back with zipfile and python-pptx."""

import json
import zipfile

import pptx
import pytest

import zandrel_native as zn
from conftest import VALIDATOR, assert_adds_no_problem, problems
from fixtures import (DECL, NS_A, NS_P, add_override, deck_parts, relationships_xml, slide_layout_xml,
                      slide_master_xml, slide_xml, text_box, write_package)

SLIDES = [f"ppt/slides/slide{i}.xml" for i in (1, 2, 3)]


@pytest.fixture
def deck(tmp_path):
    slides = [slide_xml(text_box(2, f"Box {i}", f"Slide {i}")) for i in (1, 2, 3)]
    return write_package(tmp_path / "deck.pptx", deck_parts(slides), stored=("ppt/theme/theme1.xml",))


def slide_texts(path):
    return [shape.text_frame.text for slide in pptx.Presentation(str(path)).slides
            for shape in slide.shapes if shape.has_text_frame]


def test_add_blank_slide_opens_in_python_pptx(deck, tmp_path):
    out = tmp_path / "out" / "added.pptx"
    result = json.loads(zn.add_blank_slide_json(str(deck), str(out)))
    assert list(result) == ["path", "slide_part", "relationship_id", "layout_target", "slide_id",
                            "slide_count", "part_count", "has_vba"]
    assert result["slide_part"] == "ppt/slides/slide4.xml"
    assert result["slide_id"] == 259 and result["slide_count"] == 4
    with zipfile.ZipFile(out) as archive:
        assert result["part_count"] == len(archive.infolist())
    assert len(pptx.Presentation(str(out)).slides) == 4
    by_keyword = json.loads(zn.add_blank_slide_with_layout_json(input=str(deck), output=str(out), layout_index=0))
    assert by_keyword["layout_target"] == "../slideLayouts/slideLayout1.xml"
    with pytest.raises(OverflowError):
        zn.add_blank_slide_with_layout_json(str(deck), str(out), -1)


def test_duplicate_slide_appends_a_copy(deck, tmp_path):
    out = tmp_path / "copy.pptx"
    result = json.loads(zn.duplicate_slide_json(str(deck), str(out), "ppt/slides/slide2.xml"))
    assert result["slide_part"] == "ppt/slides/slide4.xml"
    assert slide_texts(out) == ["Slide 1", "Slide 2", "Slide 3", "Slide 2"]


def test_delete_slides_with_survivor_order(deck, tmp_path):
    out = tmp_path / "deleted.pptx"
    result = json.loads(zn.delete_slides_json(str(deck), str(out), [SLIDES[1]], [SLIDES[2], SLIDES[0]]))
    assert result == {"path": str(out), "deleted_slide_parts": [SLIDES[1]], "deleted_relationship_ids": ["rId3"],
                      "survivor_count": 2, "part_count": result["part_count"], "has_vba": False}
    assert slide_texts(out) == ["Slide 3", "Slide 1"]


def test_delete_slide_is_delete_slides_of_one(deck, tmp_path):
    one = json.loads(zn.delete_slide_json(str(deck), str(tmp_path / "a.pptx"), SLIDES[0]))
    many = json.loads(zn.delete_slides_json(str(deck), str(tmp_path / "b.pptx"), [SLIDES[0]]))
    many_none = json.loads(zn.delete_slides_json(str(deck), str(tmp_path / "b.pptx"), (SLIDES[0],), None))
    assert {**one, "path": ""} == {**many, "path": ""} == {**many_none, "path": ""}
    assert (tmp_path / "a.pptx").read_bytes() == (tmp_path / "b.pptx").read_bytes()
    with pytest.raises(TypeError):
        zn.delete_slides_json(str(deck), str(tmp_path / "c.pptx"), SLIDES[0])


def test_delete_restamps_every_entry_without_changing_its_method(deck, tmp_path):
    out = tmp_path / "deleted.pptx"
    zn.delete_slide_json(str(deck), str(out), SLIDES[0])
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        methods = {info.filename: info.compress_type for info in before.infolist()}
        assert after.testzip() is None
        for info in after.infolist():
            assert info.date_time == (1980, 1, 1, 0, 0, 0)
            assert info.compress_type == methods[info.filename]
        assert after.getinfo("ppt/theme/theme1.xml").compress_type == zipfile.ZIP_STORED


NS_DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
MS_REL = "http://schemas.microsoft.com/office/2007/relationships/"
CT = "application/vnd.openxmlformats-officedocument."


def with_overrides(parts, overrides):
    """The deck's content-type map with more Overrides (part name, type)."""
    extra = "".join(f'<Override PartName="/{name}" ContentType="{ct}"/>' for name, ct in overrides)
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace("</Types>", extra + "</Types>")


def smartart_deck(parts):
    """Slide 1 holds a SmartArt diagram whose data links back to slide 1."""
    dgm = {
        "data1": f'<dgm:dataModel xmlns:dgm="{NS_DGM}" xmlns:a="{NS_A}"><dgm:ptLst>'
                 '<dgm:pt modelId="{00000000-0000-0000-0000-000000000001}" type="doc"/></dgm:ptLst>'
                 "</dgm:dataModel>",
        "layout1": f'<dgm:layoutDef xmlns:dgm="{NS_DGM}"><dgm:layoutNode/></dgm:layoutDef>',
        "quickStyle1": f'<dgm:styleDef xmlns:dgm="{NS_DGM}" xmlns:a="{NS_A}"><dgm:scene3d><a:camera '
                       'prst="orthographicFront"/><a:lightRig rig="threePt" dir="t"/></dgm:scene3d>'
                       "<dgm:styleLbl name=\"node0\"/></dgm:styleDef>",
        "colors1": f'<dgm:colorsDef xmlns:dgm="{NS_DGM}"><dgm:styleLbl name="node0"/></dgm:colorsDef>',
        "drawing1": f'<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram">'
                    "<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/>"
                    "</dsp:nvGrpSpPr><dsp:grpSpPr/></dsp:spTree></dsp:drawing>",
    }
    for name, xml in dgm.items():
        parts[f"ppt/diagrams/{name}.xml"] = DECL + xml
    parts["ppt/diagrams/_rels/data1.xml.rels"] = relationships_xml([("rId1", "slide", "../slides/slide1.xml")])
    with_overrides(parts, [("ppt/diagrams/data1.xml", CT + "drawingml.diagramData+xml"),
                           ("ppt/diagrams/layout1.xml", CT + "drawingml.diagramLayout+xml"),
                           ("ppt/diagrams/quickStyle1.xml", CT + "drawingml.diagramStyle+xml"),
                           ("ppt/diagrams/colors1.xml", CT + "drawingml.diagramColors+xml"),
                           ("ppt/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml")])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml([
        ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
        ("rId2", "diagramData", "../diagrams/data1.xml"), ("rId3", "diagramLayout", "../diagrams/layout1.xml"),
        ("rId4", "diagramQuickStyle", "../diagrams/quickStyle1.xml"),
        ("rId5", "diagramColors", "../diagrams/colors1.xml"), ("rId6", MS_REL + "diagramDrawing", "../diagrams/drawing1.xml"),
    ])


def hyperlink_deck(parts):
    """Slide 1 links to slide 2 and to a file inside the package."""
    parts["ppt/embeddings/notes.txt"] = "notes"
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        "</Types>", '<Default Extension="txt" ContentType="text/plain"/></Types>')
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml([
        ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
        ("rId2", "slide", "slide2.xml"), ("rId3", "hyperlink", "../embeddings/notes.txt"),
    ])


def tags_deck(parts):
    """Slide 1 carries a tags part."""
    parts["ppt/tags/tag1.xml"] = (f'{DECL}<p:tagLst xmlns:p="{NS_P}"><p:tag name="KIND" val="demo"/></p:tagLst>')
    with_overrides(parts, [("ppt/tags/tag1.xml", CT + "presentationml.tags+xml")])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml([
        ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "tags", "../tags/tag1.xml"),
    ])


def no_rels_default_deck(parts):
    """Every relationship part declared by its own Override, no Default for rels."""
    rels_type = "application/vnd.openxmlformats-package.relationships+xml"
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        f'<Default Extension="rels" ContentType="{rels_type}"/>', "")
    with_overrides(parts, [(name, rels_type) for name in parts if name.endswith(".rels")])


@pytest.mark.parametrize("build", [smartart_deck, hyperlink_deck, tags_deck, no_rels_default_deck])
def test_add_and_duplicate_add_no_validator_problem(build, tmp_path):
    if not VALIDATOR.exists():
        pytest.skip(f"validator not found at {VALIDATOR}")
    parts = deck_parts([slide_xml(text_box(2, f"Box {i}", f"Slide {i}")) for i in (1, 2)])
    build(parts)
    deck = write_package(tmp_path / "deck.pptx", parts)
    added, copied = tmp_path / "added.pptx", tmp_path / "copied.pptx"
    zn.add_blank_slide_json(str(deck), str(added))
    result = json.loads(zn.duplicate_slide_json(str(deck), str(copied), "ppt/slides/slide1.xml"))
    assert result["slide_part"] == "ppt/slides/slide3.xml"
    assert slide_texts(copied) == ["Slide 1", "Slide 2", "Slide 1"]
    assert len(pptx.Presentation(str(added)).slides) == 3
    assert problems(deck) == {}  # the fixture itself is sound
    assert_adds_no_problem(deck, [added, copied])
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(copied) as after:
        new = [n for n in after.namelist() if n not in before.namelist()]
        # the copy shares what it links to, and brings what belongs to it
        assert len(new) == {"smartart_deck": 8, "tags_deck": 3}.get(build.__name__, 2), new


@pytest.mark.parametrize("call, message", [
    (lambda d, o: zn.delete_slides_json(d, o, []),
     "invalid input: no target slide parts specified for deletion"),
    (lambda d, o: zn.delete_slide_json(d, o, "ppt/slides/slide9.xml"),
     "invalid input: target slide part ppt/slides/slide9.xml was not found in the presentation"),
    (lambda d, o: zn.delete_slides_json(d, o, SLIDES),
     "invalid input: cannot delete all slides; presentation must contain at least one slide"),
    (lambda d, o: zn.duplicate_slide_json(d, o, "ppt/slides/slide9.xml"),
     "invalid input: source slide part ppt/slides/slide9.xml was not found in the presentation"),
    (lambda d, o: zn.add_blank_slide_with_layout_json(d, o, 1),
     "xml text decode error: slide layout index 1 was not found"),
])
def test_errors_leave_no_output(deck, tmp_path, call, message):
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(str(deck), str(out))
    assert str(raised.value) == message
    assert not out.exists()


def test_missing_input(tmp_path):
    with pytest.raises(RuntimeError, match="^io error: "):
        zn.add_blank_slide_json(str(tmp_path / "missing.pptx"), str(tmp_path / "out.pptx"))


PML = "application/vnd.openxmlformats-officedocument.presentationml."


def check_with_validator(deck, *outputs):
    if not VALIDATOR.exists():
        pytest.skip(f"validator not found at {VALIDATOR}")
    assert_adds_no_problem(deck, list(outputs))


def placeholder(name, ph):
    """A layout placeholder with the id="0" that some writers give every shape."""
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="0" name="{name}"/><p:cNvSpPr/><p:nvPr><p:ph {ph}/></p:nvPr>'
            '</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>')


def test_deck_without_slides_takes_slides(tmp_path):
    parts = deck_parts([])
    assert "sldIdLst" not in parts["ppt/presentation.xml"]
    deck = write_package(tmp_path / "empty.pptx", parts)
    first, second = tmp_path / "one.pptx", tmp_path / "two.pptx"
    result = json.loads(zn.add_blank_slide_json(str(deck), str(first)))
    assert (result["slide_part"], result["layout_target"], result["slide_count"]) == (
        "ppt/slides/slide1.xml", "../slideLayouts/slideLayout1.xml", 1)
    zn.add_blank_slide_json(str(first), str(second))
    prs = pptx.Presentation(str(second))
    assert [slide.slide_layout.name for slide in prs.slides] == ["Blank", "Blank"]
    check_with_validator(deck, first, second)


def two_master_parts():
    """No slides; the presentation lists slideMaster2 first, which lists slideLayout3 before slideLayout2."""
    parts = deck_parts([])
    parts["ppt/presentation.xml"] = parts["ppt/presentation.xml"].replace(
        "<p:sldMasterIdLst>", '<p:sldMasterIdLst><p:sldMasterId id="2147483650" r:id="rId3"/>')
    parts["ppt/_rels/presentation.xml.rels"] = relationships_xml([
        ("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ("rId2", "theme", "theme/theme1.xml"),
        ("rId3", "slideMaster", "slideMasters/slideMaster2.xml")])
    parts["ppt/slideMasters/slideMaster2.xml"] = slide_master_xml([(2147483651, "rId3"), (2147483652, "rId1")])
    parts["ppt/slideMasters/_rels/slideMaster2.xml.rels"] = relationships_xml([
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId2", "theme", "../theme/theme1.xml"),
        ("rId3", "slideLayout", "../slideLayouts/slideLayout3.xml")])
    add_override(parts, "ppt/slideMasters/slideMaster2.xml", PML + "slideMaster+xml")
    for number, name in ((2, "Second"), (3, "Listed first")):
        parts[f"ppt/slideLayouts/slideLayout{number}.xml"] = slide_layout_xml(name)
        parts[f"ppt/slideLayouts/_rels/slideLayout{number}.xml.rels"] = relationships_xml(
            [("rId1", "slideMaster", "../slideMasters/slideMaster2.xml")])
        add_override(parts, f"ppt/slideLayouts/slideLayout{number}.xml", PML + "slideLayout+xml")
    return parts


@pytest.mark.parametrize("suffix, main_type", [(".potx", "template.main+xml"), (".pptx", "presentation.main+xml")])
def test_template_takes_the_first_layout_of_its_first_master(tmp_path, suffix, main_type):
    parts = two_master_parts()
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace("presentation.main+xml", main_type)
    deck = write_package(tmp_path / f"in{suffix}", parts)
    out = tmp_path / f"out{suffix}"
    result = json.loads(zn.add_blank_slide_json(str(deck), str(out)))
    assert result["layout_target"] == "../slideLayouts/slideLayout3.xml"
    check_with_validator(deck, out)
    if suffix == ".pptx":  # python-pptx opens presentations only
        prs = pptx.Presentation(str(out))
        assert prs.slides[0].slide_layout == prs.slide_masters[0].slide_layouts[0]
        assert prs.slides[0].slide_layout.name == "Listed first"


def test_layout_that_repeats_ids_gives_unique_ones(tmp_path):
    parts = deck_parts([slide_xml()])
    parts["ppt/slideLayouts/slideLayout1.xml"] = slide_layout_xml("Title and Content", "".join([
        placeholder("Title 1", 'type="title"'), placeholder("Content 2", 'idx="1"'),
        placeholder("Date 3", 'type="dt" idx="10"')]), layout_type="obj")
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    zn.add_blank_slide_json(str(deck), str(out))
    slide = pptx.Presentation(str(out)).slides[1]
    assert [(shape.shape_id, shape.name) for shape in slide.shapes] == [(2, "Title 1"), (3, "Content 2")]
    assert [shape.placeholder_format.idx for shape in slide.placeholders] == [0, 1]
    check_with_validator(deck, out)
