"""New children of run, paragraph and body properties go where the DrawingML
schema orders them among the children already there (a replaced child takes
its place), so the formatting edits keep a valid slide valid."""

import pytest

from conftest import VALIDATOR, assert_adds_no_problem
from edit_batch_checks import apply_batch, child_names, part_xml, xpath
from fixtures import slide_xml, write_deck

LINE = '<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln>'
GRADIENT = ('<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs>'
            '<a:gs pos="100000"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst></a:gradFill>')
SOLID = '<a:solidFill><a:srgbClr val="000000"/></a:solidFill>'
EXTENSIONS = '<a:extLst><a:ext uri="{C0FFEE00-0000-4000-8000-000000000001}"><x:e xmlns:x="urn:x"/></a:ext></a:extLst>'
WARP = '<a:prstTxWarp prst="textNoShape"><a:avLst/></a:prstTxWarp>'
SCENE = '<a:scene3d><a:camera prst="orthographicFront"/><a:lightRig rig="threePt" dir="t"/></a:scene3d>'


def shape(body_properties="<a:bodyPr/>", paragraph_properties="", run_properties=""):
    return (
        '<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
        '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
        f'<p:txBody>{body_properties}<a:lstStyle/><a:p>{paragraph_properties}<a:r>{run_properties}<a:t>text</a:t>'
        '</a:r></a:p></p:txBody></p:sp>'
    )


RUN = {"slide_index": 0, "run_index": 0}
PARAGRAPH = {"slide_index": 0, "shape_index": 0, "paragraph_index": 0}
UNSET = {"set_bold": False, "set_italic": False, "set_underline": False, "set_size": False, "set_name": False}


def run_patch(**members):
    return {"type": "set_text_run_formatting", **RUN, **UNSET, **members}


def font_patch(**members):
    return {"type": "set_paragraph_font_properties", **PARAGRAPH, **UNSET, **members}


def spacing(**members):
    return {"type": "set_paragraph_properties", **PARAGRAPH, "set_alignment": False, "set_level": False, "level": 0,
            "spacing": members}


