"""The command line's edits: outputs byte-identical to the Python calls',
records passed through, in-place edits that replace a deck only when they
succeed, and the same outputs from worker processes."""

import json
import os
import shutil
import stat

import pytest

import zandrel
from test_cli import (  # noqa: F401 (corpus_folder is a fixture)
    MALFORMED, SAMPLE, corpus_folder, folder_decks, python_result, run_main, run_subprocess
)
from fixtures import slide_xml, text_box, write_deck

EDITS = [{"type": "set_shape_text", "slide_index": 0, "shape_index": 0, "replacement": "Q3 results"}]

# name: (arguments after the deck, "{edits}" standing for the edits file;
#        the Python call given the deck, the output and the slide parts in presentation order)
EDIT_CASES = {
    "replace": (["replace", "Quarterly", "Annual"],
                lambda deck, out, parts: zandrel.replace_slide_text_json(deck, out, "Quarterly", "Annual")),
    "delete-slides": (["delete-slides", "--slides", "0,2"],
                      lambda deck, out, parts: zandrel.delete_slides_json(deck, out, [parts[0], parts[2]])),
    "duplicate-slide": (["duplicate-slide", "--slide", "0"],
                        lambda deck, out, parts: zandrel.duplicate_slide_json(deck, out, parts[0])),
    "add-slide": (["add-slide"], lambda deck, out, parts: zandrel.add_blank_slide_json(deck, out)),
    "add-slide --layout": (["add-slide", "--layout", "0"],
                           lambda deck, out, parts: zandrel.add_blank_slide_with_layout_json(deck, out, 0)),
    "reorder": (["reorder", "--order", "2,0,1"],
                lambda deck, out, parts: zandrel.apply_edit_batch_json(
                    deck, out, json.dumps([{"type": "reorder_slides", "slide_indices": [2, 0, 1]}]))),
    "batch": (["batch", "{edits}"],
              lambda deck, out, parts: zandrel.apply_edit_batch_json(deck, out, json.dumps(EDITS))),
}
edit_cases = pytest.mark.parametrize("case", EDIT_CASES)

# The sample deck with its slides put in the order slide3, slide1, slide2, so
# that an index is not a part's number.
REORDERED_PARTS = ["ppt/slides/slide3.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"]


@pytest.fixture(scope="module")
def reordered(tmp_path_factory):
    deck = tmp_path_factory.mktemp("reordered") / "reordered.pptx"
    zandrel.apply_edit_batch_json(str(SAMPLE), str(deck),
                                  json.dumps([{"type": "reorder_slides", "slide_indices": [2, 0, 1]}]))
    assert [slide["part"] for slide in zandrel.summarize_presentation(str(deck))["slides"]] == REORDERED_PARTS
    return deck


@pytest.fixture
def edits_file(tmp_path):
    path = tmp_path / "edits.json"
    path.write_text(json.dumps(EDITS), encoding="utf-8")
    return path


def edit_argv(case, edits_file, *decks):
    arguments, _ = EDIT_CASES[case]
    command, *options = [str(edits_file) if argument == "{edits}" else argument for argument in arguments]
    return [command, *options, *map(str, decks)]


def expected_edit(case, deck, output, parts=None):
    """The Python call's result on the deck: ("ok", record) or ("error", message).
    Without ``parts`` they come from the deck's summary, as the command line
    takes them (so a deck whose summary fails fails with its message)."""
    def call():
        slide_parts = parts or [slide["part"] for slide in zandrel.summarize_presentation(str(deck))["slides"]]
        return EDIT_CASES[case][1](str(deck), str(output), slide_parts)
    return python_result(call)


def record_for(record_text, old_path, new_path):
    return record_text.replace(json.dumps(str(old_path)), json.dumps(str(new_path)))


