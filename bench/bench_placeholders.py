"""add_slide_layout_placeholders_json on the media-heavy deck (its layout
holding a title and a body placeholder) against `cp` of the file: one slide
part is written anew and every other entry is copied raw, so the call must
cost about a copy (at most 1.2x)."""

import json
import pathlib
import tempfile

import pptx

import zandrel_native as zn
from make_decks import ensure_placeholder_deck
from timing import copy_seconds, interleaved_best, report


def run(decks=None):
    media = ensure_placeholder_deck()
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)
        # the result is checked before the time is believed
        out = folder / "checked.pptx"
        record = json.loads(zn.add_slide_layout_placeholders_json(str(media), str(out), 0, 0))
        added = {shape.shape_id for shape in pptx.Presentation(str(out)).slides[0].placeholders}
        assert len(record["shape_ids"]) == 2 and set(record["shape_ids"]) <= added, record
        out.unlink()
        best = interleaved_best(5, {
            "placeholders": lambda target: zn.add_slide_layout_placeholders_json(str(media), str(target), 0, 0),
        }, folder)
    copy = copy_seconds(media)
    report("add_slide_layout_placeholders_json", [
        ("media-heavy deck, layout with placeholders", f"{media.stat().st_size / 1e6:.0f} MB, "
                                                       f"{len(record['shape_ids'])} placeholders added"),
        ("zandrel", f"{best['placeholders']:.3f} s"),
        ("cp", f"{copy:.3f} s"),
        ("zandrel / cp (<= 1.2)", f"{best['placeholders'] / copy:.2f}x"),
    ])


if __name__ == "__main__":
    run()
