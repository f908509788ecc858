#include "serverfinder/ServerFinderApp.h"

#include "platform/AppPaths.h"
#include "platform/HandlerGuard.h"
#include "player/config/Registry.h"
#include "serverfinder/ServerCheckForm.h"

#include <QApplication>

#include <string>
#include <vector>

namespace lodgeview::serverfinder {

int RunServerFinder(int argc, char** argv)
{
    // The command line is checked before the registry is read: reading opens the key with
    // create, and a start with the wrong command line must write nothing.
    if (!IsStartCommand(std::vector<std::string>(argv + 1, argv + argc)))
        return 0;
    std::string updater;
    Guarded("registry", [&] { updater = UpdaterProgram(ReadRegText(kNestgateKey, "Path")); });
    if (updater.empty())
        return 0;

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // the window's closing ends the program itself
    TDM dm;
    dm.DataModuleCreate(ExecutableFolder());
    QtClock clock;
    TfrmServerCheck form(dm.AppPath);
    ServerSearch search(dm, clock, form, updater);
    QObject::connect(&form, &TfrmServerCheck::Shown, [&search] { search.FormShow(); });
    QObject::connect(&form, &TfrmServerCheck::Closing, [&search] { search.FormClose(); });

    search.FormCreate();
    form.show();
    return app.exec();
}

} // namespace lodgeview::serverfinder
