#include "player/controls/browser/WebEngineSetup.h"

#include "platform/SanitizerBuild.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

#ifdef LODGEVIEW_ADDRESS_SANITIZER
// AddressSanitizer reads this before main in every program that calls PrepareWebEngine, that is
// every host of Qt WebEngine. The Chromium inside libQt6WebEngineCore deletes some of its
// objects through a pointer to a smaller base class (sized delete), which the sanitizer takes
// for a fault and stops on at the first closed page: that one check is off in these programs
// alone, every other check stays on. Chromium's page processes are not instrumented.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace lodgeview {

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified();
    if (!flags.split(' ').contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? "--disable-gpu" : flags + " --disable-gpu");
}

} // namespace lodgeview
