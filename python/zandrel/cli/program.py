"""The command line's main function: parse, find the decks, plan the
outputs, run, report."""

import argparse
import sys
import time
from collections.abc import Sequence

from zandrel.cli.arguments import build_parser
from zandrel.cli.commands import EditCommand, ReadCommand
from zandrel.cli.decks import find_decks, names_many_decks
from zandrel.cli.outputs import UsageError, planned_outputs, refuse_shared_targets
from zandrel.cli.reporting import print_failures_and_summary, print_records
from zandrel.cli.running import run_decks
from zandrel.cli.tasks import EditTask, ReadTask


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command line on ``argv`` (default: the process's arguments)
    and returns the exit status: 0 when every deck succeeded, 1 when any
    failed. Usage errors exit with status 2, as argparse does."""
    args = build_parser().parse_args(argv)
    decks = find_decks(args.decks)
    many = names_many_decks(args.decks)
    try:
        task = _task(args, [deck.path for deck in decks if deck.missing is None], many)
    except UsageError as error:
        args.parser.error(str(error))

    started = time.monotonic()
    progress = len(decks) > 1 and (sys.stderr.isatty() if args.progress is None else args.progress)
    outcomes = run_decks(task, decks, args.jobs, progress)
    if isinstance(task, EditTask) or task.outputs is None:
        print_records(outcomes, many, task.writes_json, sys.stdout)
    print_failures_and_summary(outcomes, time.monotonic() - started, sys.stderr)
    return 0 if all(outcome.ok for outcome in outcomes) else 1


def _task(args: argparse.Namespace, found: list[str], many: bool) -> EditTask | ReadTask:
    """The work for each deck, with its outputs checked and their folder made."""
    command: EditCommand | ReadCommand = args.command
    if isinstance(command, EditCommand):
        if args.in_place:
            refuse_shared_targets([(deck, deck) for deck in found])
            return EditTask(command.operation(args), outputs=None)
        return EditTask(command.operation(args), planned_outputs(found, args.output, many, suffix=None))
    operation = command.operation(args)
    if args.output is None:
        return ReadTask(operation, outputs=None)
    suffix = ".json" if operation.writes_json else ".txt"
    return ReadTask(operation, planned_outputs(found, args.output, many, suffix))
