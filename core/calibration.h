#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles.h"
#include "messages.h"

namespace tavolin {

// A room's calibration from its quality-control measurements: the total filtration that makes
// the model's HVL1 equal the measured one, the room's own output table from measured air kerma
// per mAs, and the comparison of both with the model and the typical table. Pure, like the
// calculation: tables in, values or the reason there are none out.

// The tube of a room as the model sees it.
struct RoomTube {
    int rectifierType = 1;  // 1 constant potential, 2 three-phase 12-pulse, 3 single-phase full-wave
    double angleDeg = 12;   // target angle, degrees
};

// The model's HVL1 (mm Al) for a total aluminium filtration (mm, the inherent box's meaning:
// all the aluminium equivalent in the beam) and added copper (mm); nothing when the model
// gives no spectrum or no beam quality there.
std::optional<double> ModelHvl1(double kVp, const RoomTube& tube, double totalAlMm, double cuMm,
                                const DataFileSet& tables);

// The span of HVL1 (mm Al) the model reaches at kV with the given copper, from the least total
// aluminium the inherent box takes (1 mm) to kFiltrationFitMaxAlMm.
struct HvlSpan {
    double minMmAl = 0;
    double maxMmAl = 0;
};
inline constexpr double kFiltrationFitMinAlMm = 1.0;
inline constexpr double kFiltrationFitMaxAlMm = 100.0;
std::optional<HvlSpan> ModelHvlSpan(double kVp, const RoomTube& tube, double cuMm, const DataFileSet& tables);

struct HvlMeasurement {
    double kVp = 0;
    double hvl1MmAl = 0;
};

struct HvlResidual {
    double kVp = 0;
    double measuredMmAl = 0;
    double modelMmAl = 0;   // at the fitted filtration
    double residualMmAl = 0;  // model - measured
};

struct FiltrationFit {
    double totalAlMm = 0;  // fitted total aluminium filtration, mm
    double cuMm = 0;       // the copper it was fitted with, mm
    std::vector<HvlResidual> residuals;  // in the order measured
    double rmsResidualMmAl = 0;
};

// The fit, or the message that says why there is none.
struct FiltrationFitOutcome {
    std::optional<FiltrationFit> fit;
    std::optional<Message> refusal;
};

// The total aluminium filtration (mm) that makes the model's HVL1 equal the measured ones, with
// the given copper: for one kV the root, for several the least-squares fit of the HVL1
// residuals, solved to 1e-6 mm. A measured HVL1 outside the span the model reaches at its kV
// with any filtration from 1 to 100 mm Al is refused, with that span in the message.
FiltrationFitOutcome FitFiltrationToHvl(const std::vector<HvlMeasurement>& measured, const RoomTube& tube,
                                        double cuMm, const DataFileSet& tables);

// Air kerma free in air per mAs measured at one voltage, Gy/mAs, at the request's distance.
struct OutputMeasurement {
    double kVp = 0;
    double airKermaGyPerMAs = 0;
};

// What a room's output table is made from.
struct RoomOutputRequest {
    std::string room;  // as it names itself on the header line
    std::string date;  // of the measurement, as written on the QA sheet
    RoomTube tube;
    double totalAlMm = 2.5;    // filtration during the measurement: total aluminium, mm
    double cuMm = 0;           // and copper, mm
    double distanceCm = 100;   // focus to the dosimeter, cm
    std::vector<OutputMeasurement> measurements;
};

// The room's default-output.op: the text to write, and the tables it loads as.
struct RoomOutputTable {
    std::string text;
    OutputTables tables;
};

struct RoomOutputOutcome {
    std::optional<RoomOutputTable> table;
    std::optional<Message> refusal;
};

// Exposure at 1 m per mAs (C/kg per mAs) of a measured air kerma per mAs at a distance.
double ExposureAt1mPerMAs(double airKermaGyPerMAs, double distanceCm);

// The room's output table. The column of the room's rectifier holds, at each measured kV, the
// measured air kerma carried to 1 m by the inverse square law and converted to exposure; at the
// other voltages the model's air kerma behind the measurement's filtration times the ratio of
// measured to model, interpolated linearly in kV between the measured voltages and held beyond
// them. Its reference filtration is the measurement's. The voltage row is 40, 50, ... 150 kV,
// each measured voltage off that grid taking the place of the nearest grid voltage below 150 not
// taken already. The two other columns keep the typical table's values (interpolated at those
// voltages as the program interpolates them) and reference filtrations. The header line names
// the room, the date and each measurement.
RoomOutputOutcome MakeRoomOutputTable(const RoomOutputRequest& request, const DataFileSet& typical);

// The model's HVL1 at a room's stated filtration beside each measured one.
struct HvlComparison {
    double kVp = 0;
    double measuredMmAl = 0;
    double modelMmAl = 0;
    double deltaPercent = 0;  // (model - measured) / measured * 100
};

// A measured output beside the typical table's, both at 1 m per mAs and at the measurement's
// filtration (the typical table carried there by the filter correction).
struct OutputComparison {
    double kVp = 0;
    double measuredCPerKgPerMAs = 0;
    double typicalCPerKgPerMAs = 0;
    double ratio = 0;  // measured / typical
};

struct QaComparison {
    std::vector<HvlComparison> hvl;
    std::vector<OutputComparison> output;
    std::optional<Message> refusal;  // when a comparison could not be computed
};

// `stated` gives the room's filtration as set on the tube (total Al and Cu, mm); `output` the
// output measurements and the filtration they were made at; `typical` the output table to
// compare with and the attenuation data.
QaComparison CompareRoomWithModel(const std::vector<HvlMeasurement>& hvl, double statedAlMm, double statedCuMm,
                                  const RoomOutputRequest& output, const DataFileSet& typical);

// A whole text as a finite number written the C way ("2.5", "1e-3"), nothing else.
std::optional<double> ReadPlainNumber(std::string_view text);

// "60:2.4,80:3.1" as (kV, value) pairs, in order; nothing when a part is not two plain numbers
// around a colon.
std::optional<std::vector<std::pair<double, double>>> ReadKvPairs(std::string_view text);

// The QA comparison as a table: per row the quantity's key and Japanese caption, then kV, the
// measured value, the reference (the model's HVL1, mm Al, or the typical table's exposure at
// 1 m per mAs, C/kg), Δ % (HVL rows) and the ratio measured / typical (output rows), as texts.
struct QaTableRow {
    std::string key, caption;
    std::array<std::string, 5> cells;  // kv, measured, reference, delta_percent, ratio
};
inline constexpr std::array<const char*, 5> kQaColumnKeys{"kv", "measured", "reference", "delta_percent", "ratio"};
inline constexpr std::array<const char*, 5> kQaColumnCaptions{"管電圧 (kV)", "実測", "モデル / 平均的出力", "差 (%)",
                                                             "比 (実測 / 平均的出力)"};
std::vector<QaTableRow> QaComparisonTable(const QaComparison& qa);

// The same as CSV under the header quantity,kv,measured,reference,delta_percent,ratio.
std::string QaComparisonCsv(const QaComparison& qa);

}  // namespace tavolin
