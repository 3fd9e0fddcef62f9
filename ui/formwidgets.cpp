/*
 * Builds the Qt widgets of one window from the rows of its layout and finds them again afterwards.
 * The constructor walks the rows in table order, makes each widget under the window or under a
 * widget made earlier, and stores its pointer at the row's own index; focus order is set once they
 * all exist. Lookups rest on that match of indexes: they search the rows and return the widget at
 * the same position. The pointers are not owning, since Qt deletes a child widget with its parent.
 */
#include "formwidgets.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "appicon.h"
#include "fonts.h"
#include "pushbutton.h"
#include "roundedrectangle.h"
#include "spectrumchart.h"
#include "tabstops.h"
#include "twips.h"
#include "widgetlook.h"

namespace tavolin {

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Place(const LayoutRect& r)
{
    return TwipsRect(r.left, r.top, r.width, r.height);
}

} // namespace

// The default face returns a plain QFont at once, so the points and bold of such a style have no
// effect; for the other faces bold is added last, on top of the sized font.
QFont LayoutFont(const ControlFont& style)
{
    QFont font;
    switch (style.face) {
    case Face::Default:
        return font;
    case Face::Times:
        font = DesignFont(TimesFamily(), style.points);
        break;
    case Face::Meiryo:
        font = DesignFont(MeiryoFamily(), style.points);
        break;
    case Face::MaruGothic:
        // The rounded Gothic captions are drawn in one face; the tests check that it has every
        // character of them.
        font = SingleFaceDesignFont(MaruGothicFamily(), style.points);
        break;
    case Face::MsGothic:
        font = DesignFont(MsGothicFamily(), style.points);
        break;
    }
    if (style.bold)
        font.setBold(true);
    return font;
}

// Sets the top byte to full opacity: 0x00336699 becomes 0xff336699. The "no colour" value gets no
// special treatment here, so frames and options test for it before calling.
QColor LayoutColour(Rgb rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xff000000u);
}

