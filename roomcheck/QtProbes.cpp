/*
 * Runs the two checks that need Qt. CheckBrowser loads a local page in a nameless, memory-only
 * WebEngine profile and spins a local event loop in which three handlers race: the time limit, the
 * end of the page process, and the load followed by a script probe. Whichever calls finish first
 * sets the result, and every call ends the loop. CheckKoreanFont asks the font database for
 * NanumGothic with Korean, and otherwise names the first Korean family it lists.
 */
#include "roomcheck/Probes.h"

#include "platform/HandlerGuard.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <optional>

namespace lodgeview::roomcheck {

CheckResult CheckBrowser(const std::string& page, std::chrono::milliseconds limit)
{
    const QString file = QString::fromStdString(page);
    // A missing page fails before any engine process is started.
    if (!QFileInfo(file).isReadable())
        return {false, page + " is missing: reinstall the package"};
    QElapsedTimer clock;
    clock.start();
    // A profile without a name keeps everything in memory.
    QWebEngineProfile profile;
    QWebEnginePage webPage(&profile);
    QEventLoop loop;
    std::optional<CheckResult> result;
    // Only the first result is kept; a later handler in the same run still quits the loop but
    // cannot overwrite it.
    const auto finish = [&](CheckResult r) {
        if (!result)
            result = std::move(r);
        loop.quit();
    };
    const std::string help = " (sudo apt install --reinstall libqt6webenginecore6 libqt6webenginecore6-bin)";
    QTimer::singleShot(limit, &loop, [&] {
        Guarded("browser check", [&] {
            finish({false, "Qt WebEngine did not load " + page + " within " + std::to_string(limit.count()) + " ms" + help});
        });
    });
    QObject::connect(&webPage, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        Guarded("browser check", [&] { finish({false, "Qt WebEngine's page process ended" + help}); });
    });
    QObject::connect(&webPage, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        Guarded("browser check", [&] {
            if (!ok)
                return finish({false, "Qt WebEngine failed to load " + page + help});
            // The player calls the page's showHide(): its script must run.
            webPage.runJavaScript("typeof showHide", [&](const QVariant& type) {
                Guarded("browser check", [&] {
                    finish(type.toString() == "function"
                               ? CheckResult{true, "Qt WebEngine loaded " + page + " and ran its script in " +
                                                       std::to_string(clock.elapsed()) + " ms"}
                               : CheckResult{false, "Qt WebEngine loaded " + page + " but did not run its script" + help});
                });
            });
        });
    });
    webPage.load(QUrl::fromLocalFile(file));
    loop.exec();
    // Covers the loop ending without any handler having set a result.
    return result.value_or(CheckResult{false, "the check was ended before Qt WebEngine answered"});
}

CheckResult CheckKoreanFont()
{
    const QString family = "NanumGothic";
    // A NanumGothic without the Korean writing system fails like a missing one.
    if (QFontDatabase::hasFamily(family) && QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean))
        return {true, "NanumGothic with Hangul"};
    const QStringList others = QFontDatabase::families(QFontDatabase::Korean);
    return {false, "NanumGothic is missing (sudo apt install fonts-nanum)" +
                       (others.isEmpty() ? std::string(": no font here has Hangul")
                                         : ": Korean text falls back to " + others.first().toStdString())};
}

} // namespace lodgeview::roomcheck
