// RVDM: one pass, no window, no event loop; the arguments go on unchanged to the next program.
#include "deploy/DeployStep.h"
#include "deploy/LinuxDeploySystem.h"
#include "platform/AppPaths.h"

int main(int argc, char** argv)
{
    lodgeview::LinuxDeploySystem system;
    lodgeview::CRVDMApp app(system, lodgeview::FindExecutableFolder(), std::vector<std::string>(argv + 1, argv + argc));
    app.InitInstance();
    return 0;
}