// Keeps a reference to the layout, not a copy, so the layout must outlive this object.
FormWidgets::FormWidgets(QWidget* window, const FormLayout& form) : form_(form)
{
    widgets_.reserve(form.controls.size());
    // A font is resolved once per window for all the controls that share it.
    std::vector<std::pair<ControlFont, QFont>> fonts;
    // The reference returned may dangle after the next call that adds a font, because the vector
    // can reallocate. Each row asks for one font and uses it at once, which keeps this sound.
    const auto font = [&fonts](const ControlFont& style) -> const QFont& {
        for (const auto& [s, f] : fonts)
            if (s.face == style.face && s.points == style.points && s.bold == style.bold)
                return f;
        fonts.emplace_back(style, LayoutFont(style));
        return fonts.back().second;
    };
    for (const ControlLayout& c : form.controls) {
        // Widget sees only what has been made so far, so a container's row must come before the
        // rows of its children; otherwise the lookup gives null and the child would have no
        // parent.
        QWidget* parent = c.parent.empty() ? window : Widget(c.parent);
        // A string_view need not end in a null character; this copy does, which constData relies
        // on below.
        const QByteArray name(c.name.data(), static_cast<qsizetype>(c.name.size()));
        const QString caption = FromUtf8(c.caption);
        QWidget* made = nullptr;
        switch (c.kind) {
        case ControlKind::Label: {
            // Only the left and top of the row are passed on, not its width and height. Its back
            // colour merely chooses between opaque and transparent.
            QLabel* label =
                MakeLabel(parent, name.constData(), caption, TwipsPoint(c.place.left, c.place.top),
                          font(c.font), LayoutColour(c.fore),
                          c.back == kWindowColour ? LabelBackground::Opaque : LabelBackground::Transparent);
            if (c.centred)
                label->setAlignment(Qt::AlignCenter);
            made = label;
            break;
        }
        case ControlKind::Panel: {
            auto* panel = new QLabel(parent);
            panel->setObjectName(QString::fromLatin1(name));
            panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
            SetBackground(panel, LayoutColour(c.back));
            panel->setGeometry(Place(c.place));
            made = panel;
            break;
        }
        case ControlKind::Frame:
            made = MakeFrame(parent, name.constData(), caption, Place(c.place), font(c.font),
                             LayoutColour(c.fore));
            if (c.back != kNoColour)
                SetBackground(made, LayoutColour(c.back));
            break;
        case ControlKind::Option:
            made = MakeOption(parent, name.constData(), caption, Place(c.place), font(c.font),
                              LayoutColour(c.fore));
            if (c.back != kNoColour)
                SetBackground(made, LayoutColour(c.back));
            break;
        case ControlKind::TextBox:
            made = MakeTextBox(parent, name.constData(), Place(c.place), font(c.font), LayoutColour(c.fore));
            break;
        case ControlKind::Button:
            made = MakeButton(parent, name.constData(), caption, Place(c.place), font(c.font),
                              LayoutColour(c.back));
            break;
        case ControlKind::Chart:
            made = new SpectrumChart(parent);
            made->setObjectName(QString::fromLatin1(name));
            made->setFont(font(c.font));
            made->setGeometry(Place(c.place));
            break;
        case ControlKind::Line: {
            // Both ends included, in the window text colour.
            auto* line = new QFrame(parent);
            line->setObjectName(QString::fromLatin1(name));
            line->setFrameStyle(QFrame::HLine | QFrame::Plain);
            line->setLineWidth(1);
            const int left = TwipsToPixels(c.place.left);
            // Both ends are converted to pixels separately and then subtracted, with 1 added to
            // count both end pixels: ends at 10 and 110 give a width of 101.
            line->setGeometry(left, TwipsToPixels(c.place.top),
                              TwipsToPixels(c.place.left + c.place.width - 15) - left + 1, 1);
            made = line;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(parent);
            picture->setObjectName(QString::fromLatin1(name));
            picture->setGeometry(Place(c.place));
            picture->setFocusPolicy(Qt::StrongFocus);
            // The image is made for the label's current size, so the geometry must be set first.
            picture->setPixmap(Picture1Image(picture->size(), window->devicePixelRatioF()));
            made = picture;
            break;
        }
        case ControlKind::Value: {
            auto* box = new QLabel(parent);
            box->setObjectName(QString::fromLatin1(name));
            // Without this QLabel guesses the format, and a text that looks like markup would be
            // rendered as rich text.
            box->setTextFormat(Qt::PlainText);
            box->setFont(font(c.font));
            box->setAlignment(Qt::AlignCenter);
            box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
            SetBackground(box, LayoutColour(c.back));
            box->setGeometry(Place(c.place));
            // The values can be selected with the mouse; the window gives them its menu.
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Qt builds the menu from the actions added to the label, instead of showing QLabel's
            // own menu for selectable text.
            box->setContextMenuPolicy(Qt::ActionsContextMenu);
            made = box;
            break;
        }
        case ControlKind::Shape:
            made = new RoundedRectangle(LayoutColour(c.fore), parent);
            made->setObjectName(QString::fromLatin1(name));
            made->setGeometry(Place(c.place));
            break;
        // A note receives only its caption and name; no position, font or colour from its row is
        // applied here.
        case ControlKind::Note: {
            auto* note = new QLabel(caption, parent);
            note->setObjectName(QString::fromLatin1(name));
            made = note;
            break;
        }
        }
        // Exactly one entry per row, or every later lookup would return the wrong widget.
        widgets_.push_back(made);
    }
    SetTabOrder();
}

// The loop is bounded by the widgets made, not by the rows, so it can run while the constructor is
// still filling the list. If a name occurs twice, the first row wins.
QWidget* FormWidgets::Widget(std::string_view name) const
{
    for (std::size_t k = 0; k < widgets_.size(); ++k)
        if (form_.controls[k].name == name)
            return widgets_[k];
    return nullptr;
}

QWidget* FormWidgets::Box(TextBox box) const
{
    for (std::size_t k = 0; k < widgets_.size(); ++k)
        if (form_.controls[k].box == box)
            return widgets_[k];
    return nullptr;
}

QWidget* FormWidgets::Result(ResultLabel label) const
{
    for (std::size_t k = 0; k < widgets_.size(); ++k)
        if (form_.controls[k].result == label)
            return widgets_[k];
    return nullptr;
}

void FormWidgets::SetTabOrder() const
{
    const std::vector<const ControlLayout*> stops = TabOrder(form_);
    // Each option group is one stop: only its selected button takes the focus by Tab.
    for (const ControlLayout& frame : form_.controls) {
        if (frame.kind != ControlKind::Frame)
            continue;
        // Collected in tab order; a frame with no options among the stops passes on an empty
        // group.
        std::vector<QRadioButton*> group;
        for (const ControlLayout* c : stops)
            if (c->kind == ControlKind::Option && c->parent == frame.name)
                group.push_back(Get<QRadioButton>(c->name));
        KeepOneTabStop(group);
    }
    // Links neighbours from first to last, as Qt requires for a chain: stops A, B, C give A to B,
    // then B to C. Starting at 1 means that no stop or a single one makes no call.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(Widget(stops[i - 1]->name), Widget(stops[i]->name));
}

} // namespace tavolin
