#pragma once

#include <string>
#include <vector>

namespace tavolin {

// The records are made by a GCC build on a processor that runs the emission kernel's x86-64-v3
// code. Another compiler (clang contracts and folds floating-point expressions its own way) or
// the kernel's baseline code gives the same calls and texts with numbers that differ in their
// last bits; such a build compares the records closely instead of exactly.
enum class RecordComparison {
    Exact,  // byte for byte
    Close,  // every text the same, every number within kCloseTolerance, grid digests not compared
};

// Relative. The emission kernel's two codes each agree with the term-by-term sums within
// 2.5e-13; clang's build and GCC's differ by up to 4e-15 (December 2026).
inline constexpr double kCloseTolerance = 1e-12;

// Exact when this program was compiled by the compiler the records are made with and the
// kernel runs the code they were made with (`recordedKernel`, e.g. "x86-64-v3").
RecordComparison ComparisonFor(const std::string& recordedKernel);

// Says which comparison applies and why, in one line.
std::string DescribeComparison(RecordComparison comparison, const std::string& recordedKernel);

// Whether a line of this build matches the recorded one. Close: the lines are read side by
// side; numbers (decimal or hexadecimal floating point, as %a writes them) must agree within
// kCloseTolerance relative, 16-digit hexadecimal digests are skipped, everything else must be
// the same character for character.
bool LinesMatch(const std::string& recorded, const std::string& now, RecordComparison comparison);

// The fields of one tab-separated line of a case table or a record; a line without a tab is
// one field.
std::vector<std::string> TabFields(const std::string& line);

}  // namespace tavolin
