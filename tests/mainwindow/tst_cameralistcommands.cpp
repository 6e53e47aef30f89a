// "Add Camera", "Remove" and "Edit" end to end: the real dialog, grid, lifecycle and camera list file, with
// cam.dat read back after every command.
#include "cameradialog/newcapturedevice.h"
#include "capture/capturecomponent.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/services.h"
#include "mainwindow/cameralistcommands.h"
#include "mainwindow/camerawiring.h"
#include "mainwindow/gridpanel.h"
#include "mainwindow/mainform.h"
#include "runtime/componentports.h"
#include "runtime/runtimeservices.h"
#include "testpaths.h"

#include "freshservices.h"
#include "recordingsubsystems.h"
#include "sandboxhome.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// What cam.dat says: grid size, and per camera its title, address and cell.
struct TCamDat
{
    // Grid size as stored in the file's header, which can differ from the live grid, so tests
    // check both.
    int Columns = 0, Rows = 0;
    QStringList Titles;
    QStringList Addresses;
    QList<TGridCell> Cells;
};

// Reads a qint32 count, then that many 16-bit UTF-16 units in the stream's byte order (the caller
// sets little-endian). A read past the end does not stop the loop; the caller sees it only through
// the stream status.
QString ReadText(QDataStream &in)
{
    qint32 n = 0;
    in >> n;
    QString text(n, Qt::Uninitialized);
    for (qint32 i = 0; i < n; ++i) {
        quint16 unit = 0;
        in >> unit;
        text[i] = QChar(unit);
    }
    return text;
}

// Walks each record field by field in file order and keeps only the title, the address parts and
// the cell. Every skipped read must match the stored layout exactly, because one missing or extra
// field shifts all later fields and counts. It returns nullopt when the file cannot be opened or
// the stream is no longer Ok at the end, for example when the file is truncated.
std::optional<TCamDat> ReadCamDat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // The format number is read but not checked.
    qint32 format, columns, rows, count, value;
    quint8 flag;
    double time;
    in >> format >> columns >> rows >> count;
    // Aggregate order is Columns, Rows, Titles, Addresses, Cells; the three lists fill up per
    // record below.
    TCamDat dat{columns, rows, {}, {}, {}};
    for (int c = 0; c < count; ++c) {
        dat.Titles << ReadText(in);
        ReadText(in);                      // ActualName
        in >> value >> value >> flag;      // Kind, resolution, authentication
        ReadText(in);                      // user name
        ReadText(in);                      // password
        const QString port = ReadText(in);
        const QString ip = ReadText(in);
        dat.Addresses << ip + u':' + port + u'/' + ReadText(in);
        ReadText(in);                      // device identity
        in >> flag >> flag;
        // A fixed block of fourteen doubles.
        for (int i = 0; i < 14; ++i)
            in >> time;
        qint32 dates;
        in >> dates;
        // A variable block: the count just read times three doubles, e.g. 2 gives 6 reads.
        for (int i = 0; i < dates * 3; ++i)
            in >> time;
        in >> value >> flag >> value >> flag >> value >> value >> value; // detection, recording
        in >> flag >> value >> value >> value >> value;                  // alarm
        in >> flag >> flag >> flag >> flag;
        for (int i = 0; i < 8; ++i)
            ReadText(in);
        in >> value >> value >> value >> value >> flag;
        for (int i = 0; i < 3; ++i)
            ReadText(in);
        qint32 col, row;
        in >> col >> row;
        // The cell is the last field of each record, so it lines up only if every earlier skip was
        // right.
        dat.Cells << TGridCell{col, row};
    }
    // The status is checked once for all records, so a short file fails as a whole, not per
    // camera.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return dat;
}

// Gives an empty array when the file cannot be read, for byte-for-byte before/after comparisons.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test function gets renewed services, a new temporary data folder, scripted prompts and a
// shown main window; cleanup tears them down in reverse.
class TestCameraListCommands : public QObject
{
    Q_OBJECT

    TFreshServices<TRuntimeServices> m_services;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Answers the program's questions from a queue and logs each text asked, so tests can check
    // warnings and confirmations.
    std::unique_ptr<TScriptedPrompts> m_prompts;

