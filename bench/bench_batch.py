"""Edit batches: 1,000 edits (text, run formatting, alignment, geometry) over
200 slides of the XML-heavy deck against python-pptx making the same edits
and saving; 2,000 edits over 400 slides against those 1,000 (the cost must
grow with the edits, not faster); and on the media-heavy deck a batch that
touches 10 slides against replacing a text on every slide, which may not be
faster. Every output is checked before any time is believed."""

import json
import pathlib
import tempfile

import pptx
from pptx.enum.text import PP_ALIGN
from pptx.util import Pt

import zandrel_native as zn
from timing import best_of, interleaved_best, report

EDITS_PER_SLIDE = 5
SIZE = Pt(20)
BOX = (914400, 457200, 2743200, 914400)


def slide_edits(slide_index):
    """Five edits of one slide of the XML-heavy deck (40 text boxes, one
    paragraph of one run each, so run k is in shape k), spread over it."""
    s = slide_index % 7
    x, y, cx, cy = BOX
    return [
        {"type": "set_shape_text", "slide_index": slide_index, "shape_index": s, "replacement": f"Edited {slide_index}"},
        {"type": "set_text_run_bold", "slide_index": slide_index, "run_index": s + 10, "bold": True},
        {"type": "set_text_run_font_size", "slide_index": slide_index, "run_index": s + 20, "size": SIZE},
        {"type": "set_paragraph_properties", "slide_index": slide_index, "shape_index": s + 30, "paragraph_index": 0,
         "set_alignment": True, "alignment": "ctr", "set_level": False, "level": 0},
        {"type": "set_shape_geometry", "slide_index": slide_index, "shape_index": 39, "x_emu": x, "y_emu": y,
         "cx_emu": cx, "cy_emu": cy},
    ]


def batch(slides):
    """The edits of every slide index in `slides`, slide by slide."""
    return [edit for index in slides for edit in slide_edits(index)]


def python_pptx_edits(source, target, slides):
    deck = pptx.Presentation(str(source))
    for index in slides:
        s, shapes = index % 7, deck.slides[index].shapes
        shapes[s].text_frame.text = f"Edited {index}"
        shapes[s + 10].text_frame.paragraphs[0].runs[0].font.bold = True
        shapes[s + 20].text_frame.paragraphs[0].runs[0].font.size = SIZE
        shapes[s + 30].text_frame.paragraphs[0].alignment = PP_ALIGN.CENTER
        shapes[39].left, shapes[39].top, shapes[39].width, shapes[39].height = BOX
    deck.save(str(target))


def edited_state(path, slides):
    """What the edits set, as python-pptx reads it back."""
    deck = pptx.Presentation(str(path))
    state = []
    for index in slides:
        s, shapes = index % 7, deck.slides[index].shapes
        state.append((shapes[s].text_frame.text, shapes[s + 10].text_frame.paragraphs[0].runs[0].font.bold,
                      shapes[s + 20].text_frame.paragraphs[0].runs[0].font.size,
                      shapes[s + 30].text_frame.paragraphs[0].alignment,
                      (shapes[39].left, shapes[39].top, shapes[39].width, shapes[39].height)))
    return state


def apply(deck, edits_json):
    return lambda out: zn.apply_edit_batch_json(str(deck), str(out), edits_json)


def run(decks):
    media, xml = pathlib.Path(decks["media-heavy"]), pathlib.Path(decks["xml-heavy"])
    thousand, two_thousand = range(0, 1000, 5), range(0, 800, 2)
    thousand_json, two_thousand_json = json.dumps(batch(thousand)), json.dumps(batch(two_thousand))
    media_json = json.dumps([{"type": "replace_text_run", "slide_index": i * 100, "run_index": 0,
                              "replacement": f"Page {i * 100 + 1}"} for i in range(10)])
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)

        # results are checked before any timing is believed
        ours, theirs = folder / "ours.pptx", folder / "theirs.pptx"
        result = json.loads(apply(xml, thousand_json)(ours))
        assert (result["edits"], result["replacements"]) == (1000, 1000), result
        theirs_seconds, _ = best_of(1, lambda: python_pptx_edits(xml, theirs, thousand), fresh_output=theirs)
        expected = [(f"Edited {i}", True, SIZE, PP_ALIGN.CENTER, BOX) for i in thousand]
        assert edited_state(ours, thousand) == edited_state(theirs, thousand) == expected
        result = json.loads(apply(xml, two_thousand_json)(ours))
        assert (result["edits"], result["replacements"]) == (2000, 2000), result
        assert edited_state(ours, two_thousand) == [(f"Edited {i}", True, SIZE, PP_ALIGN.CENTER, BOX)
                                                    for i in two_thousand]
        result = json.loads(apply(media, media_json)(ours))
        assert result["replacements"] == 10, result
        assert [s.shapes[0].text_frame.text for s in pptx.Presentation(str(ours)).slides][::100] == [
            f"Page {i * 100 + 1}" for i in range(10)]

        xml_best = interleaved_best(3, {"1000 edits": apply(xml, thousand_json),
                                        "2000 edits": apply(xml, two_thousand_json)}, folder)
        media_best = interleaved_best(5, {
            "batch": apply(media, media_json),
            "replace": lambda out: zn.replace_slide_text_json(str(media), str(out), "Slide", "Page")}, folder)

    report("apply_edit_batch_json", [
        ("xml-heavy deck", f"{xml.stat().st_size / 1e6:.1f} MB, 1000 edits over 200 slides"),
        ("zandrel", f"{xml_best['1000 edits']:.3f} s"),
        ("python-pptx (same edits, save)", f"{theirs_seconds:.3f} s"),
        ("speed-up over python-pptx (>= 50)", f"{theirs_seconds / xml_best['1000 edits']:.1f}x"),
        ("2000 edits over 400 slides", f"{xml_best['2000 edits']:.3f} s"),
        ("2000 / 1000 edits (<= 2.2)", f"{xml_best['2000 edits'] / xml_best['1000 edits']:.2f}x"),
        ("media-heavy deck", f"{media.stat().st_size / 1e6:.0f} MB, batch touching 10 slides"),
        ("batch", f"{media_best['batch']:.3f} s"),
        ("replace_slide_text_json on every slide", f"{media_best['replace']:.3f} s"),
        ("batch / replace (<= 1)", f"{media_best['batch'] / media_best['replace']:.2f}x"),
    ])


if __name__ == "__main__":
    import sys

    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
