#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnwell"));
    window.resize(984, 556);
    window.show();
    return app.exec();
}
