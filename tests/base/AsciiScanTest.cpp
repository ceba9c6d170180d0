#include "base/AsciiScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PieceScan::Path;

// Every path finds the first byte above 0x7F wherever it stands, in any length of data (the vector paths
// take 64 bytes a step and the rest byte by byte), and reads nothing past the data: the data ends a heap
// block, where the address sanitizer sees any byte read beyond.
TEST(AsciiScan, EveryPathFindsTheFirstHighByteAndReadsNoFurther)
{
    for (Path path : {Path::Plain, Path::Sse2, Path::Avx2}) {
        if (!PieceScan::Available(path))
            continue;
        const AsciiScan::Function run = AsciiScan::For(path);
        for (std::size_t size = 0; size <= 200; ++size) {
            for (std::size_t high = 0; high <= size; ++high) {
                std::vector<char> data(size, 'a');
                if (high < size)
                    data[high] = static_cast<char>(0x80 + high % 0x80);
                if (high + 1 < size)
                    data[high + 1] = '\xFF'; // a later one changes nothing
                ASSERT_EQ(run(data.data(), size), high)
                    << PieceScan::Name(path) << ", size " << size << ", high byte at " << high;
            }
        }
    }
}
