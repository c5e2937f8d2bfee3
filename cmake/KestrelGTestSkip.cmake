# KESTREL_GTEST_SKIP_REGEX: how CTest tells a GoogleTest program that skipped tests from one that
# passed them all. It matches GoogleTest's "[  SKIPPED ] 1 test, listed below:" list only when
# that list ends the output (the note on disabled tests may follow). CTest reports a test as
# skipped whenever its skip pattern matches, even when the program failed, so the pattern must
# not match the output of a failed run: there the failed tests are listed after the skipped ones,
# and a ThreadSanitizer or LeakSanitizer report at exit comes last.
set(KESTREL_GTEST_SKIP_REGEX
    "\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]+\n)*\n?(  YOU HAVE [0-9]+ DISABLED TESTS?\n\n?)?$")
