// OvlSync: brings the ad and logo pictures up to date with the VOD server's list, then starts
// the player with this program's own arguments.
#include "adsync/Installation.h"
#include "adsync/LogoApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Taken before QApplication removes the arguments it reads itself: RVMC gets them all.
    const std::vector<std::string> args(argv + 1, argv + argc);
    QApplication app(argc, argv);
    lodgeview::CLogoApp logo(lodgeview::GetExeFolder(), args, lodgeview::SystemSeams());
    QObject::connect(&logo, &lodgeview::CLogoApp::Ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    logo.Start();
    return app.exec();
}
