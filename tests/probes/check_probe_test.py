#!/usr/bin/env python3
"""Shows how check_probe.py reads an expected file: the host build is held to the Windows
lines, the run under Wine to the recorded Wine line wherever one follows a Windows line, and a
Wine line that follows no Windows line makes the file invalid."""
import unittest

from check_probe import BadExpectedFile, expected_lines

FILE = "a: 1\nb: Windows\nwine> b: Wine\nc: 3\n"


class ExpectedLines(unittest.TestCase):
    def test_host_build_is_held_to_the_windows_lines(self):
        self.assertEqual(["a: 1\n", "b: Windows\n", "c: 3\n"], expected_lines(FILE, on_wine=False))

    def test_wine_is_held_to_its_recorded_line_in_place_of_the_windows_line(self):
        self.assertEqual(["a: 1\n", "b: Wine\n", "c: 3\n"], expected_lines(FILE, on_wine=True))

    def test_a_file_without_marks_is_the_same_for_both(self):
        plain = "x\ny\n"
        self.assertEqual(expected_lines(plain, on_wine=False), expected_lines(plain, on_wine=True))

    def test_a_wine_line_must_follow_a_windows_line(self):
        for text in ("wine> first\n", "a\nwine> one\nwine> two\n"):
            with self.subTest(text=text), self.assertRaises(BadExpectedFile):
                expected_lines(text, on_wine=False)


if __name__ == "__main__":
    unittest.main()
