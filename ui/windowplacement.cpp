#include "windowplacement.h"

#include <algorithm>
#include <cstring>

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#if defined(TAVOLIN_HAVE_XCB)
#include <cstdlib>

#include <xcb/xcb.h>
#endif

namespace tavolin {

namespace {

// The start of a span of `length` centred on the area's span, moved inside it where it fits
// and to its start where it does not.
int WithinArea(int centredStart, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return std::clamp(centredStart, areaStart, areaStart + areaLength - length);
}

#if defined(TAVOLIN_HAVE_XCB)
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

}  // namespace

WindowPlacement::WindowPlacement(QWidget* window, Taskbar taskbar)
    : QObject(window), window_(window), taskbar_(taskbar), designSize_(window->size())
{
    window->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // The show event of a window comes before it is mapped: the window is moved and its
    // hints set before the window manager sees it. A spontaneous one is the window system
    // showing a window it has already mapped.
    if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous()) {
        if (taskbar_ == Taskbar::Skipped)
            SkipTaskbar();
        if (!placed_) {
            placed_ = true;
            Place();
            if (QWindow* handle = window_->windowHandle())
                handle->installEventFilter(this);
        }
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
               window_->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        if (window_->windowHandle()->frameMargins() != placedFrame_ ||
            window_->frameGeometry().topLeft() != placedAt_)
            Place();
    }
    return false;
}

void WindowPlacement::Place()
{
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before a window manager has framed the window these are what the platform knows:
    // nothing on X11, the final frame elsewhere.
    placedFrame_ = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();

    QSize client = designSize_;
    if (designSize_.width() > area.width() || designSize_.height() > area.height()) {
        if (!scroll_)
            ScrollControls();
        const QSize room = area.size().shrunkBy(placedFrame_);
        const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        // The scroll bar of one direction takes its breadth from the other.
        client = QSize(designSize_.width() + (designSize_.height() > room.height() ? bar : 0),
                       designSize_.height() + (designSize_.width() > room.width() ? bar : 0))
                     .boundedTo(room);
        scroll_->setGeometry(QRect(QPoint(0, 0), client));
    }
    window_->setFixedSize(client);

    QRect outer(QPoint(0, 0), client.grownBy(placedFrame_));
    outer.moveCenter(area.center());
    placedAt_ = QPoint(WithinArea(outer.left(), outer.width(), area.left(), area.width()),
                       WithinArea(outer.top(), outer.height(), area.top(), area.height()));
    window_->move(placedAt_);
}

void WindowPlacement::ScrollControls()
{
    // The controls move, unchanged and in their stacking order, onto a canvas of the
    // designed size. A new parent puts a control at the end of the Tab order; the order is
    // taken before and given back afterwards.
    QWidget* const focus = window_->focusWidget();
    QList<QWidget*> tabOrder;
    for (QWidget* w = window_->nextInFocusChain(); w != window_; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            tabOrder.append(w);
    }
    scroll_ = new QScrollArea(window_);
    scroll_->setObjectName(QStringLiteral("WindowScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("WindowCanvas"));
    canvas->setFixedSize(designSize_);
    const QObjectList children = window_->children();
    for (QObject* child : children) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control == scroll_ || control->isWindow())
            continue;
        const bool hidden = control->isHidden();
        control->setParent(canvas);
        if (!hidden)
            control->show();
    }
    scroll_->setWidget(canvas);
    // The window's own background shows through the canvas, so that the window paints as
    // it does when the controls are its own.
    canvas->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->show();
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void WindowPlacement::SkipTaskbar()
{
#if defined(TAVOLIN_HAVE_XCB)
    // EWMH's _NET_WM_STATE_SKIP_TASKBAR, set while the window is unmapped: window managers
    // drop the state when a window is withdrawn, so it is set again before every showing.
    // Qt adds its own states to the property as it maps the window.
    // The offscreen platform can offer the same interface without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window_->windowHandle())
        return;
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window_->windowHandle()->winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(connection);
#endif
}

}  // namespace tavolin
