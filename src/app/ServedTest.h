#pragma once

#include "base/AnsiString.h"

#include <cstdint>
#include <optional>
#include <vector>

// A test that the school's server serves in place of the test file in the folder: what the test window shows
// at each block, without any correct option, the chosen options handed back and the server's score. The
// start-up sets ServedTestSource when the machine's settings ask for a served test; null, the default, takes
// "Тест.txt" from the folder.
class ServedTest {
public:
    // One block as the test window shows it.
    struct Block {
        std::optional<AnsiString> caption; // none: the caption on display stays
        std::vector<AnsiString> options;
    };
    struct Replay {
        std::vector<Block> blocks; // asked, in order
        std::optional<Block> cutOff; // shown at the end, never asked
        Block afterEnd; // on display at every press of ">>>" after the end
    };
    // The server's figures of a finished test; no per cent, mark or angle for a test without a question line.
    struct Score {
        std::int32_t correct = 0;
        std::int32_t questionLines = 0;
        std::optional<std::int32_t> percent;
        std::optional<std::int32_t> mark;
        std::optional<std::int32_t> pieEndAngle;
    };

    virtual ~ServedTest() = default;
    // The test for the student and class, a new attempt each time. Throws an Exception with the Russian
    // reason when none comes (no lesson open for this PC, the server away or too slow).
    virtual Replay Fetch(const AnsiString &student, const AnsiString &className) = 0;
    // The option chosen at asked block `number` (1, 2, 3...; -1 for none). Never waits.
    virtual void Answer(std::int32_t number, std::int32_t chosen) = 0;
    // The score of the test fetched last once its answers are in; none while the server has not given it (the
    // source then fills the results window in itself when it does).
    virtual std::optional<Score> Verdict() = 0;
};

extern ServedTest *ServedTestSource;
