"""Runs the end-to-end tests whose files match the pattern given, with a picture of the screen
for every failure (harness.ShotOnFailure)."""

import os
import sys
import unittest

import harness

suite = unittest.defaultTestLoader.discover(os.path.dirname(os.path.abspath(__file__)), pattern=sys.argv[1])
result = unittest.TextTestRunner(verbosity=2, resultclass=harness.ShotOnFailure).run(suite)
sys.exit(0 if result.wasSuccessful() else 1)
