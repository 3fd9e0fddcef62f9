#include "datafiles.h"

#include "fieldreader.h"
#include "physicalconstants.h"
#include "resultformat.h"

namespace tavolin {

namespace {

// The field as quoted in a message: at most 40 characters, so that a runaway field does not
// swamp the message box, and only displayable text: a control byte, or a byte that is not
// part of valid UTF-8 (a binary, UTF-16 or Shift-JIS file), is shown as \xNN.
std::string Quote(std::string_view field)
{
    constexpr std::size_t kMaxCharacters = 40;
    std::string s = "\"";
    std::size_t characters = 0;
    std::size_t k = 0;
    const auto escape = [&](unsigned char c) {
        static const char* hex = "0123456789ABCDEF";
        s += "\\x";
        s.push_back(hex[c >> 4]);
        s.push_back(hex[c & 0xF]);
    };
    while (k < field.size() && characters < kMaxCharacters) {
        const auto c = static_cast<unsigned char>(field[k]);
        ++characters;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                escape(c);
            else
                s.push_back(static_cast<char>(c));
            ++k;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, cp = c & 0x07, least = 0x10000;
        }
        bool valid = length > 0 && k + length <= field.size();
        for (std::size_t j = 1; valid && j < length; ++j) {
            const auto d = static_cast<unsigned char>(field[k + j]);
            valid = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        valid = valid && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp >= 0xA0;
        if (valid) {
            s.append(field.substr(k, length));
            k += length;
        } else {
            escape(c);
            ++k;
        }
    }
    if (k < field.size())
        s += "…";
    return s + "\"";
}

// Reads `count` fields into `values`, or reports why not.
std::optional<DataFileError> ReadFields(FieldReader& reader, const std::string& fileName, int count,
                                        double* values, int* lines)
{
    for (int n = 1; n <= count; ++n) {
        double v = 0;
        switch (reader.Next(v)) {
        case FieldReader::Status::Ok:
            values[n - 1] = v;
            lines[n - 1] = reader.Line();
            break;
        case FieldReader::Status::End:
            return DataFileError{fileName,
                                 "ファイルが途中で終わっています（数値が " + std::to_string(count) +
                                     " 個必要ですが、" + std::to_string(n - 1) + " 個しかありません）",
                                 reader.Line(), n};
        case FieldReader::Status::NotANumber:
            return DataFileError{fileName,
                                 "数値として読めない項目があります: " + Quote(reader.FieldText()) +
                                     "（項目はコンマか改行で区切ってください）",
                                 reader.Line(), n};
        case FieldReader::Status::Overflow:
            return DataFileError{fileName,
                                 "数値が大きすぎます（倍精度の範囲を超えています）: " +
                                     Quote(reader.FieldText()),
                                 reader.Line(), n};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DataFileError> ParseAttenuationFile(std::string_view text, const std::string& fileName,
                                                  AttenuationTables& out)
{
    constexpr int kFields = 2100;
    std::array<double, kFields> v{};
    std::array<int, kFields> lines{};
    FieldReader reader(SkipByteOrderMark(text), 1);
    if (auto err = ReadFields(reader, fileName, kFields, v.data(), lines.data()))
        return err;

    AttenuationTables t;
    for (int i = 1; i <= 300; ++i) {
        const double* r = &v[static_cast<std::size_t>(7 * (i - 1))];
        t.MuW[i] = r[1];
        t.MuAl[i] = r[2];
        t.MuCu[i] = r[3];
        t.MuSpare[i] = r[4];
        t.MuEnAir[i] = r[5];
        t.MuEnWater[i] = r[6];
    }
    out = t;
    return std::nullopt;
}

std::optional<DataFileError> ParseOutputFile(std::string_view text, const std::string& fileName,
                                             OutputTables& out)
{
    text = SkipByteOrderMark(text);
    // The header is the whole first line, whatever it holds.
    std::size_t end = text.find_first_of("\r\n");
    std::string_view body;
    if (end != std::string_view::npos) {
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        body = text.substr(end + 1);
    }

    constexpr int kFields = 54;
    std::array<double, kFields> v{};
    std::array<int, kFields> lines{};
    FieldReader reader(body, 2);
    if (auto err = ReadFields(reader, fileName, kFields, v.data(), lines.data()))
        return err;

    OutputTables t;
    for (int k = 1; k <= 12; ++k) {
        t.OutputTable[1][k] = v[k - 1];
        t.OutputTable[2][k] = v[12 + k - 1];
        t.OutputTable[3][k] = v[26 + k - 1];
        t.OutputTable[4][k] = v[40 + k - 1];
    }
    t.RefAl[1] = v[24];
    t.RefCu[1] = v[25];
    t.RefAl[2] = v[38];
    t.RefCu[2] = v[39];
    t.RefAl[3] = v[52];
    t.RefCu[3] = v[53];
    for (int k = 1; k <= 3; ++k) {
        t.RefAl[k] = t.RefAl[k] * kCmPerMm;
        t.RefCu[k] = t.RefCu[k] * kCmPerMm;
    }

    // The row search of the exposure estimate needs distinct ascending voltages up to the
    // highest voltage the inputs allow.
    for (int k = 2; k <= 12; ++k) {
        if (!(t.OutputTable[1][k] > t.OutputTable[1][k - 1])) {
            return DataFileError{fileName,
                                 "管電圧の列（最初の 12 個の数値）が昇順ではありません: " +
                                     FormatShortest(t.OutputTable[1][k - 1]) + " kV の次が " +
                                     FormatShortest(t.OutputTable[1][k]) + " kV です",
                                 lines[k - 1], k};
        }
    }
    if (t.OutputTable[1][12] < 150) {
        return DataFileError{fileName,
                             "管電圧の列の最後が " + FormatShortest(t.OutputTable[1][12]) +
                                 " kV です（150 kV 以上まで必要です）",
                             lines[11], 12};
    }
    out = t;
    return std::nullopt;
}

}  // namespace tavolin
