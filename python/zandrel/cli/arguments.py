"""The argument parser: one subcommand per row of COMMANDS, each with the
options every subcommand shares."""

import argparse

from zandrel.cli import argument_types
from zandrel.cli.commands import COMMANDS, Command, EditCommand

DESCRIPTION = """\
Reads and edits PowerPoint decks (.pptx, .pptm, .potx) losslessly.

DECKS are files, folders (their decks, not recursive) and glob patterns.
Records are JSON: one deck's is printed as the module gives it, many decks'
as JSON Lines ({"path": ..., "result": ...}). Exit status: 0 when every deck
succeeded, 1 when any failed (each listed on standard error), 2 for usage
errors."""


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="zandrel", description=DESCRIPTION,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command_name", metavar="COMMAND", required=True)
    for command in COMMANDS:
        subparser = commands.add_parser(command.name, help=command.summary, description=command.summary,
                                        epilog=f"example:\n  {command.example}",
                                        formatter_class=argparse.RawDescriptionHelpFormatter)
        command.add_arguments(subparser)
        _add_shared_arguments(subparser, command)
        subparser.set_defaults(command=command, parser=subparser)
    return parser


def _add_shared_arguments(parser: argparse.ArgumentParser, command: Command) -> None:
    parser.add_argument("decks", metavar="DECKS", nargs="+", help="deck files, folders of decks or glob patterns")
    if isinstance(command, EditCommand):
        destination = parser.add_mutually_exclusive_group(required=True)
        destination.add_argument("-o", "--output", metavar="OUT",
                                 help="the edited deck (one deck) or the folder for the edited decks, "
                                      "which keep their file names")
        destination.add_argument("--in-place", action="store_true",
                                 help="replace each deck with its edited copy; a failed deck is left as it was")
    else:
        parser.add_argument("-o", "--output", metavar="OUT",
                            help="write the result to this file (one deck) or into this folder, "
                                 "one <deck stem>.json (or .txt) per deck, instead of printing it")
    parser.add_argument("--jobs", metavar="N", type=argument_types.job_count, default=1,
                        help="decks handled at once, each in a worker process (default: 1)")
    parser.add_argument("--progress", action=argparse.BooleanOptionalAction,
                        help="show a progress bar on standard error for many decks "
                             "(default: when standard error is a terminal)")
