/*
 * Renders figures as text for people: a value in its field's format, a caption with its symbol,
 * and an English description. FigureText picks the format and sends the fixed-decimal ones through
 * FixedText; the label and shortest forms come from the result formatter.
 */
#include "figuretable.h"

#include <cmath>
#include <cstdio>

#include "resultformat.h"

namespace tavolin {

namespace {

std::string FixedText(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // printf follows LC_NUMERIC; the program's texts always use a decimal point.
    for (char& c : s)
        if (c == ',')
            c = '.';
    return s;
}

}  // namespace

std::string FigureText(const FigureField& field, double value)
{
    switch (field.format) {
    case FigureFormat::Label:
        return FormatResult(value);
    case FigureFormat::Integer:
        // Rounds halves away from zero first: 2.5 gives "3", where "%.0f" alone would usually give
        // "2".
        return FixedText(std::round(value), 0);
    case FigureFormat::Fixed2:
        return FixedText(value, 2);
    case FigureFormat::Fixed1:
        return FixedText(value, 1);
    case FigureFormat::Fixed3:
        return FixedText(value, 3);
    case FigureFormat::Fixed4:
        return FixedText(value, 4);
    case FigureFormat::Significant4: {
        char buf[64];
        // %.4g drops trailing zeros and switches to an exponent when needed: 0.5 stays "0.5",
        // 12346 becomes "1.235e+04".
        std::snprintf(buf, sizeof buf, "%.4g", value);
        std::string s = buf;
        for (char& c : s)
            if (c == ',')
                c = '.';
        return s;
    }
    case FigureFormat::Shortest:
        break;
    }
    return FormatShortest(value);
}

std::string CaptionWithSymbol(const FigureField& field)
{
    std::string caption(field.captionJa);
    if (!field.symbol.empty())
        caption += " (" + std::string(field.symbol) + ")";
    return caption;
}

// An empty symbol, unit or note is left out with its punctuation: Backscatter, which has no unit,
// starts "Backscatter factor (B). From the fit".
std::string DescriptionEn(const FigureField& field)
{
    std::string text(field.captionEn);
    if (!field.symbol.empty())
        text += " (" + std::string(field.symbol) + ")";
    if (!field.unit.empty())
        text += ", " + std::string(field.unit);
    text += ".";
    if (!field.noteEn.empty())
        text += " " + std::string(field.noteEn);
    return text;
}

}  // namespace tavolin
