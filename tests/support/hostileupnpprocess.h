#pragma once
// hostileupnp.py (beside this file) as a child process: UPnP root devices on loopback whose descriptions
// never end, are huge, never come, or carry a 1 MB model URL (see the script).
#include "processoutput.h"
#include "testpaths.h"

#include <QProcess>

class THostileUPnP
{
public:
    // devices: "MODE:UDN" each, MODE one of endless, huge, silent, hijack.
    explicit THostileUPnP(const QStringList &devices)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndWithTest(m_process);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{SourceTreeFile(QStringLiteral("tests/support/hostileupnp.py"))} + devices);
        m_started = WaitForOutputMatch(m_process, QRegularExpression(QStringLiteral("listening on"))).hasMatch();
    }
    ~THostileUPnP()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    THostileUPnP(const THostileUPnP &) = delete;
    THostileUPnP &operator=(const THostileUPnP &) = delete;

    bool Started() const { return m_started; }
    // Whether a description is asked for within the time.
    bool WaitForRequest(int timeoutMs)
    {
        return WaitForOutputMatch(m_process, QRegularExpression(QStringLiteral("asked for")), timeoutMs).hasMatch();
    }

private:
    QProcess m_process;
    bool m_started = false;
};