    // Members are built in declaration order, so Form, Wiring, Steps and Others all exist before
    // Commands takes references to them.
    struct TWindow
    {
        TMainForm Form;
        TCameraWiring Wiring;
        TComponentControlResolver Controls;
        QStringList Steps;
        TRecordingSubsystems Others{Steps};
        TCameraListCommands Commands{Form, Wiring, Others};
        // The form is made the main window sink and the wiring and control resolver go into the
        // runtime services before Startup runs, so startup already reaches them.
        explicit TWindow(const QString &folder)
            : Form(TMainFormOptions{false, folder}), Wiring(Form)
        {
            SetMainWindowSink(&Form);
            // Others fills the four remaining subsystem slots.
            Form.Plug({Wiring, Commands, Others, Others, Others, Others});
            RuntimeServices().ViewPlacer = &Wiring;
            RuntimeServices().ControlResolver = &Controls;
        }
    };
    std::unique_ptr<TWindow> m_window;

    // Same data folder the form was given, plus its Ostrivo subfolder.
    QString CamDatPath() const { return m_dir->path() + "/Ostrivo/cam.dat"; }
    TAdvancedGridPanel &Grid() { return *m_window->Wiring.Grid(); }
    // Index is a position in App().Cameras and must be in range.
    TGridCell CellOf(int index) { return Grid().CellOf(App().Cameras[size_t(index)]->Grabber); }
    QStringList Titles() const
    {
        QStringList titles;
        for (const auto &camera : App().Cameras)
            titles << camera->CustomTitle;
        return titles;
    }
    // Empty when the log has no items; tests drop the prefix before " - ".
    QString LastLogLine() const
    {
        QListWidget *log = m_window->Form.MsgBox;
        return log->count() ? log->item(log->count() - 1)->text() : QString();
    }

    // Runs the command while the dialog is answered: fill changes the fields, then OK or Cancel is pressed.
    void RunWithDialog(void (TCameraListCommands::*command)(), const std::function<void(TDevForm &)> &fill,
                       bool ok)
    {
        // The command opens the dialog modally, so the queued answer runs inside the dialog's own
        // event loop, sees it visible, and presses a button to return. If the command never ran an
        // event loop, answered stays false and the test fails. A QVERIFY inside the lambda only
        // leaves the lambda.
        TCameraListCommands &commands = m_window->Commands;
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            TDevForm &dialog = commands.Dialog();
            QVERIFY(dialog.isVisible());
            if (fill)
                fill(dialog);
            (ok ? dialog.btnOK : dialog.btnCancel)->click();
            answered = true;
        });
        (commands.*command)();
        QVERIFY(answered);
    }
    void AddCamera(const QString &title, bool ok = true)
    {
        RunWithDialog(&TCameraListCommands::AddCamera,
                      [title](TDevForm &d) {
                          d.edTitle->setText(title);
                          d.edIP->setText("127.0.0.1");
                          d.edPort->setText("1"); // nothing answers there: the camera stays down
                      },
                      ok);
    }

