/*
 * Shows entry fields beside the figures computed from them by a callback handed in by the creator.
 * The constructor builds both columns from the core's tables; Recompute() passes the entry texts
 * to compute_ and spreads the returned view over the labels. Show(), the button and the Return key
 * all go through Recompute(). Typing alone leaves the earlier figures in place.
 */
#include "entrancedosedialog.h"
#include "controlcaption.h"
#include "layouttable.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavolin {

namespace {

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* SelectableLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// The callback is kept for the dialog's lifetime and runs on every Recompute(), so whatever it
// refers to must live at least as long.
EntranceDoseDialog::EntranceDoseDialog(QWidget* parent, Compute compute)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      compute_(std::move(compute))
{
    setObjectName(QStringLiteral("EntranceDoseDialog"));
    setWindowTitle(FromUtf8(ControlCaptionOf("EntranceDose")));
    setWindowModality(Qt::WindowModal);

    auto* inputs = new QGridLayout;
    inputs->setHorizontalSpacing(8);
    for (std::size_t k = 0; k < Entries.size(); ++k) {
        // The entries of this dialog follow the first kTextBoxCount fields in the table, so entry
        // 2 is field kTextBoxCount + 2. Reordering the table changes which field each entry stands
        // for.
        const InputField& f = kInputFields[kTextBoxCount + k];
        auto* edit = new QLineEdit(FromUtf8(f.defaultText), this);
        edit->setObjectName(QStringLiteral("Entry_") + FromUtf8(f.key));
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
        connect(edit, &QLineEdit::returnPressed, this, [this] { Recompute(); });
        inputs->addWidget(new QLabel(FromUtf8(f.caption), this), static_cast<int>(k), 0);
        inputs->addWidget(edit, static_cast<int>(k), 1);
        inputs->addWidget(new QLabel(FromUtf8(f.unit), this), static_cast<int>(k), 2);
        Entries[k] = edit;
    }
    ComputeButton = new QPushButton(CaptionOf("EntranceDose.Compute"), this);
    ComputeButton->setObjectName(QStringLiteral("ComputeButton"));
    connect(ComputeButton, &QPushButton::clicked, this, [this] { Recompute(); });

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(12);
    // Counts only the figures of this kind, so the grid rows and Values stay without gaps when
    // others lie between them. Values needs a slot for each such figure.
    std::size_t k = 0;
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::EntranceDose)
            continue;
        auto* value = SelectableLabel(this, "Value");
        // Replaces the shared placeholder name with one derived from the figure's key.
        value->setObjectName(QStringLiteral("Value_") + FromUtf8(f.key));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Reserves room for a number followed by the model-source caption, so the column keeps its
        // width when a value carries that suffix.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0.0000") + CaptionOf("Hvl1Source.Model")));
        figures->addWidget(new QLabel(FromUtf8(f.captionJa), this), static_cast<int>(k), 0);
        figures->addWidget(value, static_cast<int>(k), 1);
        figures->addWidget(new QLabel(FromUtf8(f.unit), this), static_cast<int>(k), 2);
        Values[k++] = value;
    }
    ConditionsText = SelectableLabel(this, "ConditionsText");
    WarningsText = SelectableLabel(this, "WarningsText");
    // Several messages can be joined in this label, and long ones wrap instead of widening the
    // dialog.
    WarningsText->setWordWrap(true);
    auto* note = new QLabel(CaptionOf("EntranceDose.Note"), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(CaptionOf("BeamQuality.Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(inputs);
    top->addSpacing(16);
    top->addLayout(figures);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConditionsText);
    layout->addLayout(top);
    layout->addWidget(ComputeButton, 0, Qt::AlignLeft);
    layout->addWidget(WarningsText);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void EntranceDoseDialog::Show()
{
    // Computed before opening, so the figures match the entries from the start. The entries are
    // not reset here: the first opening uses the defaults, later ones whatever was last typed.
    Recompute();
    open();
}

void EntranceDoseDialog::Recompute()
{
    EntranceDoseEntries entries;
    // The texts go to the callback as typed, in UTF-8; nothing is parsed or checked here.
    for (std::size_t k = 0; k < entries.size(); ++k)
        entries[k] = Entries[k]->text().toStdString();
    const EntranceDoseView view = compute_(entries);
    ConditionsText->setText(FromUtf8(view.conditions));
    // A view may hold fewer rows than there are labels. With 3 rows and 5 labels the last two show
    // the dash, so no figure from an earlier run stays visible.
    for (std::size_t k = 0; k < Values.size(); ++k)
        Values[k]->setText(k < view.rows.size() ? FromUtf8(view.rows[k].value) : QStringLiteral("—"));
    // The refusal comes first, then one warning per line. The line break is added only after
    // existing text, so two warnings without a refusal give two lines and no blank one; with
    // neither, the label is cleared.
    QString text = FromUtf8(view.refusal);
    for (const std::string& w : view.warnings)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + FromUtf8(w);
    WarningsText->setText(text);
}

}  // namespace tavolin
