/*
 * Turns a message code and its named parameters into finished Japanese or English text, or into
 * JSON with both. A fixed table pairs each code with a key and two templates; TextOf finds the row
 * and Filled puts the parameters into its braces. Arg, QuotedArg and NestedArg settle beforehand
 * how a parameter looks in each language, so a Message stores just its code and parameters, and
 * its text is built afresh at each call. A template and the parameters given with its code have to
 * agree on names, which nothing here checks when the message is made.
 */
#include "messages.h"

#include <ostream>

#include "jsontext.h"

namespace tavolin {

namespace {

using C = MessageCode;

// In the order of MessageCode; TextOf checks it.
const std::vector<MessageText> kMessages{
    {C::KvAboveMaximum, "kv_above_maximum", "最大管電圧は 150 kV です", "The highest tube voltage is 150 kV"},
    {C::KvBelowMinimum, "kv_below_minimum", "最小管電圧は 30 kV です", "The lowest tube voltage is 30 kV"},
    {C::InherentBelowMinimum, "inherent_below_minimum", "最小固有濾過は Al 1.0 mm です",
     "The least inherent filtration is 1.0 mm Al"},
    {C::TextPartlyRead, "text_partly_read", "{box}の入力 {text} は {number} と読みました（数値の後の文字は読みません）",
     "{box}: {text} was read as {number} (what follows the number is not read)"},
    {C::TextNotANumber, "text_not_a_number", "{box}の入力 {text} は数値ではありません。{number} として計算します",
     "{box}: {text} is not a number; {number} is used"},

    {C::AngleOutOfRange, "angle_out_of_range",
     "ターゲット角度 {angle}° では計算できません。ターゲット角度は 0° より大きく 90° 以下（例: 12）にしてください。",
     "No spectrum for a target angle of {angle}°: enter a target angle above 0° and at most 90° (for example 12)."},
    {C::NegativeFilter, "negative_filter",
     "{box}の厚さ {thickness} mm は負の値のため計算できません。付加フィルタの厚さは 0 以上にしてください。",
     "The {box} of {thickness} mm is negative: an added filter is 0 mm or thicker."},
    {C::AngleUndefined, "angle_undefined",
     "ターゲット角度からスペクトルを計算できません（角度の tan が 0 になるか、数値ではありません）。"
     "ターゲット角度に 0 以外の数値（例: 12）を入力してください。",
     "No spectrum for this target angle (its tangent is 0 or not a number): enter a target angle other "
     "than 0 (for example 12)."},
    {C::TargetAbsorbsAll, "target_absorbs_all",
     "ターゲット角度が小さすぎるため、ターゲットの自己吸収で光子がまったく出てきません。"
     "ターゲット角度を大きく（例: 12）してください。",
     "The target angle is so small that the target absorbs every photon it emits: enter a larger target "
     "angle (for example 12)."},
    {C::SpectrumNotFinite, "spectrum_not_finite",
     "Mus2018.dat の係数からスペクトルが数値の範囲を超えます（負の係数か、極端に大きい係数があります）。"
     "Mus2018.dat を見直してください。",
     "The coefficients of Mus2018.dat take the spectrum beyond the range of numbers (a coefficient is "
     "negative or extremely large): check Mus2018.dat."},
    {C::NothingTransmitted, "nothing_transmitted",
     "フィルタが厚すぎるため、透過する光子がありません。付加フィルタか固有ろ過を薄くしてください。",
     "The filters are so thick that no photon gets through: make the added or inherent filtration thinner."},
    {C::NoAirAbsorption, "no_air_absorption",
     "Mus2018.dat の空気の質量エネルギー吸収係数がこのスペクトルの範囲ですべて 0 のため、"
     "空気カーマを計算できません。Mus2018.dat の 6 列目を見直してください。",
     "The mass energy-absorption coefficients of air in Mus2018.dat are all 0 over this spectrum, so "
     "there is no air kerma: check column 6 of Mus2018.dat."},
    {C::ReferenceUnusable, "reference_unusable",
     "出力データの基準濾過での空気カーマが 0 か数値の範囲外のため、濾過補正ができません。"
     "default-output.op の基準濾過（Al, Cu の mm）を見直してください。",
     "The air kerma behind the output table's reference filtration is 0 or beyond the range of numbers, "
     "so there is no filter correction: check the reference filtrations (mm Al, Cu) of default-output.op."},
    {C::NoAirKerma, "no_air_kerma",
     "このスペクトルでは空気の吸収がなく（照射線量が 0）、線量を換算できません。"
     "Mus2018.dat の空気の質量エネルギー吸収係数を見直してください。",
     "Air absorbs nothing of this spectrum (its exposure is 0), so no dose follows: check the mass "
     "energy-absorption coefficients of air in Mus2018.dat."},
    {C::ResultsOutOfRange, "results_out_of_range",
     "計算結果が数値の範囲を超えるため表示できません。"
     "管電流・時間積（mAs）または実測線量の値を見直してください。",
     "The results are beyond the range of numbers: check the current-time product (mAs) or the measured "
     "value."},
    {C::ResultsNotFiniteAttenuation, "results_not_finite_attenuation",
     "Mus2018.dat の係数から計算結果が数値の範囲を超えるため表示できません。"
     "Mus2018.dat の空気と水の質量エネルギー吸収係数を見直してください。",
     "The coefficients of Mus2018.dat take the results beyond the range of numbers: check the mass "
     "energy-absorption coefficients of air and water in Mus2018.dat."},
    {C::ResultsNotFiniteOutput, "results_not_finite_output",
     "default-output.op の出力値から計算結果が数値の範囲を超えるため表示できません。"
     "default-output.op の出力値を見直してください。",
     "The outputs of default-output.op take the results beyond the range of numbers: check the outputs "
     "in default-output.op."},

    {C::MeasuredNotPositive, "measured_not_positive",
     "実測線量 {text} は正の数値ではないため、平均的出力データを利用しました。",
     "The measured value {text} is not a positive number, so the average output data were used."},

    {C::RowColumnCount, "row_column_count", "{line} 行目: 列の数 ({count}) が見出しの列の数 ({expected}) と違います",
     "line {line}: {count} columns where the header has {expected}"},
    {C::RowBadRectifier, "row_bad_rectifier", "{line} 行目: rectifier は 1, 2, 3 のいずれかです: {text}",
     "line {line}: rectifier is 1, 2 or 3: {text}"},
    {C::RowBadUnit, "row_bad_unit", "{line} 行目: unit は {units} のいずれかです: {text}",
     "line {line}: unit is one of {units}: {text}"},
    {C::FileCannotWrite, "file_cannot_write", "{file} に保存できませんでした（{reason}）。前からあったファイルはそのままです。",
     "Could not save {file} ({reason}); a file that was there before is left as it was."},
    {C::NothingToCopy, "nothing_to_copy", "コピーする計算結果がありません。先に OK で計算してください。",
     "There are no results to copy: compute them with OK first."},

    {C::DataFileCannotLoad, "data_file_cannot_load", "データファイル \"{file}\" を読み込めません。",
     "Cannot load the data file \"{file}\"."},
    {C::DataFilePlaceLine, "data_file_place_line", "\n場所: {line} 行目", "\nPlace: line {line}"},
    {C::DataFilePlaceField, "data_file_place_field", "、数値の第 {field} 項目", ", number {field}"},
    {C::DataFileReason, "data_file_reason", "\n理由: {reason}", "\nReason: {reason}"},
    {C::DataFilesMissing, "data_files_missing", "データファイル {names} が見つかりません。\n\n探した場所:\n{places}{directories}",
     "Cannot find {names}.\n\nPlaces searched:\n{places}{directories}"},
    {C::FileIsDirectory, "file_is_directory", "ファイルではなくディレクトリです", "it is a directory, not a file"},
    {C::FileCannotOpen, "file_cannot_open", "ファイルを開けません（見つからないか、読む権限がありません）",
     "the file cannot be opened (it is missing, or not readable)"},
    {C::FileCannotRead, "file_cannot_read", "ファイルを読めません（{reason}）", "cannot read the file ({reason})"},
    {C::FileEndsEarly, "file_ends_early",
     "ファイルが途中で終わっています（数値が {count} 個必要ですが、{read} 個しかありません）",
     "the file ends early ({count} numbers are needed, it holds {read})"},
    {C::FieldNotANumber, "field_not_a_number",
     "数値として読めない項目があります: {text}（項目はコンマか改行で区切ってください）",
     "a field is not a number: {text} (separate the fields with commas or line breaks)"},
    {C::FieldOverflow, "field_overflow", "数値が大きすぎます（倍精度の範囲を超えています）: {text}",
     "a number is too large (beyond double precision): {text}"},
    {C::FieldEmpty, "field_empty",
     "空の項目があります。ここには {expected} が来ます（空の行や余分なコンマは、後の数値をすべてずらします）",
     "an empty field where the layout has {expected} (an empty line or a stray comma shifts every later "
     "number)"},
    {C::LineEndsInsideRecord, "line_ends_inside_record",
     "行が記録の途中で終わっています。この行の数値は {on_line} 個で、最後の {text} は {record}（{count} 個）の "
     "{position} 個目です（行は記録の終わりでだけ改行できます。数値の過不足を確かめてください）",
     "the line ends inside a record: it holds {on_line} numbers, and its last, {text}, is number {position} "
     "of the {count} of {record} (a line may end only where a record ends: check for a missing or extra "
     "number)"},
    {C::LineGoesOnAfterLastRecord, "line_goes_on_after_last_record",
     "最後の記録（{record}）の後に、同じ行に {text} が続いています（数値が多すぎます）",
     "the line goes on after the last record ({record}) with {text} (too many numbers)"},
    {C::VoltagesNotAscending, "voltages_not_ascending",
     "管電圧の列（最初の 12 個の数値）が昇順ではありません: {previous} kV の次が {next} kV です",
     "the tube voltages (the first 12 numbers) are not ascending: {previous} kV is followed by {next} kV"},
    {C::LastVoltageTooLow, "last_voltage_too_low", "管電圧の列の最後が {last} kV です（150 kV 以上まで必要です）",
     "the last tube voltage is {last} kV (the table has to reach 150 kV or more)"},

    {C::BackscatterSideBelowTable, "backscatter_side_below_table",
     "照射野の一辺 {side} cm は後方散乱係数の表の範囲（{min}〜{max} cm）より小さいため、{min} cm の値を使います。",
     "The field side of {side} cm is below the range of the backscatter table ({min} to {max} cm), so the value "
     "at {min} cm is used."},
    {C::BackscatterSideAboveTable, "backscatter_side_above_table",
     "照射野の一辺 {side} cm は後方散乱係数の表の範囲（{min}〜{max} cm）より大きいため、{max} cm の値を使います。",
     "The field side of {side} cm is above the range of the backscatter table ({min} to {max} cm), so the value "
     "at {max} cm is used."},
    {C::BackscatterKvOutsideFit, "backscatter_kv_outside_fit",
     "管電圧 {kv} kV は後方散乱係数の近似式が作られた範囲（{min}〜{max} kV）の外のため、値は外挿です。",
     "The tube voltage of {kv} kV is outside the range the backscatter fit was made on ({min} to {max} kV): the "
     "value is an extrapolation."},
    {C::BackscatterHvlOutsideFit, "backscatter_hvl_outside_fit",
     "第1半価層 {hvl} mmAl は {kv} kV で後方散乱係数の近似式が作られた範囲（{min}〜{max} mmAl）の外のため、値は外挿です。",
     "The HVL1 of {hvl} mm Al is outside the range the backscatter fit was made on at {kv} kV ({min} to {max} mm "
     "Al): the value is an extrapolation."},

    {C::PatientFsdNotPositive, "patient_fsd_not_positive", "焦点－皮膚間距離 {fsd} cm は正の数ではありません。",
     "The focus-skin distance of {fsd} cm is not a positive number."},
    {C::PatientFsdUnderivable, "patient_fsd_underivable",
     "焦点－受像面間距離 {fdd} cm と患者の厚さ {thickness} cm から焦点－皮膚間距離が求まりません"
     "（距離は厚さより大きく、厚さは 0 以上にしてください）。",
     "No focus-skin distance follows from a focus-detector distance of {fdd} cm and a patient thickness of "
     "{thickness} cm (the distance has to exceed the thickness, and the thickness be 0 or more)."},
    {C::PatientDistanceMissing, "patient_distance_missing",
     "焦点－皮膚間距離か、焦点－受像面間距離と患者の厚さを入力してください。",
     "Enter the focus-skin distance, or the focus-detector distance and the patient thickness."},
    {C::PatientFieldNotPositive, "patient_field_not_positive", "照射野の大きさ（幅と高さ、cm）を正の数で入力してください。",
     "Enter the field size (width and height, cm) as positive numbers."},
    {C::PatientFieldAtNotPositive, "patient_field_at_not_positive", "照射野を測った距離 {distance} cm は正の数ではありません。",
     "The distance the field size was measured at, {distance} cm, is not a positive number."},
    {C::PatientHvlNotPositive, "patient_hvl_not_positive", "実測の第1半価層 {hvl} mmAl は正の数ではありません。",
     "The measured HVL1 of {hvl} mm Al is not a positive number."},
    {C::PatientDoseNotFinite, "patient_dose_not_finite",
     "入射表面線量が数値の範囲を超えるため計算できません。入力を見直してください。",
     "The entrance surface dose is beyond the range of numbers: check the inputs."},

    {C::ExamBadRectifier, "exam_bad_rectifier",
     "整流方式 {text} は 1（定電圧）、2（三相12）、3（単相全波）のどれでもありません。",
     "The rectifier {text} is none of 1 (constant potential), 2 (three-phase 12-pulse), 3 (single-phase "
     "full-wave)."},
    {C::NoHalfValueLayer, "no_half_value_layer", "このスペクトルの半価層を計算できません。",
     "This spectrum has no half-value layer."},
    {C::TableNoHeader, "table_no_header", "見出し行がありません", "there is no header line"},
    {C::DrlRowColumns, "drl_row_columns", "{line} 行目: 検査名と DRL（mGy）の 2 列が必要です。",
     "line {line}: two columns are needed, the exam name and its DRL (mGy)."},
    {C::DrlNotPositive, "drl_not_positive", "{line} 行目: DRL {text} は正の数ではありません。",
     "line {line}: the DRL {text} is not a positive number."},
    {C::DrlTwice, "drl_twice", "{line} 行目: 検査名 {name} の DRL が 2 つあります。",
     "line {line}: the exam {name} has a second DRL."},

    {C::FitNoMeasurement, "fit_no_measurement",
     "半価層の測定値がありません。管電圧と第1半価層（mmAl）を 1 組以上入力してください。",
     "There is no measured half-value layer: enter at least one pair of a tube voltage and its HVL1 (mm Al)."},
    {C::FitCopperUnusable, "fit_copper_unusable",
     "付加銅フィルタの厚さ {thickness} mm は使えません。0 以上の値を入力してください。",
     "An added copper filter of {thickness} mm cannot be used: enter 0 or more."},
    {C::KvOutsideModel, "kv_outside_model", "管電圧 {kv} kV はモデルの範囲（30〜150 kV）の外です。",
     "The tube voltage of {kv} kV is outside the model's range (30 to 150 kV)."},
    {C::HvlNotPositive, "hvl_not_positive", "{kv} kV の第1半価層 {hvl} mmAl は正の数ではありません。",
     "The HVL1 of {hvl} mm Al at {kv} kV is not a positive number."},
    {C::FitNoSpectrum, "fit_no_spectrum",
     "{kv} kV ではモデルのスペクトルが計算できません（ターゲット角度を見直してください）。",
     "The model gives no spectrum at {kv} kV (check the target angle)."},
    {C::FitHvlOutsideModel, "fit_hvl_outside_model",
     "{kv} kV の第1半価層 {hvl} mmAl は、どの濾過でもモデルが与えない値です（Cu {cu} mm のとき、総濾過 Al "
     "{min_al}〜{max_al} mm で {min}〜{max} mmAl）。測定値、管電圧、整流方式、銅フィルタを見直してください。",
     "No filtration makes the model give an HVL1 of {hvl} mm Al at {kv} kV (with {cu} mm Cu, a total "
     "filtration of {min_al} to {max_al} mm Al gives {min} to {max} mm Al): check the measurement, the tube "
     "voltage, the rectifier and the copper filter."},
    {C::OutputNoMeasurement, "output_no_measurement",
     "出力の測定値がありません。管電圧と mAs あたりの空気カーマを 1 組以上入力してください。",
     "There is no measured output: enter at least one pair of a tube voltage and its air kerma per mAs."},
    {C::OutputTooMany, "output_too_many", "出力の測定値は 12 組までです（出力データの管電圧は 12 個です）。",
     "At most 12 outputs can be measured (the output table has 12 tube voltages)."},
    {C::DistanceNotPositive, "distance_not_positive", "測定距離 {distance} cm は正の数ではありません。",
     "The measuring distance of {distance} cm is not a positive number."},
    {C::OutputFiltrationNegative, "output_filtration_negative",
     "測定時の濾過（Al, Cu の mm）は 0 以上の数で入力してください。",
     "Enter the filtration of the measurement (mm Al, mm Cu) as numbers of 0 or more."},
    {C::OutputKermaNotPositive, "output_kerma_not_positive",
     "{kv} kV の空気カーマ {kerma} Gy/mAs は正の数ではありません。",
     "The air kerma of {kerma} Gy/mAs at {kv} kV is not a positive number."},
    {C::OutputKvTwice, "output_kv_twice", "管電圧 {kv} kV の測定値が 2 つあります。1 つにしてください。",
     "There are two measurements at {kv} kV: keep one."},
    {C::OutputVoltagesDontFit, "output_voltages_dont_fit",
     "測定した管電圧が多すぎて、出力データの 12 個の管電圧に収まりません。",
     "The measured tube voltages do not fit into the 12 tube voltages of the output table."},
    {C::OutputNoSpectrum, "output_no_spectrum",
     "{kv} kV ではモデルのスペクトルが計算できません（ターゲット角度と濾過を見直してください）。",
     "The model gives no spectrum at {kv} kV (check the target angle and the filtration)."},
    {C::QaHvlNotComparable, "qa_hvl_not_comparable",
     "{kv} kV の第1半価層をモデルと比べられません（入力を見直してください）。",
     "The HVL1 at {kv} kV cannot be compared with the model (check the inputs)."},
    {C::QaOutputNotComparable, "qa_output_not_comparable",
     "{kv} kV の出力を平均的出力データと比べられません（入力を見直してください）。",
     "The output at {kv} kV cannot be compared with the average output data (check the inputs)."},
    {C::QaNumbersNeeded, "qa_numbers_needed", "ターゲット角度、濾過、距離は数値で入力してください。",
     "Enter the target angle, the filtration and the distance as numbers."},
    {C::QaHvlPairsNeeded, "qa_hvl_pairs_needed",
     "第1半価層は \"管電圧:第1半価層,...\"（例 80:3.1,100:3.9）で入力してください。",
     "Enter the HVL1 as \"kV:HVL1,...\" (for example 80:3.1,100:3.9)."},
    {C::QaOutputPairsNeeded, "qa_output_pairs_needed",
     "出力は \"管電圧:µGy/mAs,...\"（例 80:98.7,100:151）で入力してください。",
     "Enter the output as \"kV:µGy/mAs,...\" (for example 80:98.7,100:151)."},

    {C::UsageHint, "usage_hint", "\"tavolin-calc {help}\" で使い方を表示します。", "\"tavolin-calc {help}\" shows the usage."},
    {C::UnknownOption, "unknown_option", "知らないオプションです: {text}", "unknown option: {text}"},
    {C::UnknownRoomOption, "unknown_room_option",
     "不明なオプション {text}（部屋の校正と検査一覧のオプションは --help-room）",
     "unknown option {text} (--help-room lists the options of the room's calibration and the exam table)"},
    {C::OptionNeedsValue, "option_needs_value", "{option} には値が必要です", "{option} needs a value"},
    {C::OptionTakesNoValue, "option_takes_no_value", "{option} は値をとりません", "{option} takes no value"},
    {C::OptionOneOf, "option_one_of", "{option} は {values} のいずれかです: {text}", "{option} is one of {values}: {text}"},
    {C::OptionEither, "option_either", "{option} は {first} か {second} です: {text}",
     "{option} is {first} or {second}: {text}"},
    {C::ExportBadFormat, "export_bad_format", "--export の形式は {formats} のいずれかです: {text}",
     "the format of --export is one of {formats}: {text}"},
    {C::OptionNeedsOther, "option_needs_other", "{option} は {other} と共に使います", "{option} goes with {other}"},
    {C::OptionsExclusive, "options_exclusive", "{option} は {other} と共には使えません",
     "{option} cannot be used with {other}"},
    {C::OptionNotWith, "option_not_with", "{command} と共には使えないオプションです: {text}",
     "an option that cannot be used with {command}: {text}"},
    {C::ExportNeedsTwoValues, "export_needs_two_values", "--export には FORMAT と FILE の二つの値が必要です",
     "--export needs two values, FORMAT and FILE"},
    {C::JobsNotCount, "jobs_not_count", "--jobs は 0 以上の整数です: {text}", "--jobs is a whole number, 0 or more: {text}"},
    {C::RoomCommandCount, "room_command_count", "--fit-hvl, --room-output, --qa, --exams のどれか 1 つを指定してください",
     "give one of --fit-hvl, --room-output, --qa, --exams"},
    {C::RoomNumbersNeeded, "room_numbers_needed", "--angle, --inherent, --cu, --distance は数値で指定してください",
     "--angle, --inherent, --cu and --distance are numbers"},
    {C::KvHvlPairsNeeded, "kv_hvl_pairs_needed",
     "{option} は \"管電圧:第1半価層,...\"（例 80:3.1,100:3.9）で指定してください",
     "{option} is given as \"kV:HVL1,...\" (for example 80:3.1,100:3.9)"},
    {C::KvOutputPairsNeeded, "kv_output_pairs_needed",
     "{option} は \"管電圧:µGy/mAs,...\"（例 80:98.7,100:151）で指定してください",
     "{option} is given as \"kV:µGy/mAs,...\" (for example 80:98.7,100:151)"},
    {C::ExportNothing, "export_nothing", "書き出せるスペクトルがありません", "there is no spectrum to write"},
    {C::DataFilesFromDifferentPlaces, "data_files_from_different_places",
     "注意: 二つのデータファイルは別の場所から読みました: {attenuation} と {output}",
     "note: the two data files come from different places: {attenuation} and {output}"},
    {C::FileNotRead, "file_not_read", "{option}: {file} を読めません: {reason}", "{option}: cannot read {file}: {reason}"},
    {C::FileRefused, "file_refused", "{option}: {file}: {reason}", "{option}: {file}: {reason}"},
    {C::FileNotWritten, "file_not_written", "{option}: ファイル {file} を書けません（{reason}）。元のファイルはそのままです。",
     "{option}: cannot write the file {file} ({reason}); what was there is left as it was."},
    {C::FileIsDataFileInUse, "file_is_data_file_in_use",
     "{option}: {file} は使用中のデータファイルです。別のファイル名を指定してください。",
     "{option}: {file} is a data file in use: give another file name."},
    {C::ExamRowNotComputed, "exam_row_not_computed", "--exams: {line} 行目 ({name}): {reason}",
     "--exams: line {line} ({name}): {reason}"},
    {C::StandardOutputNotWritten, "standard_output_not_written",
     "標準出力に書けません（{reason}）。出力は完全ではありません。",
     "cannot write to standard output ({reason}): the output is incomplete."},
    {C::OutOfMemory, "out_of_memory", "メモリが足りないため中止しました。出力は完全ではありません。",
     "stopped: out of memory. The output is incomplete."},
    {C::BatchNoHeader, "batch_no_header", "見出しの行がありません", "there is no header row"},
    {C::BatchUnknownColumn, "batch_unknown_column", "知らない列名です: {text}（使える列: {columns}）",
     "unknown column: {text} (the columns are {columns})"},
    {C::BatchColumnTwice, "batch_column_twice", "列 {text} が二つあります", "the column {text} is there twice"},
    {C::BatchOutputNotWritten, "batch_output_not_written",
     "結果を書けません（{reason}）。それまでの行だけが書かれています。",
     "cannot write the results ({reason}): only the rows before were written."},
    {C::CsvUnclosedQuote, "csv_unclosed_quote", "{line} 行目: 引用符 \" が閉じていません",
     "line {line}: a quote \" is not closed"},
    {C::CsvTextAfterQuote, "csv_text_after_quote", "{line} 行目: 閉じた引用符の後に文字があります",
     "line {line}: text follows a closing quote"},
    {C::CsvLineNotRead, "csv_line_not_read", "{line} 行目を読めません（{reason}）", "cannot read line {line} ({reason})"},
    {C::CsvRecordTooLong, "csv_record_too_long", "{line} 行目の記録が長すぎます（{limit} MiB を超えています）",
     "the record of line {line} is too long (more than {limit} MiB)"},
    {C::SpectrumLineNotANumber, "spectrum_line_not_a_number", "{line} 行目: 数値ではありません: {text}",
     "line {line}: not a number: {text}"},
    {C::SpectrumLineTwoNumbersNeeded, "spectrum_line_two_numbers_needed",
     "{line} 行目: エネルギーとフルエンスの二つの数値が必要です",
     "line {line}: two numbers are needed, the energy and the fluence"},
    {C::SpectrumLineEnergyNotPositive, "spectrum_line_energy_not_positive", "{line} 行目: エネルギーは正の数値です",
     "line {line}: the energy is a positive number"},
    {C::SpectrumLineFluenceNegative, "spectrum_line_fluence_negative", "{line} 行目: フルエンスは 0 以上の数値です",
     "line {line}: the fluence is a number of 0 or more"},
    {C::SpectrumLineEnergyNotAscending, "spectrum_line_energy_not_ascending",
     "{line} 行目: エネルギーは増加する順に並べてください",
     "line {line}: give the energies in ascending order"},
    {C::SpectrumNoDataLine, "spectrum_no_data_line", "スペクトルのデータ行がありません",
     "the spectrum has no line of data"},
    {C::SpectrumNoData, "spectrum_no_data", "スペクトルのデータがありません", "there are no spectrum data"},
    {C::SpectrumEnergiesNotAscending, "spectrum_energies_not_ascending",
     "エネルギーは正で、増加する順に並べてください", "the energies are positive and in ascending order"},
    {C::SpectrumFluenceNegative, "spectrum_fluence_negative", "フルエンスは 0 以上の数値です",
     "the fluence is a number of 0 or more"},
    {C::SpectrumEnergyAbove150, "spectrum_energy_above_150", "150 keV を超えるエネルギーがあります: {energy} keV",
     "an energy is above 150 keV: {energy} keV"},
    {C::SpectrumNoPhotons, "spectrum_no_photons", "スペクトルに光子がありません", "the spectrum holds no photons"},
    {C::SpectrumFileNotOpened, "spectrum_file_not_opened", "{file} を読めません。\n\n{reason}",
     "cannot read {file}.\n\n{reason}"},
    {C::SpectrumFileNotImported, "spectrum_file_not_imported", "スペクトルのファイルを読めません: {file}\n{reason}",
     "cannot read the spectrum file {file}\n{reason}"},
    {C::QaEntryNotANumber, "qa_entry_not_a_number", "{entry}: {text} は数値として読めません。{how}",
     "{entry}: {text} is not a number. {how}"},
    {C::QaEntryNotPairs, "qa_entry_not_pairs", "{entry}: {text} は {unit} の形（管電圧:値をコンマで区切る）で読めません。{how}",
     "{entry}: {text} does not read as {unit} (tube voltage:value, separated by commas). {how}"},
    {C::QaNothingToCompare, "qa_nothing_to_compare", "{entry} を入力するか、測定値の CSV を開いてください。",
     "Enter the {entry}, or open a CSV of measurements."},
    {C::QaCsvNotANumber, "qa_csv_not_a_number", "{line} 行目: {column}: {text} は数値として読めません。",
     "line {line}: {column}: {text} is not a number."},
    {C::FileTooLargeForPage, "file_too_large_for_page",
     "ファイル \"{file}\" は大きすぎるため、このブラウザでは読み込めません（{size} バイト。読み込めるのは {limit} "
     "バイトまでです）。使っているデータとファイルはそのままです。",
     "The file \"{file}\" is too large for this browser ({size} bytes; it reads up to {limit} bytes). The data "
     "and files in use stay as they were."},
    {C::PageOutOfMemory, "page_out_of_memory",
     "メモリが足りないため、この操作を中止しました（{size} バイトを確保できませんでした）。"
     "使っているデータと結果は操作の前のままです。",
     "Out of memory: the action was stopped ({size} bytes could not be had). The data and results in use "
     "are as they were before it."},
    {C::ModuleStopped, "module_stopped",
     "計算モジュールが途中で止まりました（{reason}）。表示中の結果は信用せず、ページを読み込み直してください。",
     "The calculation module stopped part way ({reason}): do not trust the results shown, and reload the page."},
    {C::SaveFailed, "save_failed", "\"{file}\" を保存できませんでした（{reason}）。",
     "\"{file}\" was not saved ({reason})."},
    {C::PageStored, "page_stored", "このブラウザに保存しています: 入力・整流方式・照射線量の出どころ（次に開いたときに戻します）",
     "Kept in this browser: the inputs, the rectifier and the exposure's source (restored on the next visit)"},
    {C::PageStoredWithFiles, "page_stored_with_files",
     "このブラウザに保存しています: 入力・整流方式・照射線量の出どころ、データファイル {files}（次に開いたときに戻します）",
     "Kept in this browser: the inputs, the rectifier, the exposure's source and the data files {files} "
     "(restored on the next visit)"},
    {C::PageStoreFailed, "page_store_failed", "この内容はブラウザに保存できませんでした（{reason}）。",
     "This could not be kept in the browser ({reason})."},
    {C::PageStoredFilesDropped, "page_stored_files_dropped",
     "保存していたデータファイル {files} は読み込めなくなっていたため、保存から削除しました。同梱のファイルを使っています。",
     "The kept data files {files} no longer load and were dropped from what is kept; the shipped files are in use."},
    {C::PageRestoreFailed, "page_restore_failed", "保存していた内容を戻せませんでした（{reason}）。",
     "What was kept could not be restored ({reason})."},
    {C::PrintTitle, "print_title", "Tavolin {version}　計算記録", "Tavolin {version}: record of a calculation"},
    {C::PrintDate, "print_date", "印刷日時 {date}", "Printed {date}"},
    {C::PrintEdition, "print_edition", "Tavolin {version}（ブラウザ版）", "Tavolin {version} (browser edition)"},
};

// Copies the template from left to right and swaps each {name} for the parameter of that name.
// Inserted text is not scanned again, so a value that itself holds braces, such as a typed "{kv}",
// comes out as it is. The caller has to pass the flag that goes with the language of the text;
// otherwise the parameters appear in the other language.
std::string Filled(std::string_view text, const std::vector<MessageArg>& args, bool japanese)
{
    // The result grows in step with k: at the top of the loop, s holds the finished form of what
    // stands before k in the template.
    std::string s;
    std::size_t k = 0;
    while (k < text.size()) {
        const std::size_t open = text.find('{', k);
        // With no further opening brace the rest is plain text and ends the work. A template
        // without parameters takes this path on its first turn and is copied whole.
        if (open == std::string_view::npos) {
            s.append(text.substr(k));
            break;
        }
        // An opening brace that is never closed is ordinary text. As k still stands before the
        // plain text in front of it, this one append keeps that text, the brace and what follows.
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) {
            s.append(text.substr(k));
            break;
        }
        // The plain text before the brace. It is empty where two parameters touch, as in
        // "{places}{directories}", and append then adds nothing.
        s.append(text.substr(k, open - k));
        // The name without its braces. In "line {line}: ..." the brace opens at 5 and closes at
        // 10, so the name is the 4 characters from 6, "line". Spaces are not trimmed, so the name
        // has to match the parameter's exactly.
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool found = false;
        // The first parameter of that name wins; a later one with the same name has no effect on
        // the text. The order of the parameters is otherwise free, and a template may use one
        // parameter several times or not at all, since each pair of braces starts its own search.
        for (const MessageArg& a : args) {
            if (a.name == name) {
                s += japanese ? a.ja : a.en;
                found = true;
                break;
            }
        }
        // A name without a parameter stays in the text with its braces, so the gap is visible to
        // the reader and no word silently disappears. For "{line}" the length is 10 - 5 + 1 = 6,
        // both braces included.
        if (!found)
            s.append(text.substr(open, close - open + 1));
        // Goes on after the closing brace of the template. This is what keeps the inserted value
        // out of the search, and since close lies beyond k, it also makes each turn move forward.
        k = close + 1;
    }
    // An empty template never enters the loop and gives an empty text.
    return s;
}

}  // namespace

