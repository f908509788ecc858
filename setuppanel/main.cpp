// SetupPanel: the technician's editor of six NGTV.INI values; ends when its window closes.
#include "platform/AppPaths.h"
#include "setuppanel/SetupPanelDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lodgeview::CSetupPanelDlg dialog(lodgeview::ExecutableFolder() + "NGTV.INI");
    dialog.exec();
    return 0;
}