private slots:
    // ProgramFolder is set before the window exists so Startup sees it. Showing and waiting for
    // exposure gives the grid real geometry.
    void init()
    {
        m_services.Renew();
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<TScriptedPrompts>();
        Services().ProgramFolder = TestBinDir();
        m_window = std::make_unique<TWindow>(m_dir->path());
        QVERIFY(m_window->Form.Startup());
        m_window->Form.resize(1000, 700);
        m_window->Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->Form));
    }
    // The window is closed only if a test has not already ended it. It is destroyed before the
    // prompts and folder it uses, and the services end last.
    void cleanup()
    {
        if (m_window && !m_window->Form.HasEnded())
            m_window->Form.RequestClose();
        m_window.reset();
        m_prompts.reset();
        m_dir.reset();
        m_services.End();
    }

    // In the 2 x 2 grid cameras fill row by row: (0,0), (1,0), (0,1), (1,1). The fifth grows the
    // grid to 3 x 2 and lands in the new column at (2,0).
    void addingFillsTheGridAndTheFifthCameraGrowsIt()
    {
        // Cancelling leaves the list and the (absent) file alone.
        AddCamera("Never", false);
        QVERIFY(App().Cameras.empty());
        QVERIFY(!QFile::exists(CamDatPath()));

        const QList<TGridCell> cells = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            AddCamera(QString("Cam %1").arg(i + 1));
            QCOMPARE(LastLogLine().section(" - ", 1), QString("Added new camera Cam %1").arg(i + 1));
            const auto dat = ReadCamDat(CamDatPath());
            QVERIFY(dat);
            QCOMPARE(dat->Titles.size(), i + 1);
            QCOMPARE(dat->Cells.last(), cells[i]);
            QCOMPARE((std::pair{dat->Columns, dat->Rows}), (std::pair{2, 2}));
        }
        // Adding a camera does not select it.
        QCOMPARE(App().SelCamIndex, -1);
        AddCamera("Cam 5");
        QCOMPARE((std::pair{Grid().ColumnCount(), Grid().RowCount()}), (std::pair{3, 2}));
        QCOMPARE(CellOf(4), (TGridCell{2, 0}));
        const auto dat = ReadCamDat(CamDatPath());
        QVERIFY(dat);
        QCOMPARE((std::pair{dat->Columns, dat->Rows}), (std::pair{3, 2}));
        QCOMPARE(dat->Titles, (QStringList{"Cam 1", "Cam 2", "Cam 3", "Cam 4", "Cam 5"}));
        QCOMPARE(dat->Addresses.last(), QString("127.0.0.1:1/video.mjpg")); // the first catalogue model's template
        QCOMPARE(dat->Cells.last(), (TGridCell{2, 0}));
        QVERIFY(App().Cameras.back()->Grabber);

        // Cancelling with cameras present does not touch the file.
        const QByteArray before = FileBytes(CamDatPath());
        AddCamera("Not this one", false);
        QCOMPARE(App().Cameras.size(), size_t(5));
        QCOMPARE(FileBytes(CamDatPath()), before);
    }

    // B sits at (1,0). Removing it frees that cell while C and D keep (0,1) and (1,1), so the grid
    // does not repack.
    void removingTheSecondOfFour()
    {
        for (const char *title : {"A", "B", "C", "D"})
            AddCamera(title);
        // Nothing selected: the warning only.
        m_window->Form.ToolButton1Click();
        // ToolButton1Click runs Remove; with SelCamIndex -1 it only warns.
        QCOMPARE(m_prompts->log.last().text, QString("Camera is not choosed"));
        QCOMPARE(App().Cameras.size(), size_t(4));

        App().SelCamIndex = 1;
        // Each question takes the next queued answer; No leaves both the list and the selection as
        // they were.
        m_prompts->answers = {false};
        m_window->Form.ToolButton1Click();
        QCOMPARE(m_prompts->log.last().text, QString("Remove camera B?"));
        QCOMPARE(App().Cameras.size(), size_t(4));
        QCOMPARE(App().SelCamIndex, 1);

        m_prompts->answers = {true};
        m_window->Form.ToolButton1Click();
        QCOMPARE(Titles(), (QStringList{"A", "C", "D"}));
        QCOMPARE(App().SelCamIndex, -1);
        QCOMPARE(LastLogLine().section(" - ", 1), QString("Camera is removed: B"));
        QVERIFY(Grid().IsCellFree(1, 0));
        QCOMPARE(CellOf(1), (TGridCell{0, 1}));
        QCOMPARE(CellOf(2), (TGridCell{1, 1}));
        QCOMPARE((std::pair{Grid().ColumnCount(), Grid().RowCount()}), (std::pair{2, 2}));
        const auto dat = ReadCamDat(CamDatPath());
        QVERIFY(dat);
        QCOMPARE(dat->Titles, (QStringList{"A", "C", "D"}));
        QCOMPARE(dat->Cells, (QList<TGridCell>{{0, 0}, {0, 1}, {1, 1}}));

        // The next camera takes the freed cell.
        AddCamera("E");
        // E takes the one free cell, (1,0), and the grid stays 2 x 2.
        QCOMPARE(CellOf(3), (TGridCell{1, 0}));
    }

    void editingStoresOnOkAndRewritesTheFileOnCancel()
    {
        AddCamera("Old");
        // ToolButton2Click runs Edit and warns when nothing is selected.
        m_window->Form.ToolButton2Click();
        QCOMPARE(m_prompts->log.last().text, QString("Camera is not choosed"));

        App().SelCamIndex = 0;
        QString title;
        RunWithDialog(&TCameraListCommands::EditCamera,
                      [&title](TDevForm &d) {
                          title = d.windowTitle();
                          QCOMPARE(d.edTitle->text(), QString("Old"));
                          d.edTitle->setText("New");
                          d.edPort->setText("2");
                      },
                      true);
        QCOMPARE(title, QString("Edit Capture Device"));
        QCOMPARE(LastLogLine().section(" - ", 1), QString("Configured camera New"));
        QCOMPARE(App().SelCamIndex, 0);
        // The grabber's URL adds the http scheme to the stored ip:port/path.
        QCOMPARE(App().Cameras[0]->Grabber->IPCameraURL(), QString("http://127.0.0.1:2/video.mjpg"));
        auto dat = ReadCamDat(CamDatPath());
        QVERIFY(dat);
        QCOMPARE(dat->Titles, QStringList{"New"});
        QCOMPARE(dat->Addresses, QStringList{"127.0.0.1:2/video.mjpg"});

        // Cancel: the record stays, the file is written again with the same content.
        const QByteArray before = FileBytes(CamDatPath());
        // Deleting the file first shows that Cancel writes it again; the byte comparison shows the
        // content is unchanged.
        QVERIFY(QFile::remove(CamDatPath()));
        RunWithDialog(&TCameraListCommands::EditCamera, [](TDevForm &d) { d.edTitle->setText("Ignored"); }, false);
        QCOMPARE(App().Cameras[0]->CustomTitle, QString("New"));
        QCOMPARE(FileBytes(CamDatPath()), before);
    }

    // The program ends while the Edit dialog is open (a restart question answered Yes inside it): once the
    // dialog returns, the command must not save the list the shutdown has already emptied.
    void endingWhileTheEditDialogIsOpenKeepsTheList()
    {
        AddCamera("Keep");
        App().SelCamIndex = 0;
        TCameraListCommands &commands = m_window->Commands;
        bool ended = false;
        QTimer::singleShot(0, this, [&] {
            // RequestClose runs the whole shutdown, emptying App().Cameras, before Cancel lets
            // EditCamera return.
            ended = m_window->Form.RequestClose(); // the shutdown runs inside the dialog's loop
            commands.Dialog().btnCancel->click();
        });
        commands.EditCamera();
        QVERIFY(ended && App().Cameras.empty());
        // The file still holds "Keep" from the shutdown's own save and was not overwritten with
        // the empty list.
        const auto dat = ReadCamDat(CamDatPath());
        QVERIFY(dat);
        QCOMPARE(dat->Titles, QStringList{"Keep"});
    }

    // With no cameras, a reconnection tick opens the New Capture Device dialog. The answer comes
    // after 300 ms from inside its loop, and QTRY_COMPARE polls until the added camera appears.
    void theFirstReconnectionTickOffersTheDialogOnce()
    {
        QString title;
        QTimer::singleShot(300, this, [&] {
            TDevForm &dialog = m_window->Commands.Dialog();
            title = dialog.isVisible() ? dialog.windowTitle() : QString();
            dialog.edTitle->setText("First");
            dialog.edIP->setText("127.0.0.1");
            dialog.btnOK->click();
        });
        m_window->Form.ReconnectTimerOnTimer();
        QTRY_COMPARE(App().Cameras.size(), size_t(1));
        QCOMPARE(title, QString("New Capture Device"));
        QVERIFY(ReadCamDat(CamDatPath()));
    }
};

OSTRIVO_TEST_MAIN(TestCameraListCommands)
#include "tst_cameralistcommands.moc"
