// A small text-table source used by the text-table suites: one-, three-
// and no-ID strings, placeholders and characters of two and three bytes.
#pragma once

inline constexpr char kSampleTextTableSource[] =
    "# sample\n"
    "@version 7\n"
    "title\tQuiz Time\n"
    "answers\tfirst\tsecond\tthird\n"
    "-\tno id here\n"
    "score\tTeam %1 scored %0!\n"
    "caf\xC3\xA9\tcaf\xC3\xA9 \xE2\x82\xAC\n";