// Hands out the table itself, not a copy. Its keys and texts are views of string literals, so they
// stay valid for the whole run, and the views that Message::Key returns do too.
const std::vector<MessageText>& MessageTable() { return kMessages; }

// Uses the numeric value of the code as an index into the table and confirms the hit by the code
// stored in the row. KvBelowMinimum, for example, has the value 1 and is found at row 1 without a
// search. This relies on MessageCode having no explicit values, so that its codes count up from 0.
const MessageText& TextOf(MessageCode code)
{
    const auto k = static_cast<std::size_t>(code);
    // The size is compared first because a code may lie beyond the end of the table when rows are
    // fewer than codes; reading the row before that check would be out of bounds.
    if (k < kMessages.size() && kMessages[k].code == code)
        return kMessages[k];
    // Reached when the row at the index belongs to another code, as happens after a row is
    // inserted at a different place than in the enum. The search still finds the right text, just
    // more slowly, so a shift in order does not mix up messages.
    for (const MessageText& m : kMessages)
        if (m.code == code)
            return m;
    // A code with no row gets the first row, here kv_above_maximum, so that the reference returned
    // is valid in any case. The wording is then that of another message, which is why a new
    // MessageCode needs its row in the table.
    return kMessages.front();
}

// The reverse of TextOf, by plain search. The comparison is exact, upper and lower case included,
// and an empty key finds nothing because no row has one. Keys have to be unique: with two alike,
// the code of the second could not be reached from its key.
std::optional<MessageCode> MessageCodeOf(std::string_view key)
{
    for (const MessageText& m : kMessages)
        if (m.key == key)
            return m.code;
    return std::nullopt;
}

