#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

class QScrollArea;
class QWidget;

namespace tavolin {

// What the window manager does with a top-level window of fixed size: where it first
// appears, how large it may be and whether the taskbar lists it.
//
// On its first showing the window is centred on the available area of its screen (the
// screen less panels and taskbars). Where the whole frame does not fit there, its top left
// corner is put on the area, so that the title bar stays within reach. Where not even the
// client area fits, the client shrinks to what the area leaves and the controls scroll
// inside it. X11 window managers frame a window only as they map it, so its frame is known
// only then: at the window's first exposure the placement is made once more where the frame
// turned out other than expected.
class WindowPlacement : public QObject {
public:
    enum class Taskbar { Listed, Skipped };

    // Becomes a child of `window`, a top-level widget whose controls are all made and whose
    // fixed size is its designed client size.
    explicit WindowPlacement(QWidget* window, Taskbar taskbar = Taskbar::Listed);

    // The scroll area holding the controls, or null while they are the window's own.
    QScrollArea* ScrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    void ScrollControls();
    void SkipTaskbar();

    QWidget* window_;
    Taskbar taskbar_;
    QSize designSize_;
    QMargins placedFrame_;
    QPoint placedAt_;
    QScrollArea* scroll_ = nullptr;
    bool placed_ = false;
};

}  // namespace tavolin
