#include "app/QueryWait.h"

#include "db/BlockingCall.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <thread>

namespace app {

namespace {

constexpr int kShowDialogAfterMs = 400;

// Swallows user input for everything but the wait dialog while a query runs.
class InputGate : public QObject
{
public:
    explicit InputGate(QWidget *allowed) : m_allowed(allowed) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Close:
        case QEvent::Drop:
            return !isInsideAllowed(watched);
        default:
            return false;
        }
    }

private:
    bool isInsideAllowed(QObject *watched) const
    {
        // A user's click or key press reaches the dialog's native window first, and only
        // through it the Stop button: that window belongs to the dialog too.
        if (auto *window = qobject_cast<QWindow *>(watched))
            return m_allowed && window == m_allowed->windowHandle();
        for (QObject *o = watched; o; o = o->parent()) {
            if (o == m_allowed)
                return true;
        }
        return false;
    }

    QPointer<QWidget> m_allowed;
};

} // namespace

void runQueryWithWait(const std::function<void()> &work, const std::function<void()> &cancel)
{
    // Only the user-interface thread waits this way; a nested call (from inside a wait) runs in
    // place, since the input gate already holds everything else back.
    static bool waiting = false;
    if (!qApp || QThread::currentThread() != qApp->thread() || waiting) {
        work();
        return;
    }
    waiting = true;

    QProgressDialog dialog(QStringLiteral("Please wait: the query is running..."),
                           QStringLiteral("Stop"), 0, 0, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("QueryWaitDialog"));
    dialog.setWindowTitle(QStringLiteral("Tarnwell"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(24 * 3600 * 1000); // shown by our own timer below
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.hide();
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        dialog.setLabelText(QStringLiteral("Stopping the query..."));
        cancel();
    });

    InputGate gate(&dialog);
    qApp->installEventFilter(&gate);

    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work(); // never throws: the data-access layer hands exceptions back itself
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(kShowDialogAfterMs, &dialog, [&] {
        if (!done)
            dialog.show();
    });
    if (!done)
        loop.exec();
    worker.join();

    qApp->removeEventFilter(&gate);
    dialog.hide();
    waiting = false;
}

void installQueryWait()
{
    db::setBlockingRunner(&runQueryWithWait);
}

} // namespace app