// For numbers, file names and the like, which need no translation. The value is taken as finished
// text: any rounding or unit has to be done by the caller, and control characters are not escaped
// as they are in QuotedArg.
MessageArg Arg(std::string name, std::string value)
{
    // The language forms start empty and are then copied from a.value, not from the parameter
    // value, which has been moved from at this point and no longer has a content to rely on.
    MessageArg a{std::move(name), std::move(value), {}, {}};
    a.ja = a.value;
    a.en = a.value;
    return a;
}

// The limit shortens what the two languages show, not the value. A typed text of 60 plain letters
// appears as 40 letters and "…" in the sentence, while Message::Value and the args of MessageJson
// still give the 60.
MessageArg QuotedArg(std::string name, std::string_view text, std::size_t maxCharacters)
{
    // Quoted once and used for both languages, as the quoting has nothing that depends on the
    // language.
    std::string quoted = QuotedForMessage(text, maxCharacters);
    return MessageArg{std::move(name), std::string(text), quoted, quoted};
}

// Builds the texts of the inner message at once and stores them as strings, so the outer message
// keeps no link to it and the inner one may go away. With FileIsDirectory as the {reason} of
// FileRefused, the English ends in "it is a directory, not a file" and the Japanese in the same
// reason in Japanese. An inner message may have nested parameters of its own, since its texts are
// already complete here.
MessageArg NestedArg(std::string name, const Message& message)
{
    // Kept in a variable because it is needed twice, as the plain value and as the English form. A
    // script therefore reads the same reason whichever language is on screen, but not the inner
    // message's code, which is not kept.
    std::string en = message.English();
    return MessageArg{std::move(name), en, message.Japanese(), en};
}

