"""The command line's reading commands, deck discovery, reporting and usage
errors: records equal to the Python calls', one per deck whatever fails."""

import dataclasses
import importlib
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tomllib

import pytest

import zandrel
import zandrel_native
from conftest import CORPUS, REPO
from fixtures import slide_xml, text_box, write_deck
from zandrel.cli import main
from zandrel.cli.arguments import build_parser
from zandrel.cli.commands import COMMANDS
from zandrel.outline import outline

SAMPLE = REPO / "examples" / "sample.pptx"
MALFORMED = CORPUS / "malformed" / "poi__clusterfuzz-testcase-minimized-POIXSLFFuzzer-6254434927378432.pptx"
SUMMARY_LINE = re.compile(r"^(\d+) decks?: (\d+) done, (\d+) failed in \d+\.\d\d s$")


@dataclasses.dataclass(frozen=True)
class Run:
    code: int
    out: str
    err: str

    def json_lines(self):
        return [json.loads(line) for line in self.out.splitlines()]

    def summary(self):
        """(decks, done, failed) from the summary line, the last on stderr."""
        match = SUMMARY_LINE.match(self.err.splitlines()[-1])
        assert match, self.err
        return tuple(int(group) for group in match.groups())


def run_subprocess(*args, cwd=None):
    """`python -m zandrel ARGS` with this process's zandrel and native module."""
    folders = [pathlib.Path(zandrel_native.__file__).parent, pathlib.Path(zandrel.__file__).parent.parent]
    path = os.pathsep.join([*map(str, folders), os.environ.get("PYTHONPATH", "")])
    done = subprocess.run([sys.executable, "-m", "zandrel", *map(str, args)], capture_output=True, text=True,
                          cwd=cwd, env={**os.environ, "PYTHONPATH": path})
    return Run(done.returncode, done.stdout, done.stderr)


def run_main(capsys, *args):
    """zandrel.cli.main(ARGS) in this process; argparse's exits give their status."""
    try:
        code = main([str(arg) for arg in args])
    except SystemExit as exit:
        code = exit.code
    captured = capsys.readouterr()
    return Run(code, captured.out, captured.err)


def python_result(call, *args):
    """What the Python call gives: ("ok", text) or ("error", its message)."""
    try:
        return "ok", call(*args)
    except RuntimeError as error:
        return "error", str(error)


def slide_count(deck):
    try:
        return zandrel.summarize_presentation(str(deck))["slide_count"]
    except RuntimeError:
        return None


@pytest.fixture(scope="module")
def corpus_folder(tmp_path_factory):
    """A folder of the four smallest three-slide corpus decks (a .pptm among
    them, names with spaces) and a malformed one; beside them a text file and
    a subfolder with a deck, which a folder's decks leave out."""
    if not CORPUS.is_dir():
        pytest.skip(f"corpus not found at {CORPUS}")
    folder = tmp_path_factory.mktemp("corpus")
    decks = sorted(CORPUS.glob("*.pp*"), key=lambda deck: deck.stat().st_size)
    for deck in [deck for deck in decks if slide_count(deck) == 3][:4] + [MALFORMED]:
        shutil.copyfile(deck, folder / deck.name)
    (folder / "notes.txt").write_text("not a deck", encoding="utf-8")
    (folder / "nested").mkdir()
    shutil.copyfile(SAMPLE, folder / "nested" / "sample.pptx")
    return folder


def folder_decks(folder):
    return sorted(str(deck) for deck in folder.iterdir() if deck.suffix in (".pptx", ".pptm"))


# (arguments after the command name, the Python call it stands for, suffix of its -o files)
READ_CASES = {
    "inspect": ([], zandrel.inspect_package_json, ".json"),
    "summary": ([], zandrel.summarize_presentation_json, ".json"),
    "summary --text": (["--text"], lambda deck: "\n".join(outline(deck)), ".txt"),
}
read_cases = pytest.mark.parametrize("command", READ_CASES)


def read_argv(command, *decks):
    extra, _, _ = READ_CASES[command]
    return [command.split()[0], *extra, *map(str, decks)]


@read_cases
def test_one_deck_prints_the_python_call_text(command):
    run = run_subprocess(*read_argv(command, SAMPLE))
    assert (run.code, run.err) == (0, "")
    assert run.out == READ_CASES[command][1](str(SAMPLE)) + "\n"


@read_cases
def test_one_deck_to_a_file(command, tmp_path, capsys):
    output = tmp_path / "record"
    run = run_main(capsys, *read_argv(command, SAMPLE), "-o", output)
    assert (run.code, run.out, run.err) == (0, "", "")
    assert output.read_text(encoding="utf-8") == READ_CASES[command][1](str(SAMPLE)) + "\n"


