"""The command line, `zandrel` or `python -m zandrel`: one subcommand per
operation, run over many decks (files, folders, glob patterns) in worker
processes, with outputs to files, folders or in place."""

from zandrel.cli.program import main

__all__ = ["main"]
