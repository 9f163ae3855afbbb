// SPDX-License-Identifier: GPL-3.0-or-later
// tarnwell-open-bench CONNECTION_STRING SQL
// Opens SQL into a data set the way the window runs a query (the program's wait: the server
// call on a worker thread while the event loop turns, the "Please wait" dialog after a moment)
// and prints the seconds the open took, the longest time between two turns of the event loop
// meanwhile in milliseconds (a timer asks for a turn every 10 ms), and the rows opened.
#include "app/QueryWait.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: tarnwell-open-bench CONNECTION_STRING SQL\n";
        return 2;
    }
    db::Connection connection;
    connection.setConnectionString(args.at(1));
    connection.setLoginPrompt(false);
    db::DataSet set(&connection);
    set.command().setText(args.at(2));
    set.command().setLockType(db::LockType::ReadOnly); // as the window runs a query unless "live"
    app::installQueryWait();

    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTurn.restart());
    });
    try {
        connection.open(); // logged in beforehand, as in the program
        QElapsedTimer timer;
        timer.start();
        sinceTurn.start();
        ticker.start();
        set.open();
        const qint64 openMs = timer.elapsed();
        // The last stretch: from the last turn to the open's end.
        longestGap = qMax(longestGap, sinceTurn.elapsed());
        ticker.stop();
        out << openMs / 1000.0 << ' ' << longestGap << ' ' << set.recordCount() << '\n';
    } catch (const db::DbError &e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