@read_cases
def test_a_folder_gives_json_lines_and_lists_its_failures(command, corpus_folder, capsys):
    run = run_main(capsys, *read_argv(command, corpus_folder))
    call = READ_CASES[command][1]
    expected = {deck: python_result(call, deck) for deck in folder_decks(corpus_folder)}
    failed = {deck: message for deck, (kind, message) in expected.items() if kind == "error"}
    assert failed, "the folder holds a malformed deck"
    assert run.code == 1
    if command == "summary --text":
        blocks = [f"== {deck} ==\n{text}\n" for deck, (kind, text) in expected.items() if kind == "ok"]
        assert run.out == "".join(blocks)
    else:
        assert run.json_lines() == [{"path": deck, "result": json.loads(text)}
                                    for deck, (kind, text) in expected.items() if kind == "ok"]
    assert run.err.splitlines()[:-1] == [f"{deck}: {message}" for deck, message in failed.items()]
    assert run.summary() == (len(expected), len(expected) - len(failed), len(failed))


@read_cases
def test_a_folder_to_a_folder_one_file_per_deck(command, corpus_folder, tmp_path, capsys):
    _, call, suffix = READ_CASES[command]
    run = run_main(capsys, *read_argv(command, corpus_folder), "-o", tmp_path / "records", "--jobs", "2")
    assert (run.code, run.out) == (1, "")
    written = {}
    for deck in folder_decks(corpus_folder):
        kind, text = python_result(call, deck)
        if kind == "ok":
            written[pathlib.Path(deck).stem + suffix] = text + "\n"
    assert {path.name: path.read_text(encoding="utf-8") for path in (tmp_path / "records").iterdir()} == written


def test_an_output_ending_in_a_slash_is_a_folder_even_for_one_deck(tmp_path, capsys):
    run = run_main(capsys, "inspect", SAMPLE, "-o", f"{tmp_path / 'records'}/")
    assert run.code == 0
    assert (tmp_path / "records" / "sample.json").read_text(encoding="utf-8") == \
        zandrel.inspect_package_json(str(SAMPLE)) + "\n"


def test_jobs_give_the_same_output_as_one_process(corpus_folder, capsys):
    one, two = (run_main(capsys, "summary", corpus_folder, "--jobs", jobs) for jobs in ("1", "2"))
    assert one.out == two.out and len(one.json_lines()) == 4
    assert one.err.splitlines()[:-1] == two.err.splitlines()[:-1]


@pytest.fixture
def deck_names(tmp_path):
    """Decks of 1, 2 and 3 slides in a folder, with a subfolder deck and a
    file of another kind; the names as the command line gets them."""
    for count in (1, 2, 3):
        slides = [slide_xml(text_box(2, "Title", f"slide {n}")) for n in range(count)]
        write_deck(tmp_path / f"deck{count}.pptx", slides)
    (tmp_path / "sub").mkdir()
    write_deck(tmp_path / "sub" / "deep.pptx")
    (tmp_path / "deck.txt").write_text("no deck", encoding="utf-8")
    return tmp_path


# (names relative to the folder, decks that run in order or the failure of a name)
DISCOVERY_CASES = [
    (["."], ["./deck1.pptx", "./deck2.pptx", "./deck3.pptx"]),
    (["deck3.pptx", "deck1.pptx"], ["deck3.pptx", "deck1.pptx"]),
    (["deck[23].pptx"], ["deck2.pptx", "deck3.pptx"]),
    (["*/*.pptx", "deck1.pptx"], ["sub/deep.pptx", "deck1.pptx"]),
    (["gone.pptx", "deck1.pptx"], [("gone.pptx", "no such file or folder"), "deck1.pptx"]),
    (["*.ppsx", "deck2.pptx"], [("*.ppsx", "matches no file"), "deck2.pptx"]),
    (["sub/..", "empty"], ["sub/../deck1.pptx", "sub/../deck2.pptx", "sub/../deck3.pptx",
                           ("empty", "folder holds no .pptx, .pptm or .potx file")]),
]


@pytest.mark.parametrize("names, expected", DISCOVERY_CASES)
def test_names_expand_to_decks_and_unmatched_names_fail(names, expected, deck_names, monkeypatch, capsys):
    (deck_names / "empty").mkdir()
    monkeypatch.chdir(deck_names)
    run = run_main(capsys, "inspect", *names)
    assert [line["path"] for line in run.json_lines()] == [name for name in expected if isinstance(name, str)]
    failures = [f"{name}: {message}" for name, message in (item for item in expected if isinstance(item, tuple))]
    assert run.err.splitlines()[:-1] == failures
    assert run.code == (1 if failures else 0)
    assert run.summary() == (len(expected), len(expected) - len(failures), len(failures))


