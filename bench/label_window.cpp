// A Qt Widgets window holding one label: what a start of the toolkit alone costs, beside
// which bench/startup.sh puts the program's start. With --shared-gl it starts as the
// program does, with the OpenGL contexts shared (as Qt WebEngine needs).

#include <QApplication>
#include <QLabel>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shared-gl") == 0) {
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        }
    }
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("One label"));
    label.setWindowTitle(QStringLiteral("One label window"));
    label.resize(300, 100);
    label.show();
    return QApplication::exec();
}