// Stores the parameters as given, without comparing them with the template. A missing one shows up
// later as a {name} left in the text; a surplus one does not appear in the text but is still
// written by MessageJson. The constructor is not explicit, so a bare MessageCode converts to a
// Message without parameters.
Message::Message(MessageCode code, std::vector<MessageArg> args) : code_(code), args_(std::move(args)) {}

// Gives the plain value, not the form a sentence shows. As in Filled, the first parameter of the
// name counts.
std::string Message::Value(std::string_view name) const
{
    for (const MessageArg& a : args_)
        if (a.name == name)
            return a.value;
    // A parameter that is absent and one whose value is empty look alike to the caller; telling
    // them apart takes a look through Args().
    return {};
}

// The template and the flag are chosen together here and in English(), so the parameters match the
// language of the sentence. The text is not cached: a caller that needs it several times does
// better to keep the string.
std::string Message::Japanese() const { return Filled(TextOf(code_).ja, args_, true); }

std::string Message::English() const { return Filled(TextOf(code_).en, args_, false); }

std::ostream& operator<<(std::ostream& out, const Message& message) { return out << message.Japanese(); }

// Lets a caller stream an optional result without testing it first. A missing message leaves the
// stream as it was, with no placeholder and no line break.
std::ostream& operator<<(std::ostream& out, const std::optional<Message>& message)
{
    // *message is a Message, so this picks the overload above as the exact match and does not come
    // back to this one through a conversion to optional.
    return message ? out << *message : out;
}

