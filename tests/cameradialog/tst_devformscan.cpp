// "Scan Local Network..." in the camera dialog: the simulated camera announcing itself on loopback is
// offered in the chooser, and the chosen one lands in the dialog's brand, model, address and device name.
#include "cameradialog/newcapturedevice.h"
#include "scriptedprompts.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"

#include "camsimprocess.h"
#include "chooseranswer.h"
#include "devformhelpers.h"
#include "upnptesthelpers.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QByteArray CatalogueWithSimulator = "<IPCameras>\n"
    "  <Manufacturer name=\"Acme\">\n"
    "    <url version=\"A1\" Source=\"JPEG\" url=\"a1.jpg\" />\n"
    "  </Manufacturer>\n"
    "  <Manufacturer name=\"Ostrivo\">\n"
    "    <url version=\"Camera Simulator\" Source=\"MJPEG\" url=\"video.mjpg\" />\n"
    "  </Manufacturer>\n"
    "</IPCameras>\n";

// What the dialog said instead of offering a camera.
QString PromptTexts(const TScriptedPrompts &prompts)
{
    QStringList texts;
    for (const TScriptedPrompts::Entry &entry : prompts.log)
        texts << entry.text;
    return texts.join(u'\n');
}

// A fresh camera dialog over a catalogue that lists the simulator, with scripted prompts.
struct TScanDialog
{
    TRuntimeServices services;
    TProgramFolder folder{CatalogueWithSimulator};
    TScriptedPrompts prompts;
    TSettingsCounter settings;
    TDevForm form{&settings};
    TScanDialog() { form.ClearCameraControls(); }
};

} // namespace

class TestDevFormScan : public QObject
{
    Q_OBJECT

private slots:
    void chosenCameraFillsTheDialog()
    {
        TScanDialog dialog;
        TDevForm &form = dialog.form;
        TScriptedPrompts &prompts = dialog.prompts;
        form.edPort->setText("8080"); // kept: the scan gives the address only

        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TChooserAnswer answer([](const QStringList &lines) { return lines.isEmpty() ? -1 : 0; });

        form.btnScanLAN->click();
        QTRY_VERIFY2_WITH_TIMEOUT(!answer.Shown.isEmpty(), qPrintable(PromptTexts(prompts)), 10000);
        QCOMPARE(answer.Shown.first(), QStringList{"Ostrivo Camera Simulator (IP: 127.0.0.1)"});
        QTRY_COMPARE(form.edIP->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(form.cmbBrands->currentText(), QStringLiteral("Ostrivo"));
        QCOMPARE(form.cmbModels->currentText(), QStringLiteral("Camera Simulator"));
        QCOMPARE(form.strUniqueDeviceName, udn);
        QCOMPARE(form.edPort->text(), QStringLiteral("8080"));
    }

    // A dialog closed during a scan takes the scan with it: no chooser and no "not found" afterwards.
    void closingTheDialogEndsItsScan()
    {
        TScanDialog dialog;
        TDevForm &form = dialog.form;
        TCamSim camsim;
        QVERIFY(StartUPnPCamSim(camsim, FreshUniqueDeviceName()));
        TChooserAnswer answer([](const QStringList &) { return -1; });

        form.show();
        form.btnScanLAN->click();
        QVERIFY(QGuiApplication::overrideCursor());
        form.reject();
        QVERIFY(!QGuiApplication::overrideCursor());
        QTest::qWait(5000); // past the end of the scan
        QVERIFY(answer.Shown.isEmpty());
        QVERIFY(dialog.prompts.log.isEmpty());
    }
};

OSTRIVO_TEST_MAIN(TestDevFormScan)
#include "tst_devformscan.moc"
