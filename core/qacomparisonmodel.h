#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration.h"

namespace tavolin {

// What the window's QA dialog decides, without a toolkit: a room's quality-control measurements
// as typed (or read from a CSV) against the model's HVL1 and the typical output table, as
// tavolin-calc --qa compares them; the total filtration fitted to the measured HVL1 (--fit-hvl);
// and the room's default-output.op made from the measured output (--room-output). The dialog
// draws what these give and writes the files.

// The dialog's entries as every front end names them: key, caption, unit (for the two lists the
// form of an entry) and the text a box holds when it first opens.
struct QaEntryField {
    std::string_view key;
    std::string_view ja;
    std::string_view unit;
    std::string_view defaultText;
};

inline constexpr std::array<QaEntryField, 8> kQaEntryFields{{
    {"hvl", "第1半価層の実測", "kV:mmAl, …", ""},
    {"output", "空気カーマ / mAs の実測", "kV:µGy/mAs, …", ""},
    {"distance", "出力を測った焦点からの距離", "cm", "100"},
    {"inherent", "測定時の総濾過（Al、固有ろ過の欄の意味）", "mmAl", "2.5"},
    {"cu", "測定時の付加銅フィルタ", "mmCu", "0"},
    {"angle", "ターゲット角度", "degree", "12"},
    {"room", "部屋の名前（出力データの見出し行）", "", ""},
    {"date", "測定日（出力データの見出し行）", "", ""},
}};

using QaEntries = std::array<std::string, kQaEntryFields.size()>;

// The name a saved comparison is offered under.
inline constexpr std::string_view kQaCsvName = "qa.csv";

// The entries as a dialog first shows them.
QaEntries DefaultQaEntries();

// A table as the dialog shows it and saves it: column headings, rows of cells, and the CSV
// (as tavolin-calc writes it) and the file saved (the CSV after a UTF-8 byte-order mark, as
// the exam table's).
struct QaTableView {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::string csv;
    std::string CsvFile() const;
};

// The comparison: model HVL1 against each measured one (Δ %) and the measured output against the
// typical table (ratio), with `rectifierType` 1..3; or the reason there is none.
struct QaComparisonView {
    std::optional<QaTableView> table;
    std::string refusal;
};
QaComparisonView CompareQaEntries(const QaEntries& entries, int rectifierType, const DataFileSet& tables);

// The total aluminium filtration that makes the model's HVL1 equal the measured ones (with the
// entries' copper), the residual per kV; or the reason there is none.
struct QaFitView {
    std::optional<QaTableView> table;
    std::string summary;  // the fitted filtration and the RMS residual, a line
    std::string refusal;
};
QaFitView FitQaEntries(const QaEntries& entries, int rectifierType, const DataFileSet& tables);

// The room's default-output.op from the measured output, to be written, its header line dated
// `today` when the date entry is empty; or the reason.
struct QaRoomOutputView {
    std::optional<std::string> text;
    std::string refusal;
};
QaRoomOutputView RoomOutputOfQaEntries(const QaEntries& entries, int rectifierType, const std::string& today,
                                       const DataFileSet& tables);

// A CSV of QA measurements: a header naming the columns "kv", "hvl1_mm_al" and
// "air_kerma_ugy_per_mas" (either of the last two may be missing, and a cell empty), a
// measurement a record. Sets the two lists of `entries` from it (in the form the boxes take:
// "80:3.1,100:3.9") and leaves the other entries; the reason when it cannot.
std::optional<std::string> ReadQaMeasurementCsv(std::string_view text, QaEntries& entries);

}  // namespace tavolin
