// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/CommandLineInfo.h"
#include "app/MainForm.h"
#include "app/QueryWait.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    // --version and --help answer without a display, so they are handled before the GUI starts.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString info = about::CommandLineInfo::programInfoRequest(arguments);
    if (!info.isNull()) {
        std::fputs(info.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    // No display name: Qt would append it to every dialog's caption, and the narrow dialogs would
    // show their own caption cut short.
    QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tarnwell"));
    tarnwellInitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarnwell.svg")));
    app::installQueryWait(); // long queries leave the window responsive and stoppable

    MainFormOptions options;
    options.arguments = QApplication::arguments().mid(1);
    TMainForm MainForm(options);
    MainForm.show();
    return app.exec();
}
