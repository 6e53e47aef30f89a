/*
 * Reads the command-line switches, picks the start-up language from the per-user value or the
 * system's language, creates the data folders and builds file: addresses of the user guide pages.
 * The folder and address steps write into App(), the current services' application state, so a
 * TServices must exist before they are called.
 */
#include "core/startup.h"

#include "core/log.h"
#include "core/main.h"
#include "core/services.h"
#include "core/translation.h"
#include "platform/folders.h"
#include "platform/language.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool HasSwitch(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // "-HIDE" and "/hide" match. "--hide" does not, because mid(1) keeps the second dash, and
        // a lone "/" or "-" leaves an empty text that matches no name.
        if ((argument.startsWith(u'/') || argument.startsWith(u'-'))
            && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool HasHideSwitch(const QStringList &arguments) { return HasSwitch(arguments, QStringLiteral("hide")); }

bool HasReplaceSwitch(const QStringList &arguments) { return HasSwitch(arguments, QStringLiteral("replace")); }

int LanguageIndexFromId(int primaryLanguageId)
{
    // Only the low byte counts, so a full identifier such as 0x0407 maps by its primary language
    // to 4.
    switch (primaryLanguageId & 0xFF) {
    case 0x07: return 4;
    case 0x0A: return 2;
    case 0x0C: return 3;
    case 0x19: return 1;
    default: return 0;
    }
}

int DefaultLanguageIndex() { return LanguageIndexFromId(platform::SystemUILanguageId()); }

int StartupLanguageIndex()
{
    // indexOf gives -1 when the stored value is empty or is not one of the codes, and the system's
    // language is used then.
    const qsizetype user = LanguageCodes.indexOf(platform::UserLanguageValue(ApplicationTitle));
    return user >= 0 ? int(user) : DefaultLanguageIndex();
}

bool SetUpApplicationFolders(const QString &appDataFolder)
{
    TApplicationState &app = App();
    const QString base = appDataFolder.isEmpty() ? platform::AppDataFolder() : appDataFolder;
    app.DataFolder = base + u'/' + ApplicationTitle;
    // The existence check comes first, so an existing folder is no error; mkdir creates one level
    // only, so a missing base folder makes it fail.
    if (!QFileInfo(app.DataFolder).isDir() && !QDir().mkdir(app.DataFolder)) {
        ReportError(Translate(QStringLiteral("Could not create application directory:")) + u'\n' + app.DataFolder,
                    false);
        return false;
    }
    app.DefaultOutputFolder = app.DataFolder + QStringLiteral("/snapshots_video");
    // Its result is not checked, so the function returns true either way.
    QDir().mkdir(app.DefaultOutputFolder);
    return true;
}

void BuildWebAddresses(int language)
{
    const QString guide = DataFilesFolder() + QStringLiteral("/help/");
    QString code = LanguageCode(language);
    // Language "fr" without help/fr/index.html falls back to "en"; the English pages are not
    // checked.
    if (code.isEmpty() || !QFileInfo::exists(guide + code + QStringLiteral("/index.html")))
        code = QStringLiteral("en");
    const QString folder = guide + code + u'/';
    const auto page = [&folder](const char *name) { return QUrl::fromLocalFile(folder + QLatin1String(name)).toString(); };
    TApplicationState &app = App();
    app.HelpPage = page("index.html");
    app.SupportPage = page("support.html");
    app.CameraNotListedPage = page("camera-not-listed.html");
}
