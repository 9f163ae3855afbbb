// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueryWait.h"

#include "db/BlockingCall.h"
#include "ui/InputGate.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <thread>
#include <utility>

namespace app {

namespace {

constexpr int kShowDialogAfterMs = 400;

bool waiting = false;

QList<std::pair<QPointer<QObject>, std::function<void()>>> &afterCallActions()
{
    static QList<std::pair<QPointer<QObject>, std::function<void()>>> actions;
    return actions;
}

} // namespace

bool callRunning()
{
    return waiting;
}

void afterCall(QObject *context, const std::function<void()> &action)
{
    if (!waiting) {
        action();
        return;
    }
    afterCallActions().append({QPointer<QObject>(context), action});
}

void runQueryWithWait(const std::function<void()> &work, const std::function<void()> &cancel)
{
    // Only the user-interface thread waits this way; a nested call (from inside a wait) runs in
    // place, since the input gate already holds everything else back.
    if (!qApp || QThread::currentThread() != qApp->thread() || waiting) {
        work();
        return;
    }
    waiting = true;

    QProgressDialog dialog(QStringLiteral("Please wait: waiting for the server..."),
                           QStringLiteral("Stop"), 0, 0, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("QueryWaitDialog"));
    dialog.setWindowTitle(QStringLiteral("Tarnwell"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(24 * 3600 * 1000); // shown by our own timer below
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.hide();
    // The cancel runs on a thread of its own: whatever the driver does in it, the window never
    // waits for it.
    std::thread canceller;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        dialog.setLabelText(QStringLiteral("Stopping..."));
        if (!canceller.joinable())
            canceller = std::thread(cancel);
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
    if (canceller.joinable())
        canceller.join();

    dialog.hide();
    waiting = false;
    // What had to wait for the call runs once its wait is gone, from the event loop.
    const auto actions = std::exchange(afterCallActions(), {});
    for (const auto &[context, action] : actions)
        if (context)
            QTimer::singleShot(0, context.data(), action);
}

void installQueryWait()
{
    db::setBlockingRunner(&runQueryWithWait);
}

} // namespace app