@edit_cases
def test_one_deck_to_a_file_as_the_python_call(case, reordered, edits_file, tmp_path, capsys):
    kind, record = expected_edit(case, reordered, tmp_path / "python.pptx", REORDERED_PARTS)
    assert kind == "ok", record
    run = run_main(capsys, *edit_argv(case, edits_file, reordered), "-o", tmp_path / "cli.pptx")
    assert (run.code, run.err) == (0, "")
    assert run.out == record_for(record, tmp_path / "python.pptx", tmp_path / "cli.pptx") + "\n"
    assert (tmp_path / "cli.pptx").read_bytes() == (tmp_path / "python.pptx").read_bytes()


@edit_cases
def test_in_place_replaces_the_deck_with_the_python_output(case, reordered, edits_file, tmp_path, capsys):
    _, record = expected_edit(case, reordered, tmp_path / "python.pptx", REORDERED_PARTS)
    folder = tmp_path / "decks"
    folder.mkdir()
    deck = folder / "deck.pptx"
    shutil.copyfile(reordered, deck)
    deck.chmod(0o640)
    run = run_main(capsys, *edit_argv(case, edits_file, deck), "--in-place")
    assert (run.code, run.err) == (0, "")
    assert run.out == record_for(record, tmp_path / "python.pptx", deck) + "\n"
    assert deck.read_bytes() == (tmp_path / "python.pptx").read_bytes()
    assert stat.S_IMODE(deck.stat().st_mode) == 0o640
    assert os.listdir(folder) == ["deck.pptx"]  # no temporary file left


@edit_cases
def test_a_folder_into_a_folder_as_the_python_calls_whatever_the_jobs(case, corpus_folder, edits_file, tmp_path,
                                                                      capsys):
    (tmp_path / "python").mkdir()
    expected = {deck: expected_edit(case, deck, tmp_path / "python" / os.path.basename(deck))
                for deck in folder_decks(corpus_folder)}
    failed = {deck: message for deck, (kind, message) in expected.items() if kind == "error"}
    argv = edit_argv(case, edits_file, corpus_folder)
    # one process here, two workers under `python -m zandrel`
    runs = {"1": run_main(capsys, *argv, "-o", tmp_path / "jobs1", "--jobs", "1"),
            "2": run_subprocess(*argv, "-o", tmp_path / "jobs2", "--jobs", "2")}
    for jobs, run in runs.items():
        assert run.code == 1, "the malformed deck fails"
        assert run.summary() == (len(expected), len(expected) - len(failed), len(failed))
        assert run.json_lines() == [
            {"path": deck, "result": json.loads(record_for(text, tmp_path / "python" / os.path.basename(deck),
                                                           tmp_path / f"jobs{jobs}" / os.path.basename(deck)))}
            for deck, (kind, text) in expected.items() if kind == "ok"
        ]
        assert run.err.splitlines()[:-1] == [f"{deck}: {message}" for deck, message in failed.items()]
        written = sorted(os.listdir(tmp_path / f"jobs{jobs}"))
        assert written == sorted(os.listdir(tmp_path / "python"))
        for name in written:
            assert (tmp_path / f"jobs{jobs}" / name).read_bytes() == (tmp_path / "python" / name).read_bytes()


@pytest.fixture
def mixed_folder(tmp_path):
    """The sample deck (three slides), a two-slide deck and a malformed deck."""
    folder = tmp_path / "mixed"
    folder.mkdir()
    shutil.copyfile(SAMPLE, folder / "a-sample.pptx")
    write_deck(folder / "b-two.pptx", [slide_xml(text_box(2, "Title", f"slide {n}")) for n in range(2)])
    if MALFORMED.is_file():
        shutil.copyfile(MALFORMED, folder / "c-malformed.pptx")
    return folder


# (edit, the message of the deck it fails on, after the temporary file beside
# the deck was made); the malformed deck fails as the Python call does
IN_PLACE_FAILURES = [
    ("delete-slides", "slide index 2 is out of range: the deck has 2 slides"),
    ("reorder", "invalid input: edit 0 (reorder_slides): slide order has 3 entries for 2 slides"),
]


