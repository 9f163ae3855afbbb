#include "app/MainForm.h"
#include "app/QueryWait.h"
#include "ui/Resources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    tarnwellInitResources();
    app::installQueryWait(); // long queries leave the window responsive and stoppable

    MainFormOptions options;
    options.arguments = QApplication::arguments().mid(1);
    TMainForm MainForm(options);
    MainForm.show();
    return app.exec();
}