// Writes both languages along with the code's key and the plain parameters, so a reader can act on
// the key and values without parsing a sentence. A message without parameters still has its
// "args", as an empty object.
std::string MessageJson(const Message& message)
{
    // The fixed names are written with their quotes in the literals. The variable parts get none
    // here and go through JsonString, which has to supply quotes and escapes: a text may hold
    // quotes and line breaks, as that of DataFileCannotLoad and DataFileReason do. Key() is a
    // view, hence the conversion to a string.
    std::string j = "{\"code\":" + JsonString(std::string(message.Key())) + ",\"ja\":" +
                    JsonString(message.Japanese()) + ",\"en\":" + JsonString(message.English()) + ",\"args\":{";
    // Goes through the parameters in the order they were given and includes those the template
    // does not use. Two of the same name would both be written, so names should be unique within a
    // message.
    for (std::size_t k = 0; k < message.Args().size(); ++k) {
        const MessageArg& a = message.Args()[k];
        // The comma goes before each entry but the first, so none is left at the end. The value is
        // a.value and not a language form: a quoted text goes out whole and without the quotes of
        // the sentence. Numbers take the same path as text, through JsonString.
        j += (k ? "," : "") + JsonString(a.name) + ":" + JsonString(a.value);
    }
    // The first brace closes "args", the second the message.
    return j + "}}";
}

