// sectorama [--machine DIR]: the windows on a virtual machine or on the real system.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel placeholder("Sectorama");
    placeholder.show();
    return app.exec();
}
