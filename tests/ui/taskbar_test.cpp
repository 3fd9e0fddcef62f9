// On X11 the taskbar lists the main window but not the measured exposure dialog: the
// dialog's mapped window carries the EWMH state _NET_WM_STATE_SKIP_TASKBAR, at every
// opening, and WM_TRANSIENT_FOR names the main window, which makes window managers keep it
// above its owner. Runs on a virtual X display without a window manager.

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include "form2.h"
#include "form9.h"
#include "pushbutton.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t WindowId(QWidget* w) { return static_cast<xcb_window_t>(w->windowHandle()->winId()); }

// Whether the window's _NET_WM_STATE holds the skip-taskbar state.
bool SkipsTaskbar(QWidget* w)
{
    const xcb_atom_t skip = Atom("_NET_WM_STATE_SKIP_TASKBAR");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, WindowId(w), Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || atoms[i] == skip;
    }
    std::free(reply);
    return found;
}

// The window WM_TRANSIENT_FOR names, or none.
xcb_window_t TransientFor(QWidget* w)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, WindowId(w), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

}  // namespace

class TaskbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(Connection());
        PrepareApplication();
    }

    void onlyTheMainWindowIsListed()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(!SkipsTaskbar(&f));

        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && QTest::qWaitForWindowExposed(d));
        QVERIFY(SkipsTaskbar(d));
        QCOMPARE(TransientFor(d), WindowId(&f));
        QCOMPARE(TransientFor(&f), static_cast<xcb_window_t>(XCB_WINDOW_NONE));

        // Hidden, the window is withdrawn, and window managers then delete its state, as
        // done here by hand; the next opening sets it again.
        Click(d->Command2);
        QTRY_VERIFY(!d->windowHandle()->isExposed());
        xcb_delete_property(Connection(), WindowId(d), Atom("_NET_WM_STATE"));
        xcb_flush(Connection());
        QVERIFY(!SkipsTaskbar(d));
        Click(f.Option4);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(SkipsTaskbar(d));
    }
};

QTEST_MAIN(TaskbarTest)
#include "taskbar_test.moc"
