/*
 * Keeps a chain of current TRuntimeServices, in which each new one becomes current and remembers
 * the one before it, and checks at start-up that every needed piece is installed.
 */
#include "runtime/runtimeservices.h"

#include "core/prompts.h"

#include <QtGlobal>

namespace {
TRuntimeServices *g_current = nullptr;
}

TRuntimeServices::TRuntimeServices() : m_previous(g_current) { g_current = this; }

TRuntimeServices::~TRuntimeServices()
{
    // Only the current one restores its predecessor; destroying one that is not current leaves the
    // current pointer alone.
    if (g_current == this)
        g_current = m_previous;
    // The members go in reverse order: the snapshot index and state log first, the core services last.
}

QStringList TRuntimeServices::Missing() const
{
    QStringList missing;
    // Each absent piece adds its name, so the list keeps this fixed order and is empty when all
    // nine are present.
    const auto need = [&missing](bool present, const char *name) {
        if (!present)
            missing << QString::fromLatin1(name);
    };
    need(m_core.Prompts != nullptr, "prompts");
    need(m_core.WindowSink != nullptr, "main window sink");
    need(AlertSenders != nullptr, "alert senders");
    need(Mail != nullptr, "mail service");
    need(LocalNetworkSearch != nullptr, "local network search");
    need(ControlResolver != nullptr, "camera control");
    need(Window != nullptr, "runtime window");
    need(SirenPlayer != nullptr, "siren player");
    need(ViewPlacer != nullptr, "camera view placer");
    return missing;
}

bool TRuntimeServices::RefuseIfIncomplete() const
{
    const QStringList missing = Missing();
    if (missing.isEmpty())
        return false;
    // A programming error, not a user's: the English text is enough.
    const QString text = QStringLiteral("Ostrivo cannot start: not installed: ") + missing.join(QStringLiteral(", "));
    qCritical("%s", qPrintable(text));
    Prompts().Message(TPromptKind::Error, ApplicationTitle, text);
    return true;
}

TRuntimeServices &RuntimeServices()
{
    // qFatal ends the program, so callers never receive a reference to nothing.
    if (!g_current)
        qFatal("No runtime services: the program (or test) makes a TRuntimeServices before using the runtime");
    return *g_current;
}