@pytest.mark.parametrize("case, message", IN_PLACE_FAILURES, ids=[case for case, _ in IN_PLACE_FAILURES])
def test_in_place_failure_leaves_the_deck_untouched(case, message, mixed_folder, edits_file, tmp_path, capsys):
    before = {path.name: (path.read_bytes(), path.stat().st_mtime_ns) for path in mixed_folder.iterdir()}
    expected = {path.name: expected_edit(case, path, tmp_path / f"python-{path.name}")
                for path in mixed_folder.iterdir() if path.name != "b-two.pptx"}
    run = run_main(capsys, *edit_argv(case, edits_file, mixed_folder), "--in-place", "--jobs", "2")
    assert run.code == 1
    after = {path.name: (path.read_bytes(), path.stat().st_mtime_ns) for path in mixed_folder.iterdir()}
    assert sorted(after) == sorted(before), "no temporary file is left"
    assert after["a-sample.pptx"][0] == (tmp_path / "python-a-sample.pptx").read_bytes()
    failures = {name: after[name] == before[name] for name in before if name != "a-sample.pptx"}
    assert failures == {name: True for name in failures}, "failed decks are untouched"
    expected_messages = [f"{mixed_folder / 'b-two.pptx'}: {message}"]
    if "c-malformed.pptx" in expected:
        kind, malformed_message = expected["c-malformed.pptx"]
        assert kind == "error"
        expected_messages.append(f"{mixed_folder / 'c-malformed.pptx'}: {malformed_message}")
    assert run.err.splitlines()[:-1] == expected_messages


def test_in_place_through_a_link_edits_the_deck_it_points_at(tmp_path, capsys):
    deck = tmp_path / "deck.pptx"
    shutil.copyfile(SAMPLE, deck)
    link = tmp_path / "link.pptx"
    link.symlink_to(deck)
    run = run_main(capsys, "add-slide", link, "--in-place")
    assert run.code == 0 and json.loads(run.out)["path"] == str(link)
    assert link.is_symlink()
    assert zandrel.summarize_presentation(str(deck))["slide_count"] == 4


def test_edited_decks_keep_their_names_in_the_output_folder(tmp_path, capsys):
    for name in ("one.pptx", "two.pptm"):
        shutil.copyfile(SAMPLE, tmp_path / name)
    run = run_main(capsys, "add-slide", tmp_path / "one.pptx", tmp_path / "two.pptm", "-o", tmp_path / "out")
    assert run.code == 0
    assert sorted(os.listdir(tmp_path / "out")) == ["one.pptx", "two.pptm"]
    assert [line["result"]["path"] for line in run.json_lines()] == \
        [str(tmp_path / "out" / "one.pptx"), str(tmp_path / "out" / "two.pptm")]


# (arguments after "add-slide", with {d} the decks' folder; part of the message)
REFUSED_OUTPUTS = [
    (["{d}/a.pptx", "-o", "{d}/a.pptx"], "output {d}/a.pptx is the input deck {d}/a.pptx"),
    (["{d}/a.pptx", "-o", "{d}/sub/../a.pptx"], "is the input deck {d}/a.pptx"),
    (["{d}/a.pptx", "{d}/b.pptx", "-o", "{d}"], "output {d}/a.pptx is the input deck {d}/a.pptx"),
    (["{d}/a.pptx", "{d}/sub/a.pptx", "-o", "{d}/out"], "{d}/a.pptx and {d}/sub/a.pptx would both be written to"),
    (["{d}/a.pptx", "{d}/sub/../a.pptx", "--in-place"], "deck {d}/sub/../a.pptx is named twice"),
]


@pytest.mark.parametrize("arguments, message", REFUSED_OUTPUTS)
def test_outputs_over_inputs_or_shared_are_refused_before_anything_runs(arguments, message, tmp_path, capsys):
    (tmp_path / "sub").mkdir()
    for deck in ("a.pptx", "b.pptx", "sub/a.pptx"):
        shutil.copyfile(SAMPLE, tmp_path / deck)
    run = run_main(capsys, "add-slide", *[argument.format(d=tmp_path) for argument in arguments])
    assert run.code == 2 and run.out == ""
    assert message.format(d=tmp_path) in run.err
    assert all(path.read_bytes() == SAMPLE.read_bytes() for path in tmp_path.rglob("*.pptx"))
    assert not (tmp_path / "out").exists()
