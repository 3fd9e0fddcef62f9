/*
 * Builds the dialog once with empty value labels and fills them on each Show(). The constructor
 * walks kBeamQualityRows and stores each new label in its member through an array of pointers;
 * Show() then writes the figures through those members. Non-finite or absent figures appear as a
 * dash.
 */
#include "beamqualitydialog.h"

#include <cmath>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controlcaption.h"
#include "figuretable.h"

namespace tavolin {

namespace {

const QString kAbsent = QStringLiteral("—");

// QString::number with an explicit format never uses the locale: "2.345" everywhere.
QString Fixed(double value, int decimals)
{
    // The value is rounded to the given decimals, so 2.3456 with 3 becomes "2.346"; NaN and
    // infinity become the dash.
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : kAbsent;
}

}  // namespace

// CustomizeWindowHint switches off the default title-bar hints, so the title and the close button
// have to be requested by name.
BeamQualityDialog::BeamQualityDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("BeamQualityDialog"));
    setWindowTitle(CaptionOf("BeamQuality"));
    setWindowModality(Qt::WindowModal);

    // The controls' texts are those of kBeamQualityLayout; the toolkit lays them out.
    auto* heading = new QLabel(CaptionOf("BeamQuality.Heading"), this);
    heading->setObjectName(QStringLiteral("Heading"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // In the order of kBeamQualityRows.
    QLabel** const values[] = {&Hvl1Value, &Hvl2Value, &HomogeneityValue, &MeanEnergyValue,
                               &EffectiveEnergyValue};
    // Rows and members are paired by position. The assertion catches a changed count but not a
    // changed order, which would put figures beside the wrong captions.
    static_assert(std::size(values) == kBeamQualityRows.size());
    int r = 0;
    for (const BeamQualityRow& row : kBeamQualityRows) {
        const FigureField& field = FigureOf(row.figure);
        auto* value = new QLabel(this);
        // A string_view need not end in a null character, so its length is passed along.
        value->setObjectName(QString::fromLatin1(row.name.data(), qsizetype(row.name.size())));
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for "100.00" without the column moving between openings.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")));
        grid->addWidget(new QLabel(QString::fromStdString(CaptionWithSymbol(field)), this), r, 0);
        grid->addWidget(value, r, 1);
        grid->addWidget(new QLabel(FromView(field.unit), this), r, 2);
        *values[r] = value;
        ++r;
    }

    // These labels start without text; Show() sets it and hides the ones left empty.
    const auto note = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    ConditionsText = note("ConditionsText");
    DataFilesText = note("DataFilesText");
    // How far the figures can be trusted: the model's spectrum is softer than measured beams.
    auto* model = new QLabel(CaptionOf("BeamQuality.ModelNote"), this);
    model->setObjectName(QStringLiteral("ModelNote"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(CaptionOf("BeamQuality.Close"));
    // The Close button has the reject role, so pressing it emits rejected() and not accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(ConditionsText);
    layout->addWidget(DataFilesText);
    layout->addWidget(model);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // Ties the dialog to its layout's size hint: it grows or shrinks as the notes are shown or
    // hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BeamQualityDialog::Show(const BeamQuality& quality, const QString& conditions, const QString& dataFiles)
{
    ConditionsText->setText(conditions);
    // Visibility is set on every call, so a note hidden by an earlier opening comes back when
    // there is text for it.
    ConditionsText->setVisible(!conditions.isEmpty());
    DataFilesText->setText(dataFiles);
    DataFilesText->setVisible(!dataFiles.isEmpty());
    Hvl1Value->setText(Fixed(quality.hvl1MmAl, 3));
    Hvl2Value->setText(Fixed(quality.hvl2MmAl, 3));
    HomogeneityValue->setText(Fixed(quality.homogeneity, 3));
    MeanEnergyValue->setText(Fixed(quality.meanEnergyKeV, 2));
    // This figure is optional and must be tested before it is dereferenced; Fixed() still handles
    // a non-finite value.
    EffectiveEnergyValue->setText(
        quality.effectiveEnergyKeV ? Fixed(*quality.effectiveEnergyKeV, 2) : kAbsent);
    // Opened last, so the dialog first appears with its texts and size already settled.
    open();
}

}  // namespace tavolin
