// The user guide shipped with the program: every page the program can open exists in every language, and
// the guide's own links lead to pages that exist.
#include "core/main.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/translation.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "testpaths.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Before each test function, init creates fresh services whose ProgramFolder is the source tree's
// data folder, so addresses resolve to the guide in the source tree; cleanup destroys them
// afterwards.
class TstUserGuideData : public QObject
{
    Q_OBJECT

    static QString GuideProgramFolder() { return SourceTreeFile(QStringLiteral("data")); }

    // optional lets init and cleanup create and destroy the services around each test function.
    std::optional<TServices> m_services;  // fresh per test function

private slots:
    void init()
    {
        m_services.emplace();
        Services().ProgramFolder = GuideProgramFolder();
    }
    void cleanup() { m_services.reset(); }

    void everyPageTheProgramOpensExists()
    {
        // For each language, it rebuilds the addresses and checks the help, support and
        // camera-not-listed pages and every help topic appended to the help page.
        for (int language = 0; language < LanguageCodes.size(); ++language) {
            BuildWebAddresses(language);
            const TApplicationState &app = App();
            QStringList addresses{app.HelpPage, app.SupportPage, app.CameraNotListedPage};
            for (const QString *topic : HelpTopic::All)
                addresses << app.HelpPage + *topic;
            for (const QString &address : addresses) {
                const QString file = platform::LocalFileOfUrl(address);
                QVERIFY2(QFileInfo(file).isFile(), qPrintable(address + " opens a missing page: " + file));
            }
        }
    }

    void topicQueryOpensThePageBesideTheStartPage()
    {
        // Language 0 is the one whose guide folder is help/en, as the expected paths show.
        BuildWebAddresses(0);
        QCOMPARE(platform::LocalFileOfUrl(App().HelpPage + HelpTopic::SMSCommands),
                 GuideProgramFolder() + "/help/en/smscommands.html");
        // Only a plain page name of the same folder is taken from the query.
        QCOMPARE(platform::LocalFileOfUrl(App().HelpPage + "?../../../transl.dt"),
                 GuideProgramFolder() + "/help/en/index.html");
        // An address outside the guide maps to an empty string.
        QCOMPARE(platform::LocalFileOfUrl(QStringLiteral("https://example.org/?a.html")), QString());
    }

    void linksOfTheGuideLeadToExistingPages()
    {
        const QDir guide(GuideProgramFolder() + "/help");
        // Only values made of characters other than #, : and quotes match, so fragment links and
        // absolute addresses are not checked at all.
        static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
        int pages = 0;
        for (const QString &language : guide.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir folder(guide.filePath(language));
            for (const QString &name : folder.entryList({QStringLiteral("*.html")})) {
                QFile page(folder.filePath(name));
                QVERIFY(page.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(page.readAll());
                QVERIFY2(text.contains("<title>"), qPrintable(name));
                for (auto match = link.globalMatch(text); match.hasNext();) {
                    const QString target = match.next().captured(1);
                    // Link targets are resolved against the folder of the page that holds them.
                    QVERIFY2(QFileInfo::exists(folder.filePath(target)),
                             qPrintable(language + "/" + name + " links to missing " + target));
                }
                ++pages;
            }
        }
        // Counts pages over all language folders.
        QVERIFY(pages >= 11);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TstUserGuideData)
#include "tst_userguide_data.moc"
