// The least a Qt WebEngine program does: one window holding one view of a local page (the
// argument), with the engine prepared as the player prepares it. It traces its window's first
// paint as the player does, so scripts/measure_player.sh holds the two start-ups side by side.
#include "player/widgets/FirstPaint.h"
#include "player/controls/browser/WebEngineSetup.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    lodgeview::PrepareWebEngine();
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebEngineView(&window);
    layout->addWidget(view);
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window.resize(1003, 571);
    lodgeview::TraceFirstPaint(window, "window shown");
    window.show();
    return QApplication::exec();
}