// Gives one text for each message at the same position, repeats included, so an index into the
// result is also an index into the messages. An empty list gives an empty list.
std::vector<std::string> JapaneseTexts(const std::vector<Message>& messages)
{
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const Message& m : messages)
        texts.push_back(m.Japanese());
    return texts;
}

// Walks through the bytes and copies whole UTF-8 sequences or writes single bytes as \xNN. The
// text "12" followed by a tab becomes "12\x09" in quotes. A quote or backslash within the text is
// copied unchanged, so the result is meant for reading and cannot be turned back into the original
// with certainty.
std::string QuotedForMessage(std::string_view field, std::size_t maxCharacters)
{
    std::string s = "\"";
    // Counts steps of the loop, not bytes: a sequence of three bytes counts as one, and so does an
    // escaped byte, although it takes four characters on screen. With a limit of 40 the part
    // between the quotes can thus reach 160 characters, plus the "…".
    std::size_t characters = 0;
    std::size_t k = 0;
    // Takes an unsigned char so that the shift gives an index from 0 to 15; a negative char would
    // index before the digits. For 0x1B the high half is 1 and the low half 11, which gives \x1B.
    const auto escape = [&](unsigned char c) {
        static const char* hex = "0123456789ABCDEF";
        s += "\\x";
        s.push_back(hex[c >> 4]);
        s.push_back(hex[c & 0xF]);
    };
    // Ends at the end of the text or at the limit, whichever comes first. A limit of 0 copies
    // nothing: an empty text then gives two quotes, any other text "…" between them.
    while (k < field.size() && characters < maxCharacters) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for less
        // than 0x20 below, so Japanese text would be escaped as control characters. The cast
        // prevents that.
        const auto c = static_cast<unsigned char>(field[k]);
        ++characters;
        // A length of 0 is taken as no valid sequence starting at k. The test for C1 controls
        // reads the byte after k, and does so after n == 2 has shown that there is one; the order
        // of its conditions matters.
        const std::size_t n = Utf8SequenceLength(field, k);
        // C1 controls (U+0080..U+009F, C2 80..C2 9F) are not displayable either.
        const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && n == 2 && static_cast<unsigned char>(field[k + 1]) < 0xA0);
        // One byte is escaped and k moves by one, even for a C1 control of two bytes. U+0085 is C2
        // 85: C2 is written first, then the next turn meets 85 alone, which starts no valid
        // sequence, and writes it too. The result is \xC2\x85 and counts as two characters.
        if (n == 0 || control) {
            escape(c);
            ++k;
        } else {
            // The sequence is copied in one piece and k jumps past it, so the limit falls between
            // characters and never cuts one in the middle, which would make the message itself
            // invalid UTF-8.
            s.append(field.substr(k, n));
            k += n;
        }
    }
    // Bytes are left over just when the limit stopped the loop. A text of exactly maxCharacters is
    // complete and gets no "…"; with a limit of 3, "123" stays as it is and "12345" becomes
    // "123…".
    if (k < field.size())
        s += "…";
    // The closing quote comes after the "…", so the mark stands inside the quotes.
    return s + "\"";
}

}  // namespace tavolin
