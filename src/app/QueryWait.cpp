#include "app/QueryWait.h"

#include "db/BlockingCall.h"
#include "ui/InputGate.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace app {

namespace {

constexpr int kShowDialogAfterMs = 400;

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

    ui::InputGate gate(&dialog);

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

    dialog.hide();
    waiting = false;
}

void installQueryWait()
{
    db::setBlockingRunner(&runQueryWithWait);
}

} // namespace app