def test_a_quoted_pattern_of_one_deck_still_prints_json_lines(deck_names, capsys):
    run = run_main(capsys, "inspect", deck_names / "deck1.*")
    assert [line["path"] for line in run.json_lines()] == [str(deck_names / "deck1.pptx")]


def test_a_missing_deck_alone_fails_with_its_name(tmp_path, capsys):
    run = run_main(capsys, "summary", tmp_path / "gone.pptx")
    assert (run.code, run.out) == (1, "")
    assert run.err.splitlines()[0] == f"{tmp_path / 'gone.pptx'}: no such file or folder"
    assert run.summary() == (1, 0, 1)


@pytest.mark.parametrize("forced, shown", [("--progress", True), ("--no-progress", False)])
def test_progress_bar_goes_to_stderr_only(forced, shown, deck_names, capsys):
    run = run_main(capsys, "inspect", deck_names, forced)
    assert len(run.json_lines()) == 3  # stdout holds nothing else
    assert ("3/3" in run.err) == shown
    assert run.summary() == (3, 3, 0)


def test_one_deck_has_no_progress_bar_or_summary(capsys):
    run = run_main(capsys, "inspect", SAMPLE, "--progress")
    assert (run.code, run.err) == (0, "")


@pytest.mark.parametrize("command", COMMANDS, ids=lambda command: command.name)
def test_help_of_each_command_ends_with_a_working_example(command, tmp_path, monkeypatch, capsys):
    run = run_main(capsys, command.name, "--help")
    assert run.code == 0
    assert run.out.endswith(f"example:\n  {command.example}\n")
    monkeypatch.chdir(tmp_path)
    (tmp_path / "edits.json").write_text("[]", encoding="utf-8")  # the batch example's edits are read as it parses
    program, *argv = shlex.split(command.example)
    assert program == "zandrel"
    assert build_parser().parse_args(argv).command is command


def test_console_script_names_main_and_the_module_runs_it():
    with open(REPO / "pyproject.toml", "rb") as handle:
        module, _, function = tomllib.load(handle)["project"]["scripts"]["zandrel"].partition(":")
    assert getattr(importlib.import_module(module), function) is main
    run = run_subprocess("--help")
    assert run.code == 0 and run.out.startswith("usage: zandrel [-h] COMMAND")


# (arguments, part of the message argparse prints on stderr)
USAGE_ERRORS = [
    ([], "required: COMMAND"),
    (["convert", "deck.pptx"], "invalid choice: 'convert'"),
    (["inspect"], "required: DECKS"),
    (["inspect", "deck.pptx", "--jobs", "0"], "at least 1, not '0'"),
    (["replace", "a", "b", "deck.pptx"], "one of the arguments -o/--output --in-place is required"),
    (["replace", "a", "b", "deck.pptx", "-o", "x.pptx", "--in-place"], "not allowed with argument"),
    (["delete-slides", "deck.pptx", "--in-place"], "required: --slides"),
    (["delete-slides", "deck.pptx", "--slides", "1,x", "--in-place"], "0-based indices separated by commas"),
    (["duplicate-slide", "deck.pptx", "--slide", "-1", "--in-place"], "expected a 0-based index, not '-1'"),
    (["add-slide", "deck.pptx", "--layout", "one", "--in-place"], "expected a 0-based index, not 'one'"),
    (["reorder", "deck.pptx", "--order", "0,0,1", "--in-place"], "not a new order of slides"),
    (["reorder", "deck.pptx", "--order", "1,2", "--in-place"], "each index from 0 to 1 once"),
    (["batch", "missing-edits.json", "deck.pptx", "--in-place"], "cannot read missing-edits.json"),
]


@pytest.mark.parametrize("argv, message", USAGE_ERRORS, ids=[" ".join(argv) or "nothing" for argv, _ in USAGE_ERRORS])
def test_usage_errors_exit_2(argv, message, capsys):
    run = run_main(capsys, *argv)
    assert run.code == 2 and run.out == ""
    assert message in run.err


def test_usage_error_from_a_subprocess_exits_2():
    run = run_subprocess("reorder", SAMPLE, "--order", "0,0", "--in-place")
    assert run.code == 2 and "usage: zandrel reorder" in run.err and "not a new order of slides" in run.err


def test_records_of_many_decks_into_a_file_are_refused(deck_names, capsys):
    (deck_names / "out.json").write_text("", encoding="utf-8")
    run = run_main(capsys, "inspect", deck_names, "-o", deck_names / "out.json")
    assert run.code == 2 and "is a file, but the outputs of many decks go into a folder" in run.err