def text_frame(**properties):
    return {"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 0, "properties": properties}


RED = {"set_color": True, "color": "FF0000"}
GEORGIA = {"set_name": True, "name": "Georgia"}
POINTS = {"kind": "emu", "value": 76200}
RPR, PPR, DEFRPR, BODYPR = "//a:r/a:rPr", "//a:p/a:pPr", "//a:pPr/a:defRPr", "//p:txBody/a:bodyPr"

# (label, shape markup, edit, element, its children afterwards)
CASES = [
    ("run colour between outline and font",
     shape(run_properties=f'<a:rPr lang="en-US">{LINE}<a:latin typeface="Arial"/></a:rPr>'), run_patch(**RED),
     RPR, ["ln", "solidFill", "latin"]),
    ("run colour in place of a gradient",
     shape(run_properties=f'<a:rPr>{LINE}{GRADIENT}<a:effectLst/><a:latin typeface="Arial"/></a:rPr>'),
     run_patch(**RED), RPR, ["ln", "solidFill", "effectLst", "latin"]),
    ("run font after the fill", shape(run_properties=f'<a:rPr>{SOLID}<a:ea typeface="MS Mincho"/></a:rPr>'),
     {"type": "set_text_run_font_name", **RUN, "name": "Georgia"}, RPR, ["solidFill", "latin", "ea"]),
    ("run font in place of the old one",
     shape(run_properties=f'<a:rPr>{LINE}<a:latin typeface="Arial"/><a:cs typeface="Arial"/></a:rPr>'),
     run_patch(**GEORGIA), RPR, ["ln", "latin", "cs"]),
    ("run colour and font around a highlight",
     shape(run_properties=f'<a:rPr>{LINE}<a:highlight><a:srgbClr val="FFFF00"/></a:highlight>'
                          '<a:cs typeface="Arial"/></a:rPr>'),
     run_patch(**RED, **GEORGIA), RPR, ["ln", "solidFill", "highlight", "latin", "cs"]),
    ("run colour and font into empty properties", shape(run_properties='<a:rPr lang="en-US"/>'),
     run_patch(**RED, **GEORGIA), RPR, ["solidFill", "latin"]),
    ("spacing before bullets", shape(paragraph_properties='<a:pPr><a:buNone/></a:pPr>'),
     spacing(line_spacing={"kind": "multiple", "value": 2}, space_before=POINTS, space_after=POINTS), PPR,
     ["lnSpc", "spcBef", "spcAft", "buNone"]),
    ("space after between line spacing and bullet font",
     shape(paragraph_properties='<a:pPr><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:buFont typeface="Arial"/>'
                                '<a:buChar char="-"/></a:pPr>'),
     spacing(space_after=POINTS), PPR, ["lnSpc", "spcAft", "buFont", "buChar"]),
    ("spacing around a kept space after",
     shape(paragraph_properties='<a:pPr><a:spcAft><a:spcPts val="600"/></a:spcAft><a:buNone/></a:pPr>'),
     spacing(line_spacing=POINTS, space_before=POINTS), PPR, ["lnSpc", "spcBef", "spcAft", "buNone"]),
    ("auto-fit after the text warp", shape(body_properties=f'<a:bodyPr wrap="square">{WARP}{SCENE}</a:bodyPr>'),
     text_frame(set_auto_size=True, auto_size="normAutofit"), BODYPR, ["prstTxWarp", "normAutofit", "scene3d"]),
    ("auto-fit in place of the old one", shape(body_properties=f'<a:bodyPr>{WARP}<a:spAutoFit/><a:flatTx/></a:bodyPr>'),
     text_frame(set_auto_size=True, auto_size="noAutofit"), BODYPR, ["prstTxWarp", "noAutofit", "flatTx"]),
    ("default run properties before the extension list",
     shape(paragraph_properties=f'<a:pPr><a:buNone/>{EXTENSIONS}</a:pPr>'), font_patch(**RED), PPR,
     ["buNone", "defRPr", "extLst"]),
    ("paragraph colour between outline and font",
     shape(paragraph_properties=f'<a:pPr><a:defRPr>{LINE}<a:latin typeface="Arial"/></a:defRPr></a:pPr>'),
     font_patch(**RED), DEFRPR, ["ln", "solidFill", "latin"]),
    ("paragraph font after the fill",
     shape(paragraph_properties=f'<a:pPr><a:defRPr>{SOLID}<a:ea typeface="MS Mincho"/></a:defRPr></a:pPr>'),
     font_patch(**GEORGIA), DEFRPR, ["solidFill", "latin", "ea"]),
    ("paragraph fill type after the outline",
     shape(paragraph_properties=f'<a:pPr><a:defRPr>{LINE}<a:latin typeface="Arial"/></a:defRPr></a:pPr>'),
     font_patch(set_fill_type=True, fill_type="background"), DEFRPR, ["ln", "noFill", "latin"]),
]


@pytest.fixture(scope="module")
def outputs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("child-order")
    deck = write_deck(folder / "deck.pptx", [slide_xml(markup) for _, markup, *_ in CASES])
    done = {}
    for index, (label, _, edit, *_) in enumerate(CASES):
        out = folder / f"case{index}.pptx"
        done[label] = (deck, out, apply_batch(deck, out, [{**edit, "slide_index": index}]))
    return done


@pytest.mark.parametrize("label, element, children", [(c[0], c[3], c[4]) for c in CASES], ids=[c[0] for c in CASES])
def test_new_children_take_their_schema_place(outputs, label, element, children):
    _, out, result = outputs[label]
    slide = part_xml(out, f"ppt/slides/slide{list(outputs).index(label) + 1}.xml")
    found = xpath(slide, element)
    assert len(found) == 1
    assert child_names(found[0]) == children
    assert result["replacements"] > 0


@pytest.mark.skipif(not VALIDATOR.exists(), reason=f"validator not found at {VALIDATOR}")
def test_the_edited_slides_stay_valid(outputs):
    deck = next(iter(outputs.values()))[0]
    assert_adds_no_problem(deck, [out for _, out, _ in outputs.values()])


def test_the_new_children_carry_the_values(outputs):
    """What was written in the places checked above."""
    def slide(label):
        return part_xml(outputs[label][1], f"ppt/slides/slide{list(outputs).index(label) + 1}.xml")

    assert xpath(slide("run colour in place of a gradient"), f"{RPR}/a:solidFill/a:srgbClr/@val") == ["FF0000"]
    assert xpath(slide("run colour in place of a gradient"), f"{RPR}/a:ln/a:solidFill/a:srgbClr/@val") == ["000000"]
    assert xpath(slide("run font in place of the old one"), f"{RPR}/a:latin/@typeface") == ["Georgia"]
    assert xpath(slide("spacing around a kept space after"), f"{PPR}/*/a:spcPts/@val") == ["600", "600", "600"]
    assert xpath(slide("default run properties before the extension list"),
                 f"{DEFRPR}/a:solidFill/a:srgbClr/@val") == ["FF0000"]
