/*
 * Keeps the current TServices in an atomic pointer; each construction pushes itself and each
 * destruction pops, so nested objects form a stack.
 */
#include "core/services.h"

#include "platform/folders.h"

#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<TServices *> g_current{nullptr};
}

TServices::TServices() : m_previous(g_current.load()) { g_current = this; }

TServices::~TServices()
{
    // Restores only while this object is current, so one destroyed out of order leaves the newer
    // one current.
    if (g_current.load() == this)
        g_current = m_previous;
}

TServices &Services()
{
    TServices *current = g_current.load();
    if (!current)
        qFatal("Ostrivo: no services object is current: the program, tool or test must make one first");
    return *current;
}

QString ProgramFolder()
{
    const QString folder = Services().ProgramFolder;
    return folder.isEmpty() ? platform::ProgramFolder() : folder;
}

QString DataFilesFolder() { return platform::DataFilesFolderFor(ProgramFolder()); }
