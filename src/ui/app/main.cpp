#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velloran");
    QApplication::setApplicationName("Ovalin");
    QMainWindow w;
    w.setWindowTitle("Ovalin");
    w.resize(900, 650);
    w.show();
    return app.exec();
}
