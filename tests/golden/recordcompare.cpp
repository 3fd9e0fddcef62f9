#include "recordcompare.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "emissionkernel.h"

namespace tavolin {

namespace {

#if defined(__clang__) || !defined(__GNUC__)
constexpr bool kRecordingCompiler = false;
constexpr const char* kCompiler = "not GCC";
#else
constexpr bool kRecordingCompiler = true;
constexpr const char* kCompiler = "GCC";
#endif

bool IsHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); }

// Where a word ends: a digest stands between these (or the line's ends).
bool IsBoundary(const std::string& s, std::size_t k)
{
    return k >= s.size() || std::string_view(" =,;:]}\"").find(s[k]) != std::string_view::npos;
}

// A grid digest: sixteen lower-case hexadecimal digits standing alone, at k.
bool DigestAt(const std::string& s, std::size_t k)
{
    if (k > 0 && !IsBoundary(s, k - 1) && s[k - 1] != '[' && s[k - 1] != '{')
        return false;
    if (k + 16 > s.size())
        return false;
    for (std::size_t j = k; j < k + 16; ++j)
        if (!IsHex(s[j]))
            return false;
    return IsBoundary(s, k + 16);
}

// Past " bytes:N" at k, where a digest's text gives its length; else k.
std::size_t SkipLength(const std::string& s, std::size_t k)
{
    constexpr std::string_view kBytes = " bytes:";
    if (s.compare(k, kBytes.size(), kBytes) != 0)
        return k;
    k += kBytes.size();
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
        ++k;
    return k;
}

// The length of the number starting at k (0 when none does), read in the "C" locale, and its value.
std::size_t NumberAt(const std::string& s, std::size_t k, double& value)
{
    const char c = s[k];
    const bool sign = c == '-' || c == '+';
    const std::size_t d = sign ? k + 1 : k;
    if (d >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[d])) || s[d] == '.'))
        return 0;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    value = strtod_l(s.c_str() + k, &end, cLocale);
    return static_cast<std::size_t>(end - (s.c_str() + k));
}

bool Close(double a, double b)
{
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return true;
    return std::fabs(a - b) <= kCloseTolerance * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

RecordComparison ComparisonFor(const std::string& recordedKernel)
{
    return kRecordingCompiler && recordedKernel == EmissionKernelTarget() ? RecordComparison::Exact
                                                                         : RecordComparison::Close;
}

std::string DescribeComparison(RecordComparison comparison, const std::string& recordedKernel)
{
    if (comparison == RecordComparison::Exact)
        return "compared byte for byte";
    return std::string("recorded by GCC with the kernel's ") + recordedKernel + " code, this build is " + kCompiler +
           " running its " + EmissionKernelTarget() + " code: numbers compared within 1e-12, digests not";
}

bool LinesMatch(const std::string& recorded, const std::string& now, RecordComparison comparison)
{
    if (recorded == now)
        return true;
    if (comparison == RecordComparison::Exact)
        return false;
    std::size_t i = 0, j = 0;
    while (i < recorded.size() && j < now.size()) {
        if (DigestAt(recorded, i) && DigestAt(now, j)) {
            // The length of a text that goes with its digest goes with it: the shortest forms
            // of its numbers may be longer or shorter.
            i = SkipLength(recorded, i + 16);
            j = SkipLength(now, j + 16);
            continue;
        }
        // A number starts only where a word does not go on: Label17 is a name, not 17.
        const bool wordBefore = i > 0 && std::isalpha(static_cast<unsigned char>(recorded[i - 1]));
        double a = 0, b = 0;
        const std::size_t na = wordBefore ? 0 : NumberAt(recorded, i, a);
        const std::size_t nb = wordBefore ? 0 : NumberAt(now, j, b);
        if (na > 0 && nb > 0) {
            if (!Close(a, b))
                return false;
            i += na;
            j += nb;
            continue;
        }
        if (recorded[i] != now[j])
            return false;
        ++i;
        ++j;
    }
    return i == recorded.size() && j == now.size();
}

std::vector<std::string> TabFields(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

}  // namespace tavolin
